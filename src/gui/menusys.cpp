// Menusys: the screens of the game menu (main menu, save slots, slot actions,
// characters, inventory, item details, exit and drop confirmations, and the
// options screen with its wait for a new key) and the table of what each
// choice on each screen does, one choice per tick.
#include "gui/menusys.h"
#include "gfx/Gfx.h"
#include "gui/vekgui.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Settings.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <string>

// Every word the menu (and the map's loading note) draws through tr, for
// the translators' template.
const char* const menuwords[] = {
    "Continue", "Characters", "Inventory", "Load/Save", "Exit", "Saved Game", "Empty Slot", "Load refused",
    "Save failed", "Load", "Save", "HP:", "MP:", "LV:", "STR:", "DEX:", "WIS:", "More", "of", "Use", "Drop",
    "Are you sure?", "OK?", "Loading...", nullptr,
};

namespace {

enum { MORE = MENUMEMBERS + 1 }; // the characters screen's "More" button

// A box with its click area and its label, as the main menu and the
// confirmations draw them.
struct Button {
    int x1, y1, x2, y2, id;
    const char* label;
    int textx, texty;
};

void buildfilename(int slot)
{
    snprintf(menusys.filename, sizeof menusys.filename, "%s", savepath(slot + 1).c_str());
}

// The item in an inventory slot; a number outside the table (which loading
// and giving never let in) shows as the empty slot.
const Item& slotitem(int slot)
{
    unsigned n = gamevars.inventory[slot];
    return gamevars.items[n < gamevars.items.size() ? n : 0];
}

void mainmenu()
{
    static const Button items[] = {
        {5, 5, 65, 15, 1, "Continue", 6, 5},     {5, 15, 65, 25, 2, "Characters", 6, 15},
        {5, 25, 65, 35, 3, "Inventory", 6, 25},  {5, 35, 65, 45, 4, "Load/Save", 6, 35},
        {5, 45, 65, 55, 9, "Exit", 6, 45},
    };
    gfx.clearover();
    for (const Button& b : items)
        gui.makearea(b.x1, b.y1, b.x2, b.y2, b.id);
    gfx.dobox(5, 5, 65, 56);
    for (const Button& b : items)
        gfx.dotext(b.textx, b.texty, tr(b.label));
    menusys.selected = 0;
    menusys.firstmember = 0;
    menusys.note[0] = 0;
}

void slotlist()
{
    for (int i = 0; i < 4; i++)
        gui.makearea(100, 45 * i + 5, 200, 45 * i + 45, i + 1);
    gui.starthere(menusys.selected);
    for (int i = 0; i < 4; i++)
        gfx.dobox(100, 45 * i + 5, 200, 45 * i + 45);
    for (int i = 0; i < 4; i++) {
        buildfilename(i);
        gfx.dotext(101, 45 * i + 5, tr(exists(menusys.filename) ? "Saved Game" : "Empty Slot"));
    }
    // Under the slots: why the last load or save failed, or nothing.
    gfx.clearover(100, 185, 220, 199);
    if (menusys.note[0]) {
        gfx.dobox(100, 185, 220, 199);
        gfx.dotext(102, 187, tr(menusys.note));
    }
}

void slotactions()
{
    int y = 45 * menusys.selected + 15;
    buildfilename(menusys.selected);
    if (exists(menusys.filename))
        gui.makearea(110, y, 150, y + 20, 1); // reaches 10 pixels right of its box
    gui.makearea(160, y, 190, y + 20, 2);
    gfx.dobox(110, y, 140, y + 20);
    gfx.dobox(160, y, 190, y + 20);
    gfx.dotext(113, y + 3, tr("Load"));
    gfx.dotext(163, y + 3, tr("Save"));
}

// Six members at a time; a larger party gets a "More" button below the
// sixth row that shows the next six, and after the last the first again.
// The pointer then starts on "More", so that Enter pages through the party.
void characters()
{
    int count = gamevars.party.size();
    gfx.clearover(66, 0, 320, 240);
    for (int n = 1; n <= MENUMEMBERS && menusys.firstmember + n - 1 < count; n++) {
        const Player& p = gamevars.party[menusys.firstmember + n - 1];
        int top = 35 * n - 25;
        gui.makearea(80, top, 270, 35 * n + 7, n);
        gfx.dobox(80, top, 270, 35 * n + 7);
        gfx.dotext(81, top, tr(p.name));
        gfx.dotext(190, top, tr("HP:"), p.hp);
        gfx.dotext(235, top, "/", p.maxhp);
        gfx.dotext(190, top + 10, tr("MP:"), p.mp);
        gfx.dotext(235, top + 10, "/", p.maxmp);
        gfx.dotext(81, top + 10, tr("LV:"), p.lv);
        gfx.dotext(81, top + 20, tr("STR:"), p.str);
        gfx.dotext(140, top + 20, tr("DEX:"), p.dex);
        gfx.dotext(190, top + 20, tr("WIS:"), p.wis);
    }
    if (count <= MENUMEMBERS)
        return;
    gui.makearea(80, 220, 270, 236, MORE);
    gui.starthere(gui.areas.size() - 1);
    gfx.dobox(80, 220, 270, 236);
    gfx.dotext(83, 223, tr("More"));
    char shown[40];
    int last = menusys.firstmember + MENUMEMBERS < count ? menusys.firstmember + MENUMEMBERS : count;
    snprintf(shown, sizeof shown, "%d-%d %s %d", menusys.firstmember + 1, last, tr("of"), count);
    gfx.dotext(190, 223, shown);
}

void inventory()
{
    gfx.clearover(66, 0, 320, 240);
    gfx.dobox(100, 5, 200, 213);
    for (int i = 0; i < INVSLOTS; i++) {
        int n = i + 1, y = 10 * n - 5;
        gfx.dotext(102, y, tr(slotitem(i).name));
        if (gamevars.invcount[i])
            gfx.dotext(180, y, "", gamevars.invcount[i] + 1);
        gui.makearea(100, y, 200, 10 * n + 5, n);
    }
    gui.starthere(menusys.selected);
}

void marked()
{
    for (int n = 1; n <= INVSLOTS; n++)
        gui.makearea(100, 10 * n - 5, 200, 10 * n + 5, n);
    gui.starthere(menusys.selected);
}

void details()
{
    const Item& item = slotitem(menusys.selected);
    gfx.dobox(70, 10, 300, 100);
    gfx.dotext(71, 10, tr(item.desc));
    gfx.dotext(71, 20, tr(item.desc2));
    gfx.dobox(80, 70, 110, 90);
    gfx.dobox(260, 70, 290, 90);
    gfx.dotext(86, 74, tr("Use"));
    gfx.dotext(263, 74, tr("Drop"));
    gui.makearea(80, 70, 110, 90, 1);
    if (item.nodrop == 0)
        gui.makearea(260, 70, 290, 90, 2);
}

void confirm(const Button& b)
{
    gfx.dobox(b.x1, b.y1, b.x2, b.y2);
    gfx.dotext(b.textx, b.texty, tr(b.label));
    gui.makearea(b.x1, b.y1, b.x2, b.y2, b.id);
}

void exitconfirm()
{
    confirm({100, 120, 180, 135, 1, "Are you sure?", 102, 121});
}

void dropconfirm()
{
    confirm({260, 70, 290, 90, 1, "OK?", 265, 74});
}

// The options screen: a row a setting, each described by the table below,
// then a row a control with its keys and its gamepad button. Choosing a
// setting takes it to its next value (after the last, the first again),
// which takes effect at once and is written to the player's own file;
// choosing a key or a button waits for the new one.
enum { OPTIONS = 12, PRESSKEY = 13 };
enum { KEYAREA = 100, BUTTONAREA = 200 }; // + the control: the areas of its key and its button
enum { LANGAREA = 300 };                   // the language row, under the controls, where the game has translations

// The options screen's own words, all in this one table.
enum Word {
    W_SCREEN, W_WINDOW, W_FULL, W_SCALE, W_FIT, W_SCANLINES, W_OFF, W_SOLID, W_SOFT, W_MUSIC, W_EFFECTS,
    W_TEXT, W_WORD, W_FAST, W_BOX, W_RUN, W_HOLD, W_TOGGLE, W_PAD, W_PRESSKEY, W_PRESSBUTTON, W_CANCEL,
    W_NOTSAVED, W_LANGUAGE, W_ORIGINAL,
    W_CONTROL, // the controls' names follow, in the order of the controls
    NWORDS = W_CONTROL + CONTROLS
};
const char* const words[] = {
    "Screen", "Window", "Full screen", "Scale", "Fit", "Scanlines", "Off", "Solid", "Soft", "Music", "Effects",
    "Text", "A word a tick", "Fast", "Whole box", "Running", "Hold the key", "Press on, off", "Pad", "Press a key for",
    "Press a button for", "Escape cancels", "Not saved (see messages)", "Language", "As written",
    "Up", "Down", "Left", "Right", "Talk", "Menu", "Run", "Options",
};
static_assert(sizeof words / sizeof *words == NWORDS, "a word for each, the controls' names in their order");

int getfull() { return device.fullscreen; }
int getscale() { return device.wantscale; }
int getscanlines() { return scanlines == 0 ? 0 : scanlines == 2 ? 2 : 1; }
int getmusic() { return soundsys.musicvolume; }
int geteffects() { return soundsys.effectvolume; }
int gettext() { return textspeed; }
int getrun() { return controls.runtoggle; }
void setfull(int v) { device.switchmode(v, device.wantscale); }
// A window larger than the desktop has room for is taken down to the
// largest that fits, with a message; the scale then goes round to Fit, so
// that the next choice is 1 again.
void setscale(int v)
{
    device.switchmode(device.fullscreen, v);
    if (!device.fullscreen && v > 0 && device.scale < v)
        device.switchmode(0, 0);
}
void setscanlines(int v)
{
    scanlines = v;
    gfx.framed = -1; // the next frame is made afresh with or without them
    gfx.redraw = 1;
}
void setmusic(int v) { soundsys.setvolumes(v, soundsys.effectvolume); }
void seteffects(int v) { soundsys.setvolumes(soundsys.musicvolume, v); }
void settext(int v) { textspeed = v; }
void setrun(int v)
{
    controls.runtoggle = v;
    controls.running = 0;
}

struct Option {
    int label;         // its name among the words
    int lo, hi, step;  // the values it goes through
    int named;         // the word of value lo, the others following it; -1: the number shows
    int zero;          // the word shown for 0 instead of the number; -1: none
    int modes;         // a choice of screen mode: left out where the page decides it (the web)
    int (*get)();
    void (*set)(int value); // takes effect at once
    const char* file;  // where it is kept: the file, its section and key,
    const char* section;
    const char* key;
    const char* const* values; // and the value's word there (nullptr: the number)
};

const Option settings[] = {
    {W_SCREEN, 0, 1, 1, W_WINDOW, -1, 1, getfull, setfull, "gfx.ini", "graphics", "fullscreen", nullptr},
    {W_SCALE, 0, MAXSCALE, 1, -1, W_FIT, 1, getscale, setscale, "gfx.ini", "graphics", "scale", nullptr},
    {W_SCANLINES, 0, 2, 1, W_OFF, -1, 0, getscanlines, setscanlines, "gfx.ini", "graphics", "scanlines", nullptr},
    {W_MUSIC, 0, 100, 10, -1, -1, 0, getmusic, setmusic, "soundsys.ini", "music", "music_volume", nullptr},
    {W_EFFECTS, 0, 100, 10, -1, -1, 0, geteffects, seteffects, "soundsys.ini", "music", "effect_volume", nullptr},
    {W_TEXT, 0, 2, 1, W_WORD, -1, 0, gettext, settext, "gfx.ini", "graphics", "textspeed", textspeeds},
    {W_RUN, 0, 1, 1, W_HOLD, -1, 0, getrun, setrun, "controls.ini", "walking", "run", runmodes},
};
const int nsettings = sizeof settings / sizeof settings[0];

int shownsetting(const Option& o)
{
    return !o.modes || device.choosemode;
}

// A setting, a control's keys or a control's button written to the
// player's file; a failure is noted on the screen (the line saying why is
// on standard error).
void keep(const char* file, const char* section, const char* key, const std::string& value)
{
    if (savesetting(file, section, key, value))
        snprintf(menusys.note, sizeof menusys.note, "%s", tr(words[W_NOTSAVED]));
}

void options()
{
    int rows = CONTROLS + !lang.have.empty();
    for (const Option& o : settings)
        rows += shownsetting(o);
    gfx.clearover(66, 0, 320, 240);
    gfx.dobox(68, 2, 316, 10 * rows + 6);
    int y = 4;
    for (int i = 0; i < nsettings; i++) {
        const Option& o = settings[i];
        if (!shownsetting(o))
            continue;
        int v = o.get();
        std::string value = v == 0 && o.zero >= 0                      ? tr(words[o.zero])
                            : o.named >= 0 && v >= o.lo && v <= o.hi ? tr(words[o.named + v - o.lo])
                                                                     : std::to_string(v);
        gfx.dotext(72, y, tr(words[o.label]));
        gfx.dotext(150, y, value.c_str());
        gui.makearea(68, y, 316, y + 10, i + 1);
        y += 10;
    }
    for (int c = 0; c < CONTROLS; c++, y += 10) {
        gfx.dotext(72, y, tr(words[W_CONTROL + c]));
        gfx.dotext(150, y, controls.keytext(c).c_str());
        gui.makearea(146, y, 250, y + 10, KEYAREA + c);
        if (controls.button[c]) {
            gfx.dotext(254, y, tr(words[W_PAD]), controls.button[c]);
            gui.makearea(250, y, 316, y + 10, BUTTONAREA + c);
        }
    }
    // The language, where the game has a translation: the game's own words
    // or one of lang/*.po.
    if (!lang.have.empty()) {
        gfx.dotext(72, y, tr(words[W_LANGUAGE]));
        gfx.dotext(150, y, lang.code[0] ? lang.code : tr(words[W_ORIGINAL]));
        gui.makearea(68, y, 316, y + 10, LANGAREA);
        y += 10;
    }
    if (menusys.note[0]) {
        gfx.dobox(68, y + 4, 316, y + 18);
        gfx.dotext(72, y + 6, menusys.note);
    }
    for (size_t a = 0; a < gui.areas.size(); a++)
        if (gui.areas[a].id == menusys.optionarea)
            gui.starthere(a);
}

void presskey()
{
    int c = menusys.optionarea % 100;
    gfx.dobox(100, 90, 290, 124);
    char line[64];
    snprintf(line, sizeof line, "%s %s", tr(words[menusys.optionarea >= BUTTONAREA ? W_PRESSBUTTON : W_PRESSKEY]),
             tr(words[W_CONTROL + c]));
    gfx.dotext(104, 94, line);
    gfx.dotext(104, 108, tr(words[W_CANCEL]));
}

// The choice while a new key is waited for: 0 until everything held before
// has been let go, then 0 until a key with a name (or, for a button, a
// gamepad button) is pressed: 1 with it in pressed; -1 for Escape or the
// right mouse button.
int waitpress()
{
    int forbutton = menusys.optionarea >= BUTTONAREA, any = mouse_b & 3, got = 0;
    for (int k = 1; k < KEY_MAX; k++)
        if (key[k]) {
            any = 1;
            if (!forbutton && keyname(k) && !got)
                got = k;
        }
    for (int n = 1; n <= MAX_JOYSTICK_BUTTONS; n++)
        if (device.padbutton(n)) {
            any = 1;
            if (forbutton && !got)
                got = n;
        }
    if (!menusys.armed) {
        menusys.armed = !any;
        return 0;
    }
    if (key[KEY_ESC] || (mouse_b & 2))
        got = -1;
    if (!got)
        return 0;
    waitkeyoff = 1;
    menusys.pressed = got;
    return got < 0 ? -1 : 1;
}

// The screens by number; 0, 9 and 10 are empty and nothing leads to them.
void (*const screens[])() = {
    nullptr, mainmenu, slotlist, slotactions, characters, marked, details, exitconfirm, dropconfirm,
    nullptr, nullptr, inventory, options, presskey,
};
const int nscreens = sizeof screens / sizeof screens[0];

// What a choice does besides changing the screen.
void pickslot(int choice)
{
    menusys.selected = choice - 1;
}

void loadslot(int)
{
    snprintf(menusys.note, sizeof menusys.note, "%s", gamevars.loadgame(menusys.filename) ? "Load refused" : "");
}

void saveslot(int)
{
    snprintf(menusys.note, sizeof menusys.note, "%s", gamevars.savegame(menusys.filename) ? "Save failed" : "");
}

void nextpage(int)
{
    menusys.firstmember += MENUMEMBERS;
    if (menusys.firstmember >= (int)gamevars.party.size())
        menusys.firstmember = 0;
}

void markslot(int choice)
{
    gfx.dotext(103, 10 * choice - 4, tr(slotitem(choice - 1).name));
    menusys.selected = choice - 1;
}

void swapslots(int choice)
{
    int a = menusys.selected, b = choice - 1;
    uint8_t item = gamevars.inventory[a], count = gamevars.invcount[a];
    gamevars.inventory[a] = gamevars.inventory[b];
    gamevars.invcount[a] = gamevars.invcount[b];
    gamevars.inventory[b] = item;
    gamevars.invcount[b] = count;
    menusys.selected = b;
}

void dropmarked(int)
{
    gamevars.dropitem(gamevars.inventory[menusys.selected]);
}

void confirmexit(int)
{
    exitme = 1;
}

// A setting to its next value, taken at once and kept.
void nextvalue(int choice)
{
    const Option& o = settings[choice - 1];
    int v = o.get() + o.step;
    if (v > o.hi || v < o.lo)
        v = o.lo;
    o.set(v);
    v = o.get(); // what it took
    keep(o.file, o.section, o.key, o.values ? o.values[v] : std::to_string(v));
    menusys.optionarea = choice;
}

// The next language the game has, after the last its own words again: shown
// at once and kept in the player's gfx.ini.
void nextlanguage(int)
{
    size_t at = 0;
    while (at < lang.have.size() && lang.have[at] != lang.code)
        at++;
    at = lang.code[0] ? at + 1 : 0;
    lang.setlang(at < lang.have.size() ? lang.have[at].c_str() : "");
    keep("gfx.ini", "graphics", "language", lang.code[0] ? lang.code : "C");
    menusys.optionarea = LANGAREA;
}

void askpress(int choice)
{
    menusys.optionarea = choice;
    menusys.armed = 0;
}

// The pressed key becomes the control's only key; a control that had it
// loses it, and when that leaves it none, takes this control's old keys:
// no control is ever left without a key.
void bindkey(int c, int code)
{
    int old[CONTROLKEYS];
    memcpy(old, controls.keys[c], sizeof old);
    memset(controls.keys[c], 0, sizeof controls.keys[c]);
    controls.keys[c][0] = code;
    for (int d = 0; d < CONTROLS; d++) {
        if (d == c)
            continue;
        int kept[CONTROLKEYS] = {}, n = 0, lost = 0;
        for (int k = 0; k < CONTROLKEYS && controls.keys[d][k]; k++) {
            if (controls.keys[d][k] == code)
                lost = 1;
            else
                kept[n++] = controls.keys[d][k];
        }
        if (!lost)
            continue;
        memcpy(controls.keys[d], n ? kept : old, sizeof kept);
        keep("controls.ini", "keys", controlname(d), controls.keytext(d));
    }
    keep("controls.ini", "keys", controlname(c), controls.keytext(c));
}

// The pressed button becomes the control's; a control that had it takes
// this control's old one in exchange.
void bindbutton(int c, int n)
{
    for (int d = 0; d < CONTROLS; d++)
        if (d != c && controls.button[d] == n) {
            controls.button[d] = controls.button[c];
            keep("controls.ini", "gamepad", controlname(d), std::to_string(controls.button[d]));
        }
    controls.button[c] = n;
    keep("controls.ini", "gamepad", controlname(c), std::to_string(n));
}

void bindpressed(int)
{
    if (menusys.optionarea >= BUTTONAREA)
        bindbutton(menusys.optionarea - BUTTONAREA, menusys.pressed);
    else
        bindkey(menusys.optionarea - KEYAREA, menusys.pressed);
}

enum { STAY = -1, CLOSE = -2, BACK = -3 }; // next screens that are not screens; BACK: where the options came from
enum { MARKED = 1000 };          // matches only the inventory slot marked already

struct Transition {
    int screen, first, last; // choices first..last on this screen
    void (*act)(int choice);
    int next;
};

// The first row that matches a screen and a choice decides; a choice that
// no row lists (and the choice 0, nothing happened) changes nothing.
const Transition transitions[] = {
    {1, 1, 1, nullptr, CLOSE},       // Continue
    {1, -1, -1, nullptr, CLOSE},
    {1, 2, 2, nullptr, 4},           // Characters
    {1, 3, 3, nullptr, 11},          // Inventory
    {1, 4, 4, nullptr, 2},           // Load/Save
    {1, 9, 9, nullptr, 7},           // Exit
    {2, 1, 4, pickslot, 3},
    {2, -1, -1, nullptr, 1},
    {3, 1, 1, loadslot, 2},
    {3, 2, 2, saveslot, 2},
    {3, -1, -1, nullptr, 2},
    {4, -1, -1, nullptr, 1},
    {4, 1, MENUMEMBERS, nullptr, STAY},
    {4, MORE, MORE, nextpage, 4},
    {11, 1, INVSLOTS, markslot, 5},
    {11, -1, -1, nullptr, 1},
    {5, MARKED, MARKED, nullptr, 6}, // the marked slot again: its details
    {5, 1, INVSLOTS, swapslots, 11}, // another slot: swap the two
    {5, -1, -1, nullptr, 1},
    {6, 1, 1, nullptr, STAY},        // Use
    {6, 2, 2, nullptr, 8},           // Drop
    {6, -1, -1, nullptr, 11},
    {7, 1, 1, confirmexit, CLOSE},
    {7, -1, -1, nullptr, 1},
    {8, 1, 1, dropmarked, 11},
    {8, -1, -1, nullptr, 6},
    {OPTIONS, 1, nsettings, nextvalue, OPTIONS},
    {OPTIONS, KEYAREA, KEYAREA + CONTROLS - 1, askpress, PRESSKEY},
    {OPTIONS, BUTTONAREA, BUTTONAREA + CONTROLS - 1, askpress, PRESSKEY},
    {OPTIONS, LANGAREA, LANGAREA, nextlanguage, OPTIONS},
    {OPTIONS, -1, -1, nullptr, BACK},
    {PRESSKEY, 1, 1, bindpressed, OPTIONS},
    {PRESSKEY, -1, -1, nullptr, OPTIONS}, // Escape: the keys stay as they were
};

int matches(const Transition& t, int choice)
{
    if (t.screen != menusys.curscreen)
        return 0;
    if (t.first == MARKED)
        return choice == menusys.selected + 1;
    return t.first <= choice && choice <= t.last;
}

} // namespace

