// Changed cells: "changetile" played tick by tick, its wrong words, a change
// that outlasts leaving the map and coming back, and saves that keep the
// changes (their changes part checked like the rest of a save), while a
// save without one loads as it always did.
#include "scriptgame_test.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "shell/Vekstate.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <allegro.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The grids are stored row by row, MAPW cells to a row, so column 12 of row 11 is at 11 * MAPW +
// 12. Nothing checks x and y here; the caller must stay on the map.
int cell(const unsigned char* grid, int x, int y)
{
    return grid[y * MAPW + x];
}

// CT2.VEK, the map scripts go to and come back from: its marker "arrive".
void othermap()
{
    Mapfile m;
    strcpy(m.title, "Other");
    strcpy(m.scriptname, "CT2.TXT");
    m.add("player", 5, 5);
    m.add("arrive", 30, 40, 0, 0);
    m.write("CT2.VEK");
    // The script holds nothing but its end mark, so whatever changes on CT2.VEK comes from the
    // script that travelled there.
    writefile("MAPS/CT2.TXT", "=EOF=\n");
}

// Runs the ticks with standard error captured and returns what they printed. Google Test allows
// one such capture at a time, so this must not be called while another is open.
std::string stderrof(int ticks)
{
    testing::internal::CaptureStderr();
    runticks(ticks);
    return testing::internal::GetCapturedStderr();
}

// EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a function
// that returns one. After a failed read the test is marked failed but still runs on.
std::vector<unsigned char> bytesof(const char* path)
{
    std::vector<unsigned char> data;
    EXPECT_EQ(readwhole(path, data), 0) << path;
    return data;
}

TEST(Changetile, TheCellChangesInItsStepAndTheScriptRunsOn)
{
    // The words after "changetile" are grid, column, row and tile. The delay splits the script
    // over two ticks, which shows that each change happens when its command is reached and not
    // when the script starts.
    startsection("changetile ground 12 11 7 changetile upper _SELFX_ 3 9 delay 1 "
                 "changetile collision 12 11 1 int done 1");
    runticks(1);
    EXPECT_EQ(cell(map.ground, 12, 11), 7) << "ground in the first tick";
    EXPECT_EQ(cell(map.upper, 12, 3), 9) << "upper at _SELFX_, the column of entity a";
    EXPECT_EQ(cell(map.collision, 12, 11), 0) << "the collision change comes after the delay";
    EXPECT_EQ(paused, 3);
    runticks(1);
    EXPECT_EQ(cell(map.collision, 12, 11), 1) << "collision after the delay, in the same step as the rest";
    EXPECT_EQ(vartext(), "done=1");
    // Array order counts in a JSON comparison, so this also checks that the changes are listed in
    // the order they were made. The column that was given as _SELFX_ must appear as the number 12.
    json changes = statejson()["map"]["changes"];
    EXPECT_EQ(changes, json::parse(R"([{"map":"S.VEK","grid":"ground","x":12,"y":11,"tile":7},
                                       {"map":"S.VEK","grid":"upper","x":12,"y":3,"tile":9},
                                       {"map":"S.VEK","grid":"collision","x":12,"y":11,"tile":1}])"))
        << "the state JSON";
    EXPECT_EQ(statejson()["map"]["filename"], "S.VEK");
}

TEST(Changetile, TheSameCellTwiceKeepsTheLastTile)
{
    startsection("changetile ground 12 11 7 changetile ground 12 11 8");
    runticks(2);
    EXPECT_EQ(cell(map.ground, 12, 11), 8);
    // A second change to a cell must overwrite the remembered one. The grid alone would not show
    // it: it holds 8 whether the list has one entry or two.
    ASSERT_EQ(map.changes.size(), 1u) << "one cell, one change";
    EXPECT_EQ(map.changes[0].tile, 8);
}

