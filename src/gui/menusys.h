// Menusys: the numbered screens of the game menu, one tick at a time while
// the game is in menu mode.
#pragma once

class Menusys {
public:
    int curscreen;
    void startup(int screen);
    int runmenu();
};

extern Menusys menusys;
