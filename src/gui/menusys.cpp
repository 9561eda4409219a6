// Menusys: the screens of the game menu (main menu, save slots, slot actions,
// characters, inventory, item details, exit and drop confirmations) and the
// table of what each choice on each screen does, one choice per tick.
#include "gui/menusys.h"
#include "gfx/Gfx.h"
#include "gui/vekgui.h"
#include "shell/Vek.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <allegro.h>
#include <cstdio>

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

// The screens by number; 0, 9 and 10 are empty and nothing leads to them.
void (*const screens[])() = {
    nullptr, mainmenu, slotlist, slotactions, characters, marked, details, exitconfirm, dropconfirm,
    nullptr, nullptr, inventory,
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

enum { STAY = -1, CLOSE = -2 }; // next screens that are not screens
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

void Menusys::startup(int screen)
{
    gui.cleargui();
    curscreen = screen;
    if (screen >= 0 && screen < nscreens && screens[screen])
        screens[screen]();
}

int Menusys::runmenu()
{
    int choice = waitkeyoff ? 0 : gui.waitclick();
    if (choice == 0)
        return 0;
    for (const Transition& t : transitions)
        if (matches(t, choice)) {
            if (t.act)
                t.act(choice);
            if (t.next == CLOSE)
                return 1;
            if (t.next != STAY)
                startup(t.next);
            return 0;
        }
    return 0;
}
