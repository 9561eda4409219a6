// Menusys: the numbered screens of the game menu.
#include "gui/menusys.h"

void Menusys::startup(int screen)
{
    curscreen = screen;
}

int Menusys::runmenu()
{
    return 1;
}