const char* const* const optionwords = words;
const int noptionwords = NWORDS;

void Menusys::startup(int screen)
{
    gui.cleargui();
    curscreen = screen;
    if (screen >= 0 && screen < nscreens && screens[screen])
        screens[screen]();
}

void Menusys::openoptions(int from)
{
    optionsfrom = from;
    optionarea = 0;
    note[0] = 0;
    startup(OPTIONS);
}

int Menusys::runmenu()
{
    // The options control opens the options screen over any screen of the
    // menu, and on it goes back as Escape does.
    int choice = curscreen == PRESSKEY ? waitpress() : waitkeyoff ? 0 : gui.waitclick();
    if (!waitkeyoff && curscreen != PRESSKEY && controls.held(CTL_OPTIONS)) {
        waitkeyoff = 1;
        if (curscreen != OPTIONS) {
            openoptions(1);
            return 0;
        }
        choice = -1;
    }
    if (choice == 0)
        return 0;
    for (const Transition& t : transitions)
        if (matches(t, choice)) {
            if (t.act)
                t.act(choice);
            int next = t.next == BACK ? (optionsfrom ? 1 : CLOSE) : t.next;
            if (next == CLOSE)
                return 1;
            if (next != STAY)
                startup(next);
            return 0;
        }
    return 0;
}
