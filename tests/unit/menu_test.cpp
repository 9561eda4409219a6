// The game menu played through input scripts, as --input plays them: every
// row of the transition table by keyboard or mouse, the release protocol,
// the characters screen of a large party, failed saves and loads, and the
// pixels of a few screens.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Presses in short: "@X,Y" puts the pointer at X, Y; any other word holds its
// keys ("ESC", "MB1", "UP+DOWN") for one tick and lets go for one tick.
std::string presses(const std::string& words)
{
    std::istringstream in(words);
    std::string w, script;
    while (in >> w) {
        // The script separates by blanks, so "@35,10" turns into "mouse 35 10" and "UP+DOWN" into
        // "1 UP DOWN".
        for (char& ch : w)
            if (ch == ',' || ch == '+')
                ch = ' ';
        // The line "1" is a tick with no keys down. The menu takes a new press only after
        // everything has been let go, so without that tick the second of two ENTERs would be lost.
        script += w[0] == '@' ? "mouse " + w.substr(1) + "\n" : "1 " + w + "\n1\n";
    }
    return script;
}

Item item(const char* name, int nodrop, const char* desc)
{
    Item i{};
    snprintf(i.name, sizeof i.name, "%s", name);
    snprintf(i.desc, sizeof i.desc, "%s", desc);
    snprintf(i.desc2, sizeof i.desc2, "%s", "second line");
    i.nodrop = nodrop;
    return i;
}

Player member(const char* name)
{
    Player p;
    // snprintf writes no further than its terminator, so the rest of the name is cleared
    // beforehand.
    memset(p.name, 0, sizeof p.name);
    snprintf(p.name, sizeof p.name, "%s", name);
    return p;
}

// Packs a pixel into one number, red in the top byte. A 16-bit surface drops the low bits of a
// channel, so an expected colour has to take the same way through rgb() and cannot be written as a
// plain constant.
int readback(int c)
{
    return getr(c) << 16 | getg(c) << 8 | getb(c);
}

int colourat(BITMAP* b, int x, int y)
{
    return readback(getpixel(b, x, y));
}

// A colour as a 16-bit surface gives it back.
int rgb(int r, int g, int b)
{
    return readback(makecol(r, g, b));
}

// Pixels of the text colour in a rectangle of the text layer.
int textpixels(int x1, int y1, int x2, int y2)
{
    int n = 0;
    // Both corners belong to the rectangle: 6,5 to 64,14 covers 59 by 10 pixels.
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += colourat(gfx.overlay, x, y) == rgb(255, 128, 128);
    return n;
}

// The first pixel of a rectangle where the text layer differs from what
// draw() makes on a clear layer, as "x,y", or "" when none does.
std::string differs(int x1, int y1, int x2, int y2, std::function<void()> draw)
{
    // The drawing calls in draw() go to gfx.overlay, so a scratch layer stands in for it while
    // they run, and the real one is compared with the result. The pointer must be put back before
    // returning, or the game would go on drawing to a destroyed bitmap.
    BITMAP* shown = gfx.overlay;
    gfx.overlay = create_bitmap(320, 240);
    // The same colour as a cleared text layer, so a place that draw() leaves alone must be clear
    // on the real layer too.
    clear_to_color(gfx.overlay, makecol(255, 0, 255));
    draw();
    std::string at;
    for (int y = y1; y <= y2 && at.empty(); y++)
        for (int x = x1; x <= x2 && at.empty(); x++)
            if (getpixel(shown, x, y) != getpixel(gfx.overlay, x, y))
                at = std::to_string(x) + "," + std::to_string(y);
    destroy_bitmap(gfx.overlay);
    gfx.overlay = shown;
    return at;
}

// The tests change the game's global state, so SetUp copies the items, party and inventory before
// fresh() overwrites them, and TearDown puts them back. The map file has to be written before
// fresh(), which loads it.
class Menu : public ::testing::Test {
protected:
    std::vector<Item> items;
    std::vector<Player> party;
    // inventory holds an index into items for a slot, 0 for an empty one. invcount holds the
    // copies beyond the first, so three potions are a count of 2.
    uint8_t inventory[INVSLOTS], invcount[INVSLOTS];