TEST(Changetile, WrongWordsChangeNothingAndTheScriptRunsOn)
{
    const struct {
        const char* words;
        const char* said;
    } cases[] = {
        {"floor 12 11 7", "\"changetile floor\": the grids are ground, upper and collision; nothing done"},
        {"Ground 12 11 7", "the grids are ground, upper and collision"},
        {"ground 128 11 7", "\"changetile ground 128 11\": the map's cells are 0 to 127 each way"},
        {"ground 12 -1 7", "\"changetile ground 12 -1\": the map's cells are 0 to 127"},
        {"upper 12 11 256", "\"changetile upper 12 11 256\": a cell holds 0 to 255"},
        {"collision 12 11 -1", "a cell holds 0 to 255"},
    };
    for (const auto& c : cases) {
        // The trailing "int after 1" shows that a refused command still takes its four words. If
        // it stopped at the wrong one, the rest would be left for the script to read as commands,
        // and "after" might not be set.
        startsection(std::string("changetile ") + c.words + " int after 1");
        // The three grids are joined into one vector, so a single comparison finds a stray write
        // in any of them, also in a grid the command did not name. The copy is taken after
        // startsection and before the first tick.
        std::vector<unsigned char> before(map.ground, map.ground + MAPCELLS);
        before.insert(before.end(), map.upper, map.upper + MAPCELLS);
        before.insert(before.end(), map.collision, map.collision + MAPCELLS);
        std::string said = stderrof(2);
        std::vector<unsigned char> after(map.ground, map.ground + MAPCELLS);
        after.insert(after.end(), map.upper, map.upper + MAPCELLS);
        after.insert(after.end(), map.collision, map.collision + MAPCELLS);
        EXPECT_NE(said.find(c.said), std::string::npos) << c.words << ": said " << said;
        EXPECT_TRUE(before == after) << c.words << ": a grid changed";
        EXPECT_TRUE(map.changes.empty()) << c.words << ": a change was remembered";
        EXPECT_EQ(vartext(), "after=1") << c.words << ": the four words are read and the script runs on";
    }
}

TEST(Changetile, AWallThatFallsLetsThePlayerThroughAndANewOneStopsHim)
{
    // Object a puts a wall at (11, 10), the cell to the right of the player at (10, 10), and
    // object b takes it away again.
    writefile("MAPS/TEST.TXT", "object a { changetile collision 11 10 1 }\n"
                               "object b { changetile collision 11 10 0 }\n=EOF=\n");
    scriptmap();
    map.entities[0].facing = 9;
    // Starts the script of entity 1 directly, with the same values of scriptme and paused that
    // talking to it would set. The ticks that follow must bring paused back to 0, or the keys held
    // next would do nothing.
    scriptme = 1;
    paused = 2;
    runticks(3);
    ASSERT_EQ(paused, 0);
    // Right is held for longer than the eight ticks of one walking step, so a missing wall would
    // be noticed. The four ticks without keys let a step under way come to its end before the
    // position is read.
    runticks(12, {KEY_RIGHT});
    runticks(4);
    EXPECT_EQ(map.entities[0].xpos, 10) << "the new wall stops the player";
    scriptme = 2;
    paused = 2;
    runticks(3);
    ASSERT_EQ(paused, 0);
    // Eight ticks are the length of one walking step, so the player goes from column 10 to 11 and
    // no further.
    runticks(8, {KEY_RIGHT});
    runticks(4);
    EXPECT_EQ(map.entities[0].xpos, 11) << "the fallen wall lets him through";
}

TEST(Changetile, AChangeStaysWhenThePlayerLeavesAndComesBack)
{
    // CT2.VEK has to be on disk before the script runs, since "changemap" loads it from there.
    othermap();
    std::vector<unsigned char> file;
    startsection("changetile ground 12 11 7 changetile collision 13 10 1 changemap CT2.VEK arrive "
                 "changetile upper 31 40 4 changemap S.VEK mark");
    // Read before the tick that changes any cell, so the comparison further down would show a
    // change written into the map file.
    file = bytesof("MAPS/S.VEK");
    // One tick is enough for the whole journey: neither "changemap" ends the script's turn, and
    // the commands after each one act on the map just loaded.
    runticks(1);
    EXPECT_STREQ(map.title, "Test") << "back on S.VEK";
    EXPECT_EQ(cell(map.ground, 12, 11), 7) << "the ground change is there after coming back";
    EXPECT_EQ(cell(map.collision, 13, 10), 1) << "so is the wall";
    EXPECT_EQ(cell(map.upper, 31, 40), 0) << "the change made on CT2.VEK stays on CT2.VEK";
    EXPECT_TRUE(bytesof("MAPS/S.VEK") == file) << "the map file is never written";
    // Loaded directly, with no script involved, so it must be the load itself that puts a map's
    // remembered changes back into its grids.
    ASSERT_EQ(map.load("CT2.VEK"), 0);
    EXPECT_EQ(cell(map.upper, 31, 40), 4) << "CT2.VEK's own change, on its next load";
    EXPECT_EQ(cell(map.ground, 12, 11), 0);
    ASSERT_EQ(map.load("S.VEK"), 0);
    EXPECT_EQ(cell(map.ground, 12, 11), 7) << "loading the map again keeps its changes";
}

