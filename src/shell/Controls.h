// Controls: what each control of walking and the menu means (its keys and
// its gamepad button, from controls.ini), and whether it is held in this
// tick: read by the walking controls, the click areas and the text box.
#pragma once

enum Control { CTL_UP, CTL_DOWN, CTL_LEFT, CTL_RIGHT, CTL_TALK, CTL_MENU, CTL_RUN, CONTROLS };
enum { CONTROLKEYS = 8 };

class Controls {
public:
    int keys[CONTROLS][CONTROLKEYS]; // scancodes; 0 ends a shorter list
    int button[CONTROLS];            // gamepad button from 1; 0 for the directions (the stick walks)

    Controls(); // the arrow keys, Enter, Escape, either Shift; buttons 1, 2, 3

    // Back to the defaults, then the file's [keys] and [gamepad] entries (a
    // missing file or entry keeps its default). An entry naming an unknown
    // key is refused with one line naming it and the choices.
    int read(const char* path); // 0, or 1 when the file is there but refused (defaults stand)

    int held(int control) const;
    // The release wait ends only when this is 0: a direction, talk or menu
    // held, by key or gamepad (run does not count).
    int anyheld() const;
};

extern Controls controls;
