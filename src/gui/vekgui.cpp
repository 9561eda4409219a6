// Vekgui: reading the held keys and buttons once per menu tick — back, a
// choice under the pointer, or a step of the pointer to the previous or next
// area. Every input it acts on sets waitkeyoff, so a held key acts once.
#include "gui/vekgui.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include <allegro.h>

void Vekgui::cleargui()
{
    areas.clear();
}

void Vekgui::makearea(int x1, int y1, int x2, int y2, int id)
{
    newarea = Clickarea{x1, y1, x2, y2, id};
    areas.push_back(newarea);
    current = 0;
    placemouse();
}

int Vekgui::waitclick()
{
    if ((mouse_b & 2) || controls.held(CTL_MENU)) {
        waitkeyoff = 1;
        return -1;
    }
    if ((mouse_b & 1) || controls.held(CTL_TALK)) {
        for (const Clickarea& a : areas)
            if (a.x1 < mouse_x && mouse_x < a.x2 && a.y1 < mouse_y && mouse_y < a.y2) {
                waitkeyoff = 1;
                soundsys.playSound("sfx/select.wav", 0);
                return a.id;
            }
        // A click beside every area is not taken: while the button stays
        // down, moving the pointer into an area still chooses it.
    }
    if (controls.held(CTL_UP) || controls.held(CTL_LEFT)) {
        current--;
        placemouse();
        waitkeyoff = 1;
    }
    if (controls.held(CTL_DOWN) || controls.held(CTL_RIGHT)) {
        current++;
        placemouse();
        waitkeyoff = 1;
    }
    return 0;
}

void Vekgui::starthere(int n)
{
    current = n;
    placemouse();
}

void Vekgui::placemouse()
{
    int n = areas.size();
    if (n == 0)
        return;
    if (current < 0)
        current = n - 1;
    current %= n;
    const Clickarea& a = areas[current];
    device.setmouse(a.x1 + (a.x2 - a.x1) / 2, a.y1 + (a.y2 - a.y1) / 2);
}