    void SetUp() override
    {
        items = gamevars.items;
        party = gamevars.party;
        memcpy(inventory, gamevars.inventory, INVSLOTS);
        memcpy(invcount, gamevars.invcount, INVSLOTS);
        Mapfile m;
        m.add("hero", 10, 10);
        m.write("MENU.VEK");
        fresh();
    }
    void TearDown() override
    {
        gamevars.items = items;
        gamevars.party = party;
        memcpy(gamevars.inventory, inventory, INVSLOTS);
        memcpy(gamevars.invcount, invcount, INVSLOTS);
        exitme = 0;
        freshmap("MENU.VEK");
        std::filesystem::remove_all("saves");
    }

public:
    // Walking on the test map with a known party and inventory: a sword, an
    // empty slot, three potions and an amulet that cannot be dropped.
    static void fresh()
    {
        // The case that confirms the exit leaves this at 1, and the next case starts from here.
        exitme = 0;
        freshmap("MENU.VEK");
        std::filesystem::remove_all("saves");
        // Item 0 stays, because 0 in the inventory means an empty slot. The three added after it
        // therefore become 1 the sword, 2 the amulet and 3 the potion, the numbers the slots and
        // the expectations below use; another order here would break both.
        gamevars.items.resize(1);
        gamevars.items.push_back(item("Sword", 0, "A sharp blade"));
        gamevars.items.push_back(item("Amulet", 1, "It will not come off"));
        gamevars.items.push_back(item("Potion", 0, "Heals a little"));
        gamevars.party = {member("Ann"), member("Bob")};
        memset(gamevars.inventory, 0, INVSLOTS);
        memset(gamevars.invcount, 0, INVSLOTS);
        gamevars.inventory[0] = 1;
        gamevars.inventory[2] = 3;
        gamevars.invcount[2] = 2;
        gamevars.inventory[3] = 2;
    }
};

// A party of eight for the characters screen.
void bigparty()
{
    // Eight is more than the six members a page holds, which brings up the More area: the first
    // page has 6 + 1 areas, the second 2 + 1.
    gamevars.party.clear();
    for (int i = 1; i <= 8; i++)
        gamevars.party.push_back(member(("M" + std::to_string(i)).c_str()));
}

// A save of the fresh state in slot 1, then the sword taken away.
void savedthenchanged()
{
    // With the sword gone from slot 0, finding it there again proves that the load took place. A
    // failed ASSERT leaves only this helper, and the case goes on.
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    gamevars.inventory[0] = 0;
}

long filesize(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 ? st.st_size : -1;
}

// One script and the state expected after it. paused is 4 in the menu and 0 when walking again.
// curscreen is 1 for the main menu, 2 the slots, 3 a slot's actions, 4 the characters, 11 the
// inventory, 5 the inventory with a slot marked, 6 the details, 7 the exit question and 8 the drop
// question. It keeps its last value once the menu has closed.
struct Case {
    const char* name;
    std::function<void()> setup;
    const char* presses;
    int curscreen, selected, paused, exitme;
    std::function<std::string()> check; // what else is wrong, or ""
};

