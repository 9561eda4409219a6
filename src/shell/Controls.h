// Controls: what each control of walking and the menu means (its keys and
// its gamepad button, from controls.ini), and whether it is held in this
// tick: read by the walking controls, the click areas and the text box.
#pragma once
#include <string>

enum Control { CTL_UP, CTL_DOWN, CTL_LEFT, CTL_RIGHT, CTL_TALK, CTL_MENU, CTL_RUN, CTL_OPTIONS, CONTROLS };
enum { CONTROLKEYS = 8 };

class Controls {
public:
    int keys[CONTROLS][CONTROLKEYS]; // scancodes; 0 ends a shorter list
    int button[CONTROLS];            // gamepad button from 1; 0 for the directions (the stick walks)
    int runtoggle;                   // 0: run while the run control is held; 1: each press turns running on or off
    int running;                     // toggled running is on
    int runwas;                      // the run control was held at the last tick

    Controls(); // the arrow keys, Enter, Escape, either Shift, F2; buttons 1, 2, 3, 8 (Start)

    // Back to the defaults, then the file's [keys] and [gamepad] entries (a
    // missing file or entry keeps its default). An entry naming an unknown
    // key is refused with one line naming it and the choices.
    int read(const char* path); // 0, or 1 when the file is there but refused (defaults stand)

    int held(int control) const;
    // The release wait ends only when this is 0: a direction, talk, menu or
    // options held, by key or gamepad (run does not count).
    int anyheld() const;
    // Once a tick: whether the player runs, held or toggled by the run control.
    int run();
    // One control's keys, and its gamepad button, as controls.ini writes them
    // ("LSHIFT RSHIFT", "3").
    std::string keytext(int control) const;
};

// A control's name in controls.ini ("up", ..., "options"); nullptr past the last.
const char* controlname(int control);
// The run control's two ways, as controls.ini's [walking] run names them.
extern const char* const runmodes[2];

extern Controls controls;
