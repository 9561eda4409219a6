// Mapent: one character, object or marker on the map. A move starts a
// one-tile step; update() carries it out pixel by pixel, one call a tick.
#pragma once
#include <cstdint>

class Mapent {
public:
    char name[16];
    int16_t sprite;
    int16_t facing;   // 0 down, 3 left, 6 up, 9 right
    int8_t xpos;
    int8_t ypos;
    int32_t xoff;
    int32_t yoff;
    int32_t cantrigger;
    uint8_t wander;
    uint8_t touch;
    uint8_t active;
    uint8_t solid;
    int16_t step;
    int32_t speed;

    Mapent();
    void moveleft(int check);
    void moveright(int check);
    void moveup(int check);
    void movedown(int check);
    void update();
    // Stands on (x, y) at once, facing as before: a step under way ends
    // where it began and gives up the cell it had reserved.
    void place(int x, int y);

private:
    void move(int face, int dx, int dy, int check);
};