TEST_F(Menu, EveryTransitionByKeysAndMouse)
{
    // Makes a check that runs after the script. The inner function copies its values, since the
    // parameters of the outer one are gone by then. Messages add 1 to the count to show the real
    // number of copies.
    auto slot = [](int i, int item, int count) {
        return [=]() -> std::string {
            if (gamevars.inventory[i] == item && gamevars.invcount[i] == count)
                return "";
            return "slot " + std::to_string(i) + " holds item " + std::to_string(gamevars.inventory[i]) + " x" +
                   std::to_string(gamevars.invcount[i] + 1) + ", expected item " + std::to_string(item) + " x" +
                   std::to_string(count + 1);
        };
    };
    auto areas = [](size_t n) {
        return [=]() -> std::string {
            if (gui.areas.size() == n)
                return "";
            return std::to_string(gui.areas.size()) + " areas, expected " + std::to_string(n);
        };
    };
    auto shown = [](int first, size_t n) {
        return [=]() -> std::string {
            if (menusys.firstmember == first && gui.areas.size() == n)
                return "";
            return "members from " + std::to_string(menusys.firstmember) + " with " +
                   std::to_string(gui.areas.size()) + " areas, expected from " + std::to_string(first) + " with " +
                   std::to_string(n);
        };
    };
    // The menu moves the pointer itself: a click at 150,115 opens the slot's actions and leaves
    // the pointer at 175,115, and going back returns it to 150,115.
    auto pointer = [](int x, int y) {
        return [=]() -> std::string {
            if (mouse_x == x && mouse_y == y)
                return "";
            return "pointer at " + std::to_string(mouse_x) + "," + std::to_string(mouse_y) + ", expected " +
                   std::to_string(x) + "," + std::to_string(y);
        };
    };
    // selected counts from 0. The save slots are 45 pixels apart, so y 115 is slot 2; the
    // inventory rows are 10 apart, so y 30 is slot 2, the potions. In the swap case DOWN DOWN
    // ENTER opens the inventory, ENTER marks the sword in slot 0, and DOWN DOWN ENTER picks slot
    // 2: slot 0 then holds item 3 with count 2, and slot 2 item 1 with count 0.
    const Case cases[] = {
        {"main: Continue with Enter", nullptr, "ESC ENTER", 1, 0, 0, 0, nullptr},
        {"main: Continue with a click", nullptr, "ESC @35,10 MB1", 1, 0, 0, 0, nullptr},
        {"main: Escape closes", nullptr, "ESC ESC", 1, 0, 0, 0, nullptr},
        {"main: the right button closes", nullptr, "ESC MB2", 1, 0, 0, 0, nullptr},
        {"main: Characters", nullptr, "ESC DOWN ENTER", 4, 0, 4, 0, nullptr},
        {"main: Inventory", nullptr, "ESC DOWN DOWN ENTER", 11, 0, 4, 0, nullptr},
        {"main: Load/Save", nullptr, "ESC @35,40 MB1", 2, 0, 4, 0, nullptr},
        {"main: Exit, up from the first row", nullptr, "ESC UP ENTER", 7, 0, 4, 0, nullptr},
        {"slots: a slot by click", nullptr, "ESC @35,40 MB1 @150,115 MB1", 3, 2, 4, 0, pointer(175, 115)},
        {"slots: the next slot by keys", nullptr, "ESC @35,40 MB1 DOWN ENTER", 3, 1, 4, 0, nullptr},
        {"slots: back", nullptr, "ESC @35,40 MB1 ESC", 1, 0, 4, 0, pointer(35, 10)},
        {"slot actions, back: the pointer on the slot", nullptr, "ESC @35,40 MB1 @150,115 MB1 ESC", 2, 2, 4, 0,
         pointer(150, 115)},
        {"slot actions: Save into an empty slot, the pointer on Save", nullptr, "ESC @35,40 MB1 ENTER ENTER", 2,
         0, 4, 0,
         [] { return filesize("saves/slot1.sav") > 0 ? "" : "no saves/slot1.sav after Save"; }},
        {"slot actions: Load, the pointer on Load", savedthenchanged, "ESC @35,40 MB1 ENTER ENTER", 2, 0, 4, 0,
         slot(0, 1, 0)},
        {"slot actions: a click at x 145 beside the Load box loads", savedthenchanged,
         "ESC @35,40 MB1 ENTER @145,25 MB1", 2, 0, 4, 0, slot(0, 1, 0)},
        {"slot actions: the Load box of an empty slot does nothing", nullptr, "ESC @35,40 MB1 ENTER @125,25 MB1",
         3, 0, 4, 0, areas(1)},
        {"slot actions: back to the slots", nullptr, "ESC @35,40 MB1 ENTER ESC", 2, 0, 4, 0, nullptr},
        {"characters: back", nullptr, "ESC DOWN ENTER ESC", 1, 0, 4, 0, nullptr},
        {"characters: a member changes nothing", nullptr, "ESC DOWN ENTER @175,26 MB1", 4, 0, 4, 0, areas(2)},
        {"characters: eight members, the first six and More", bigparty, "ESC DOWN ENTER", 4, 0, 4, 0,
         shown(0, 7)},
        {"characters: More shows the seventh and eighth", bigparty, "ESC DOWN ENTER ENTER", 4, 0, 4, 0,
         shown(6, 3)},
        {"characters: More on the last page shows the first", bigparty, "ESC DOWN ENTER ENTER ENTER", 4, 0, 4, 0,
         shown(0, 7)},
        {"inventory: mark a slot", nullptr, "ESC DOWN DOWN ENTER @150,30 MB1", 5, 2, 4, 0, pointer(150, 30)},
        {"inventory: back", nullptr, "ESC DOWN DOWN ENTER ESC", 1, 0, 4, 0, nullptr},
        {"marked: the same slot again opens its details", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER", 6, 0, 4, 0,
         areas(2)},
        {"marked: another slot swaps the two, counts too", nullptr, "ESC DOWN DOWN ENTER ENTER DOWN DOWN ENTER", 11,
         2, 4, 0, [=] { return slot(0, 3, 2)() + slot(2, 1, 0)() + pointer(150, 30)(); }},
        {"marked: a swap with an empty slot moves the item", nullptr, "ESC DOWN DOWN ENTER ENTER @150,20 MB1", 11,
         1, 4, 0, [=] { return slot(0, 0, 0)() + slot(1, 1, 0)(); }},
        {"marked: back", nullptr, "ESC DOWN DOWN ENTER ENTER ESC", 1, 0, 4, 0, slot(0, 1, 0)},
        {"details: Use does nothing", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER ENTER", 6, 0, 4, 0, slot(0, 1, 0)},
        {"details: Drop asks", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER @275,80 MB1", 8, 0, 4, 0, areas(1)},
        {"details: no Drop for an item that cannot be dropped", nullptr,
         "ESC DOWN DOWN ENTER @150,40 MB1 @150,40 MB1 @275,80 MB1", 6, 3, 4, 0, areas(1)},
        {"details: an empty slot offers Use only", nullptr, "ESC DOWN DOWN ENTER @150,20 MB1 @150,20 MB1", 6, 1, 4,
         0, areas(1)},
        {"details: back to the inventory", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER ESC", 11, 0, 4, 0, nullptr},
        {"exit: confirmed", nullptr, "ESC UP ENTER ENTER", 7, 0, 0, 1, nullptr},
        {"exit: back", nullptr, "ESC UP ENTER ESC", 1, 0, 4, 0, nullptr},
        {"drop: OK drops one of three", nullptr, "ESC DOWN DOWN ENTER @150,30 MB1 @150,30 MB1 @275,80 MB1 ENTER",
         11, 2, 4, 0, slot(2, 3, 1)},
        {"drop: OK drops the last copy", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER @275,80 MB1 ENTER", 11, 0, 4, 0,
         slot(0, 0, 0)},
        {"drop: back to the details", nullptr, "ESC DOWN DOWN ENTER ENTER ENTER @275,80 MB1 ESC", 6, 0, 4, 0,
         slot(0, 1, 0)},
    };
    for (const Case& c : cases) {
        // A case's setup has to come after this, because fresh() deletes the saves folder and
        // resets the party.
        fresh();
        if (c.setup)
            c.setup();
        playscript(presses(c.presses));
        EXPECT_EQ(menusys.curscreen, c.curscreen) << c.name << ": screen " << menusys.curscreen << ", expected "
                                                  << c.curscreen;
        EXPECT_EQ(menusys.selected, c.selected) << c.name << ": selected " << menusys.selected << ", expected "
                                                << c.selected;
        EXPECT_EQ(paused, c.paused) << c.name << ": game mode " << paused << ", expected " << c.paused;
        EXPECT_EQ(exitme, c.exitme) << c.name << ": exitme " << exitme << ", expected " << c.exitme;
        if (c.check) {
            std::string wrong = c.check();
            EXPECT_EQ(wrong, "") << c.name;
        }
    }
}

// However long a key or button is held, it acts once; the press that opened
// the menu acts in the menu only after everything has been let go.
TEST_F(Menu, AHeldKeyActsOnce)
{
    // These scripts are written out because presses() lets go after one tick. "20 DOWN" keeps the
    // key down for twenty ticks and moves one area, while two holds of three ticks with a free
    // tick between them move two.
    const struct {
        const char* name;
        const char* script;
        int curscreen, current, paused;
    } cases[] = {
        {"the Escape that opened the menu, held, does not close it", "20 ESC\n", 1, 0, 4},
        {"the right click that opened it, held, with a left click", "3 MB2\n5 MB1 MB2\n", 1, 0, 4},
        {"a left click while an arrow key is still down", "1 ESC\n5 LEFT MB1\n", 1, 0, 4},
        {"a held arrow key moves one area", "1 ESC\n1\n20 DOWN\n", 1, 1, 4},
        {"a held Enter on Load/Save opens the slots, not slot 1", "1 ESC\n1\nmouse 35 40\n20 ENTER\n", 2, 0, 4},
        {"released and pressed again, it acts again", "1 ESC\n1\n3 DOWN\n1\n3 DOWN\n", 1, 2, 4},
        {"a held Escape goes back one screen only", "1 ESC\n1\nmouse 35 40\n1 MB1\n1\n20 ESC\n", 1, 0, 4},
    };
    for (const auto& c : cases) {
        fresh();
        playscript(c.script);
        EXPECT_EQ(menusys.curscreen, c.curscreen) << c.name << ": screen " << menusys.curscreen << ", expected "
                                                  << c.curscreen;
        EXPECT_EQ(gui.current, c.current) << c.name << ": current " << gui.current << ", expected " << c.current;
        EXPECT_EQ(paused, c.paused) << c.name << ": game mode " << paused << ", expected " << c.paused;
    }
}

// With more than six members every one of them can be reached: "More" pages
// through them six at a time, and each page shows the right members.
TEST_F(Menu, EveryMemberOfALargePartyIsShown)
{
    // Sizes on both sides of a page's end: 6 fills one page and has no More, 7 leaves one member
    // for the second, 12 fills two pages and 13 needs a third.
    for (int size : {6, 7, 12, 13}) {
        fresh();
        gamevars.party.clear();
        for (int i = 0; i < size; i++)
            gamevars.party.push_back(member(("M" + std::to_string(i)).c_str()));
        playscript(presses("ESC DOWN ENTER"));
        std::vector<int> seen(size, 0);
        // Division rounded up: 7 members give 12 / 6 = 2 pages, 12 give 17 / 6 = 2, and 13 give 18
        // / 6 = 3.
        int pages = (size + MENUMEMBERS - 1) / MENUMEMBERS;
        for (int page = 0; page < pages; page++) {
            int first = menusys.firstmember;
            // More is an area too, but shows no member, so it is taken off when the party is large
            // enough to have it.
            int rows = gui.areas.size() - (size > MENUMEMBERS);
            for (int n = 1; n <= rows; n++) {
                // n counts from 1: the first row's name starts at y 10, the sixth at 185.
                int top = 35 * n - 25;
                std::string bad = differs(81, top, 189, top + 9, [&] {
                    gfx.dobox(80, top, 270, 35 * n + 7);
                    gfx.dotext(81, top, gamevars.party[first + n - 1].name);
                });
                EXPECT_EQ(bad, "") << size << " members, page " << page << ", row " << n << ": the name of member "
                                   << first + n - 1 << " is not drawn there";
                seen[first + n - 1]++;
            }
            if (size > MENUMEMBERS) {
                // The pointer must already be on More for the bare ENTER below to turn the page.
                // On the last page that ENTER leads back to the first, which the check of
                // firstmember after the loop relies on.
                EXPECT_EQ(gui.current, (int)gui.areas.size() - 1) << size << " members: the pointer is on More";
                playscript(presses("ENTER"));
            }
        }
        for (int i = 0; i < size; i++)
            EXPECT_EQ(seen[i], 1) << size << " members: member " << i << " shown " << seen[i] << " times";
        EXPECT_EQ(menusys.firstmember, 0) << size << " members: after the last page, the first again";
    }
}

TEST_F(Menu, AFailedSaveOrLoadIsReportedAndChangesNothing)
{
    // A file size limit too small for a save makes it fail.
    {
        // The limit lasts until the end of this block, so the second save further down can
        // succeed.
        Filelimit limit(1000);
        playscript(presses("ESC @35,40 MB1 ENTER ENTER"));
    }
    EXPECT_STREQ(menusys.note, "Save failed");
    EXPECT_EQ(filesize("saves/slot1.sav"), -1) << "a failed save leaves no slot file";
    EXPECT_EQ(filesin("saves"), std::vector<std::string>{}) << "nor a temporary file";
    // The last slot's box ends at y 180, so this strip lies below the list.
    EXPECT_GT(textpixels(101, 186, 219, 198), 0) << "the note is shown under the slots";
    // The failed save went back to the list with the pointer on slot 1: the first ENTER opens its
    // actions, the second saves.
    playscript(presses("ENTER ENTER"));
    EXPECT_STREQ(menusys.note, "");
    EXPECT_GT(filesize("saves/slot1.sav"), 0) << "the second save worked";
    EXPECT_EQ(colourat(gfx.overlay, 150, 192), rgb(255, 0, 255)) << "the note is gone after a save that worked";

    // A damaged file is offered for loading but refused, and the game stays.
    writefile("saves/slot2.sav", std::string(100, '\x01'));
    // fresh() left slot 5 empty, so this sword would vanish if the refused load had replaced the
    // inventory.
    gamevars.inventory[5] = 1;
    // y 70 is inside the second slot's box, 50 to 90. As a file is there, the pointer starts on
    // Load and ENTER tries it.
    playscript(presses("@150,70 MB1 ENTER"));
    EXPECT_EQ(menusys.curscreen, 2);
    EXPECT_STREQ(menusys.note, "Load refused");
    EXPECT_EQ(gamevars.inventory[5], 1) << "a refused load changed the inventory";
    EXPECT_EQ(std::string(map.title, 4), "Test") << "a refused load changed the map";
    playscript(presses("ESC"));
    EXPECT_EQ(menusys.note[0], 0) << "the main menu forgets the note";
}

TEST_F(Menu, FramesOfScreens)
{
    playscript(presses("ESC"));
    const int frame = rgb(255, 200, 200), mask = rgb(255, 0, 255);
    // The box includes its corners 5,5 and 65,56, so 66,30 and 30,57 are the first pixels outside
    // it and must still be clear. The two bands differ in red, 60 near the top and 100 near the
    // bottom.
    const struct {
        const char* name;
        int x, y, colour;
    } mainmenu[] = {
        {"frame, top left", 5, 5, frame},          {"frame, bottom right", 65, 56, frame},
        {"bottom band", 64, 54, rgb(100, 0, 0)},   {"top band", 64, 7, rgb(60, 0, 0)},
        {"right of the box", 66, 30, mask},        {"far right", 300, 200, mask},
        {"below the box", 30, 57, mask},
    };
    for (const auto& p : mainmenu)
        EXPECT_EQ(colourat(gfx.overlay, p.x, p.y), p.colour)
            << "main menu, " << p.name << " at " << p.x << "," << p.y << ": " << std::hex
            << colourat(gfx.overlay, p.x, p.y) << ", expected " << p.colour;
    EXPECT_GT(textpixels(6, 5, 64, 14), 0) << "main menu: no text on the Continue row";

    // The slot list after a save into slot 2: its label and slot 1's.
    ASSERT_EQ(gamevars.savegame("saves/slot2.sav"), 0);
    playscript(presses("@35,40 MB1"));
    // The boxes start at y 5, 50, 95 and 140. i counts from 0, so 1 is slot 2, the one just saved;
    // its file was written with the menu already open.
    for (int i = 0; i < 4; i++) {
        const char* label = i == 1 ? "Saved Game" : "Empty Slot";
        int y = 45 * i + 5;
        std::string bad = differs(100, y, 200, y + 40, [&] {
            gfx.dobox(100, y, 200, y + 40);
            gfx.dotext(101, y, label);
        });
        EXPECT_EQ(bad, "") << "slot list: slot " << i + 1 << " is not drawn as \"" << label << "\"";
    }

    // The inventory: counts only where there is more than one, and the mark.
    playscript(presses("ESC DOWN DOWN ENTER"));
    // Slot i's row starts at y 10 * i + 5, and the counts stand from x 180 on. The sword in slot 0
    // has a count of 0, a single copy, and shows no number.
    EXPECT_EQ(textpixels(180, 5, 199, 14), 0) << "inventory: a count beside the single sword";
    EXPECT_GT(textpixels(180, 25, 199, 34), 0) << "inventory: no count beside the three potions";
    playscript(presses("@150,30 MB1"));
    // The box is drawn at its full height, not just this row, because its shade changes from top
    // to bottom. The comparison stops at x 178, short of the count.
    std::string bad = differs(101, 25, 178, 34, [] {
        gfx.dobox(100, 5, 200, 213);
        gfx.dotext(102, 25, "Potion");
        gfx.dotext(103, 26, "Potion");
    });
    EXPECT_EQ(bad, "") << "inventory: the marked potion is not drawn twice, one pixel apart";

    // Leaving the menu clears the whole text layer.
    playscript(presses("ESC ENTER"));
    // With the menu still open its own pixels would be counted below, so the test stops here in
    // that case.
    ASSERT_EQ(paused, 0);
    int left = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            left += colourat(gfx.overlay, x, y) != mask;
    EXPECT_EQ(left, 0) << "pixels left on the text layer after the menu closed";
}

} // namespace