class Changesave : public ::testing::Test {
protected:
    // Loading a save can replace the party, which later tests share, so SetUp keeps a copy and
    // TearDown puts it back. The remembered changes are global too and are cleared for the same
    // reason.
    std::vector<Player> party;
    void SetUp() override
    {
        party = gamevars.party;
        fs::remove_all("saves");
    }
    void TearDown() override
    {
        gamevars.party = party;
        fs::remove_all("saves");
        map.changes.clear();
    }
    // Cells changed on S.VEK and on CT2.VEK, the game back on S.VEK, saved
    // in slot 1.
    std::vector<unsigned char> changedgame()
    {
        // Leaves three remembered changes, one on S.VEK and two on CT2.VEK. The tests below count
        // on that number and on the S.VEK change being the first.
        othermap();
        startsection("changetile ground 12 11 7 changemap CT2.VEK arrive changetile upper 31 40 4 "
                     "changetile collision 30 41 1 changemap S.VEK mark");
        runticks(1);
        EXPECT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
        return bytesof("saves/slot1.sav");
    }
    // Another map, and none of the changes.
    void forget()
    {
        Mapfile m;
        strcpy(m.title, "Forget");
        m.add("player", 50, 50);
        m.write("CTF.VEK");
        // With another map loaded and the changes gone, whatever a test then finds of them can
        // only have come from the save.
        freshmap("CTF.VEK");
    }
};

TEST_F(Changesave, ASaveKeepsTheChangesOfEveryMapAndLoadsThemBack)
{
    std::vector<unsigned char> data = changedgame();
    Savecheck c;
    ASSERT_EQ(checksave(data, gamevars.items.size(), c), 0) << c.why;
    EXPECT_EQ(c.changes, 3);
    EXPECT_EQ(data.size(), savelength(c.members, c.vars, c.entities) + changeslength(3))
        << "the save's length with its changes part";
    // The changes part begins exactly where a save without one would end, so its offset equals the
    // plain save's length.
    EXPECT_EQ(c.changepart, savelength(c.members, c.vars, c.entities));
    json before = statejson()["map"];
    forget();
    ASSERT_EQ(gamevars.loadgame("saves/slot1.sav"), 0);
    json after = statejson()["map"];
    for (const char* field : {"filename", "changes", "grids"})
        EXPECT_EQ(after[field], before[field]) << field << " after loading";
    EXPECT_EQ(cell(map.ground, 12, 11), 7);
    ASSERT_EQ(map.load("CT2.VEK"), 0);
    EXPECT_EQ(cell(map.upper, 31, 40), 4) << "the other map's changes came with the save";
    EXPECT_EQ(cell(map.collision, 30, 41), 1);
}

TEST_F(Changesave, ASaveWithoutChangesIsAsItWasAndLoadingOneForgetsThem)
{
    fs::create_directories("MAPS/sub");
    Mapfile m;
    strcpy(m.title, "Findme");
    // One upper cell, column 5 of row 0, is set because the upper grid is part of what identifies
    // the map file when this save is loaded.
    m.upper[5] = 3;
    m.add("player", 10, 10);
    m.write("sub/FIND.VEK");
    freshmap("sub/FIND.VEK");
    ASSERT_EQ(gamevars.savegame("saves/slot2.sav"), 0);
    Savecheck c;
    std::vector<unsigned char> data = bytesof("saves/slot2.sav");
    ASSERT_EQ(checksave(data, gamevars.items.size(), c), 0) << c.why;
    EXPECT_EQ(data.size(), savelength(c.members, c.vars, c.entities)) << "no changes part";
    // An offset of 0 stands for "no changes part"; a real part can't begin there, as the rest of
    // the save comes before it.
    EXPECT_EQ(c.changepart, 0u);

    // Puts three changes in memory first, so the empty list after loading slot 2 shows that
    // loading cleared them.
    changedgame();
    ASSERT_EQ(gamevars.loadgame("saves/slot2.sav"), 0);
    EXPECT_TRUE(map.changes.empty()) << "a save from before the changes brings the old cells back";
    EXPECT_STREQ(map.filename, "sub/FIND.VEK") << "the map file, found by its title, names and upper grid";
    // Remembering needs the map's file name, so this works only because loading found sub/FIND.VEK
    // again.
    map.changetile(GRIDGROUND, 3, 3, 5);
    ASSERT_EQ(map.load("sub/FIND.VEK"), 0);
    EXPECT_EQ(cell(map.ground, 3, 3), 5) << "a change made after loading such a save lasts";

    // Two files that could be the save's map: which one is not known.
    fs::copy_file("MAPS/sub/FIND.VEK", "MAPS/sub/FIND2.VEK", fs::copy_options::overwrite_existing);
    ASSERT_EQ(gamevars.loadgame("saves/slot2.sav"), 0);
    EXPECT_STREQ(map.filename, "") << "two maps with the same title, names and upper grid";
    map.changetile(GRIDGROUND, 4, 4, 6);
    EXPECT_TRUE(map.changes.empty()) << "a change on a map whose file is not known is not remembered";
    ASSERT_EQ(gamevars.savegame("saves/slot3.sav"), 0);
    ASSERT_EQ(gamevars.loadgame("saves/slot3.sav"), 0) << "a save made on such a map loads";
    // The save holds the grids themselves, so the changed cell survives without being in the list
    // of changes.
    EXPECT_EQ(cell(map.ground, 4, 4), 6) << "the cell as it was saved with the map";
    fs::remove_all("MAPS/sub");
}

