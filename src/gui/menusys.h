// Menusys: the numbered screens of the game menu, drawn on the text layer and
// worked through the click areas. While the game is in menu mode the main
// loop calls runmenu once a tick; startup shows a screen.
#pragma once
#include <climits>
#include <cstdint>

enum { MENUMEMBERS = 6 }; // party members the characters screen shows at once

class Menusys {
public:
    char filename[PATH_MAX]; // the save file of the slot chosen on screens 2 and 3 (savepath)
    int32_t selected;    // the chosen row: a save slot (0..3) or an inventory slot (0..19)
    int32_t curscreen;   // the screen shown
    int32_t firstmember; // the party member at the top of the characters screen
    char note[32];       // why the last load, save or setting failed, shown under the slots or options ("" when it worked)
    int32_t optionsfrom; // the options screen was opened from the main menu (1) or from walking (0)
    int32_t optionarea;  // the options screen's area chosen last (its id)
    int32_t armed;       // a new key is waited for: everything held before has been let go
    int32_t pressed;     // the key or gamepad button pressed for it

    void startup(int screen);
    // The options screen, opened by its own control from walking (0) or
    // over the main menu (1); going back leads there again.
    void openoptions(int from);
    int runmenu(); // 1 when the menu closes
};

extern Menusys menusys;

// The menu's own words, which a translation may give in the player's
// language; NULL after the last.
extern const char* const menuwords[];
// The options screen's words, which a translation may give too.
extern const char* const* const optionwords;
extern const int noptionwords;
