// Vekgui: the click areas of a menu screen, chosen by clicking or by moving
// the pointer between them with the arrow keys and pressing Enter. The menu
// builds a screen's areas once and polls waitclick once a tick.
#pragma once
#include <cstdint>
#include <vector>

// One rectangle of the game picture; a point is inside when it lies strictly
// between the edges. id is what waitclick returns for it (never 0 or -1).
class Clickarea {
public:
    int32_t x1, y1, x2, y2, id;
};

class Vekgui {
public:
    Clickarea newarea;
    std::vector<Clickarea> areas; // in the order made: the first wins where they overlap
    int32_t current;              // the area the arrow keys point at

    void cleargui();
    void makearea(int x1, int y1, int x2, int y2, int id);
    int waitclick(); // -1 back, an area's id when chosen, 0 nothing; never waits
    void starthere(int n);
    void placemouse();
};

extern Vekgui gui;