TEST_F(Changesave, DamagedChangesPartsAreRefusedAndNothingChanges)
{
    const std::vector<unsigned char> good = changedgame();
    Savecheck g;
    ASSERT_EQ(checksave(good, gamevars.items.size(), g), 0) << g.why;
    // The part's layout: an 8-byte mark, a 32-byte map name at 8, a 4-byte count at 40 and the
    // changes from 44, each 36 bytes long. With three changes it is 44 + 3 * 36 = 152 bytes.
    const size_t part = g.changepart, name = part + 8, count = part + 40, first = part + 44, len = good.size();
    using Mutation = std::function<void(std::vector<unsigned char>&)>;
    auto put32 = [](size_t at, int32_t v) -> Mutation { return [=](auto& f) { memcpy(&f[at], &v, 4); }; };
    // The whole 32-byte field is zeroed first, so nothing of the old name is left behind the new
    // one. The text must be shorter than 32 bytes to keep its closing NUL.
    auto text = [](size_t at, const char* t) -> Mutation {
        return [=](auto& f) {
            memset(&f[at], 0, 32);
            memcpy(&f[at], t, strlen(t));
        };
    };
    auto byte = [](size_t at, int v) -> Mutation { return [=](auto& f) { f[at] = v; }; };
    // Each row damages one thing and gives the byte where the fault must be reported. A column or
    // row off the map is reported at the column's byte, 33 into the change, as the two are checked
    // as a pair. A count of 2 is only noticed where the third change begins, at first + 2 * 36.
    const struct {
        const char* name;
        Mutation damage;
        size_t at;
        const char* why;
    } cases[] = {
        {"another mark", byte(part + 3, 'x'), part, "where a save ends or its changed cells begin with \"VEKCELLS\""},
        {"the mark alone", [=](auto& f) { f.resize(part + 8); }, part, "(8 bytes more)"},
        {"the map's name without its NUL", [=](auto& f) { memset(&f[name], 'A', 32); }, name, "does not end"},
        {"the map's name leaving MAPS/", text(name, "../S.VEK"), name, "\"..\" part"},
        {"a negative count", put32(count, -1), count, "count of changed cells is -1"},
        {"a count too large", put32(count, 4), count, "at most 3"},
        {"a count too small", put32(count, 2), first + 2 * 36, "past the last changed cell"},
        {"a byte more", [](auto& f) { f.push_back(0); }, len, "(1 bytes more)"},
        {"a change on no map", text(first, ""), first, "empty"},
        {"a change by an absolute name", text(first + 36, "/etc/passwd"), first + 36, "absolute"},
        {"a fourth grid", byte(first + 32, 3), first + 32, "grid 3"},
        {"a column past the map", byte(first + 33, 128), first + 33, "(128, 11)"},
        {"a row past the map", byte(first + 34, 200), first + 33, "(12, 200)"},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> bad = good;
        c.damage(bad);
        Savecheck k;
        EXPECT_EQ(checksave(bad, gamevars.items.size(), k), 1) << c.name << ": taken for a whole save";
        EXPECT_EQ(k.at, c.at) << c.name << ": fault at byte " << k.at << " (" << k.why << ")";
        EXPECT_NE(std::string(k.why).find(c.why), std::string::npos)
            << c.name << ": the reason \"" << k.why << "\" does not say \"" << c.why << "\"";
        // Loads onto a different map than the one saved, so a refused save that was partly applied
        // would show in the state compared below.
        forget();
        std::string state = statejson().dump();
        FILE* f = fopen("saves/slot3.sav", "wb");
        fwrite(bad.data(), 1, bad.size(), f);
        fclose(f);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gamevars.loadgame("saves/slot3.sav"), 1) << c.name << ": loaded";
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(statejson().dump(), state) << c.name << ": the game changed";
    }
}

} // namespace
