// Vekgui: the click areas of a menu screen, chosen by clicking or by moving
// the pointer between them with the arrow keys and pressing Enter.
#pragma once

class Vekgui {
public:
};

extern Vekgui gui;
