// Script commands that act on the world: map changes onto marker entities,
// the followed entity, switching entities on and off, speeds, items,
// pictures and weather, and what they do with names and numbers that are
// not there.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// T2.VEK: the map that changemap goes to; its marker "arrive" at (30, 40).
void secondmap()
{
    Mapfile m;
    // The title tells the tests which map is loaded; the first map's is "Test".
    strcpy(m.title, "Second");
    strcpy(m.scriptname, "T2.TXT");
    m.add("player", 5, 5);
    m.add("arrive", 30, 40, 0, 0);
    m.write("T2.VEK");
    // This section must not run: the script of the old map goes on after the change. If it did,
    // "wrongfile" would show up in the exact comparisons of the variables.
    writefile("MAPS/T2.TXT", "object arrive { int wrongfile 1 }\n=EOF=\n");
}

// Tells whether the picture is empty, that is, holds the mask colour (255, 0, 255) in every pixel;
// it stops at the first one that differs.
int allmask(BITMAP* b)
{
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if (getpixel(b, x, y) != makecol(255, 0, 255))
                return 0;
    return 1;
}

// Runs the ticks and returns what they wrote to standard error, which also keeps expected messages
// out of the test's own output.
std::string errors(int ticks)
{
    testing::internal::CaptureStderr();
    runticks(ticks);
    return testing::internal::GetCapturedStderr();
}

TEST(ScriptWorld, ChangemapPutsThePlayerOnTheMarkerAndRunsOn)
{
    secondmap();
    startsection("changemap T2.VEK arrive int after _SELF_ int at _PLAYERX_");
    // Set by hand to a value that tells the old player's facing from one read out of the new map.
    map.entities[0].facing = 9;
    runticks(1);
    EXPECT_STREQ(map.title, "Second");
    EXPECT_EQ(map.entities[0].xpos, 30);
    EXPECT_EQ(map.entities[0].ypos, 40);
    EXPECT_EQ(map.entities[0].facing, 9) << "the player keeps its facing";
    // The script was started by "a", index 1. On the new map that index belongs to "arrive", yet
    // "_SELF_" still gives 1, while "_PLAYERX_" already reads the new column, 30.
    EXPECT_EQ(vartext(), "after=1 at=30") << "the old file runs on; _SELF_ keeps its number";
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(transition, 32) << "the old frame is wiped away";
}

TEST(ScriptWorld, APictureIsGoneAfterAMapChange)
{
    secondmap();
    BITMAP* p = create_bitmap(320, 240);
    clear_to_color(p, makecol(0, 200, 0));
    save_pcx((testdir() + "/GFX/TESTPIC.PCX").c_str(), p, nullptr);
    destroy_bitmap(p);
    // The delay splits the script over two ticks, so the picture can be checked after the first
    // and the wipe after the second.
    startsection("loadpic TESTPIC.PCX delay 1 changemap T2.VEK arrive");
    runticks(1);
    EXPECT_EQ(getpixel(gfx.pic, 160, 120), makecol(0, 200, 0)) << "loadpic";
    runticks(1);
    EXPECT_EQ(transition, 32);
    // The wipe counts down from 32, one a tick: 31 ticks leave it unfinished with the picture
    // still there, and the next one brings it to 0 and clears the picture.
    runticks(31);
    EXPECT_FALSE(allmask(gfx.pic)) << "still wiping after 31 ticks";
    runticks(1);
    EXPECT_TRUE(allmask(gfx.pic)) << "wiped after 32 ticks";
    EXPECT_EQ(transition, 0);
}

TEST(ScriptWorld, ChangemapThatCannotLoadDoesNothing)
{
    const struct {
        const char* name;
        const char* body;
        const char* message;
    } cases[] = {
        {"a missing map", "changemap NOSUCH.VEK arrive int after 1", "MAPS/NOSUCH.VEK: cannot open map file"},
        {"a path", "changemap ../MAPS/T2.VEK arrive int after 1", "refused"},
    };
    secondmap();
    for (const auto& c : cases) {
        // Loads the first map again, so each case begins with the title "Test" and the player in
        // column 10.
        startsection(c.body);
        std::string err = errors(1);
        EXPECT_STREQ(map.title, "Test") << c.name;
        EXPECT_EQ(map.entities[0].xpos, 10) << c.name;
        // Had the refused command left "arrive" unread, the reader would be one word behind when
        // it came to "int".
        EXPECT_EQ(vartext(), "after=1") << c.name << ": the entity word is still consumed";
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
}

// A map whose file is whole but whose pictures cannot load is refused as a
// whole: no wipe starts and the script's picture stays.
TEST(ScriptWorld, ChangemapOntoAMapWhosePicturesCannotLoadChangesNothing)
{
    BITMAP* p = create_bitmap(320, 240);
    clear_to_color(p, makecol(0, 200, 0));
    save_pcx((testdir() + "/GFX/TESTPIC.PCX").c_str(), p, nullptr);
    destroy_bitmap(p);
    writefile("GFX/JUNK.PCX", "no picture");
    const struct {
        const char* name;
        const char* tiles;
        const char* back;
        const char* message;
    } cases[] = {
        {"a missing tile sheet", "NOSUCH.PCX", "TESTBG.PCX", "GFX/NOSUCH.PCX: cannot open picture"},
        {"a missing background", "TESTTILES.PCX", "NOSUCH.PCX", "GFX/NOSUCH.PCX: cannot open picture"},
        {"a damaged tile sheet", "JUNK.PCX", "TESTBG.PCX", "GFX/JUNK.PCX: "},
    };
    for (const auto& c : cases) {
        // The map file itself is sound; only the names of its pictures lead nowhere or to a
        // damaged file.
        Mapfile m;
        strcpy(m.title, "Unseen");
        snprintf(m.tilename, 16, "%s", c.tiles);
        snprintf(m.backname, 16, "%s", c.back);
        m.add("player", 5, 5);
        m.add("arrive", 30, 40, 0, 0);
        m.write("T3.VEK");
        startsection("loadpic TESTPIC.PCX changemap T3.VEK arrive int after 1");
        // Clears a wipe that may be left from before, so that the check below sees only one begun
        // by this script.
        transition = 0;
        std::string err = errors(1);
        EXPECT_STREQ(map.title, "Test") << c.name;
        EXPECT_EQ(transition, 0) << c.name << ": no wipe";
        EXPECT_EQ(getpixel(gfx.pic, 160, 120), makecol(0, 200, 0)) << c.name << ": the picture stays";
        EXPECT_EQ(vartext(), "after=1") << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
    }
    // The picture outlives the test, so the mask colour is put back for those that follow.
    clear_to_color(gfx.pic, makecol(255, 0, 255));
}

// The test map has entities 0 to 3, so 4 is the first number past the end. Each command must name
// the bad number in its message, change no entity and let the script run on.
TEST(ScriptWorld, EntityNumbersOutsideTheMapDoNothing)
{
    const struct {
        const char* name;
        const char* body;
        int entity;
    } cases[] = {
        {"move", "move 99 left stop", 99},
        {"move a negative one", "move -1 up stop", -1},
        {"track", "track 4", 4},
        {"turnoff", "turnoff 77", 77},
        {"turnon", "turnon -2", -2},
        {"changespeed", "changespeed 50 3", 50},
    };
    for (const auto& c : cases) {
        startsection(std::string(c.body) + " int after 1");
        // A copy, since the ticks work on the map's own entities.
        std::vector<Mapent> before = map.entities;
        std::string err = errors(2);
        EXPECT_EQ(vartext(), "after=1") << c.name;
        EXPECT_EQ(map.track, 0) << c.name;
        for (size_t i = 0; i < before.size(); i++) {
            EXPECT_EQ(map.entities[i].active, before[i].active) << c.name << ", entity " << i;
            EXPECT_EQ(map.entities[i].speed, before[i].speed) << c.name << ", entity " << i;
            EXPECT_EQ(map.entities[i].step, 0) << c.name << ", entity " << i;
        }
        std::string want = "names entity " + std::to_string(c.entity);
        EXPECT_NE(err.find(want), std::string::npos) << c.name << ": " << err;
    }
}

TEST(ScriptWorld, ChangemapOntoAnEntityTheNewMapLacks)
{
    secondmap();
    // Started as entity 3, "mark". The second map has only 0 and 1, so both the target 9 and the
    // running entity itself are missing there, and each gets its own message.
    startscript("object mark { changemap T2.VEK 9 int self _SELFX_ }\n=EOF=\n", 3);
    std::string err = errors(1);
    EXPECT_STREQ(map.title, "Second") << "the map changes";
    EXPECT_EQ(map.entities[0].xpos, 5) << "the player stays on the new map's start cell";
    EXPECT_EQ(vartext(), "self=0") << "_SELFX_ of an entity the new map lacks";
    EXPECT_NE(err.find("names entity 9"), std::string::npos) << err;
    EXPECT_NE(err.find("names entity 3"), std::string::npos) << "_SELFX_: " << err;
}

TEST(ScriptWorld, TrackFollowsAnotherEntityUntilTheScriptEnds)
{
    startsection("track b delay 2");
    runticks(1);
    EXPECT_EQ(map.track, 2);
    runticks(1);
    // The view begins 9 columns to the left of the entity it follows: b stands in column 14, which
    // gives 5.
    EXPECT_EQ(map.camx, 14 - 9) << "the view follows b";
    runticks(1);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(map.track, 0) << "the end of the script gives the view back to the player";
}

TEST(ScriptWorld, TurningEntitiesOffAndOn)
{
    // The script belongs to "a", so its first command switches off the very entity that runs it;
    // "b" goes off and on again within the same tick.
    startsection("turnoff a int x 1 turnoff b turnon b");
    runticks(1);
    EXPECT_EQ(map.entities[1].active, 0);
    EXPECT_EQ(map.entities[2].active, 1);
    EXPECT_EQ(vartext(), "x=1") << "turning off the running entity does not stop its script";
}

TEST(ScriptWorld, ChangespeedSetsPixelsPerTickAndNeverStops)
{
    const struct {
        const char* name;
        const char* body;
        int speed;
        int message;
    } cases[] = {
        {"4", "changespeed a 4", 4, 0},
        {"a number word", "int v 3 changespeed a v", 3, 0},
        {"zero is raised to 1", "changespeed a 0", 1, 1},
        {"a negative one too", "changespeed a -6", 1, 1},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        std::string err = errors(1);
        EXPECT_EQ(map.entities[1].speed, c.speed) << c.name;
        // Compares two truths, so the warning must appear for 0 and -6 and must be absent for
        // speeds that are accepted.
        EXPECT_EQ(err.find("at least 1") != std::string::npos, c.message != 0) << c.name << ": " << err;
    }
    startsection("changespeed a 0 move a left stop int after 1");
    // The first tick raises the speed to 1 and starts the move; its warning is caught here and
    // dropped, as the table has already checked it.
    errors(1);
    runticks(16);
    EXPECT_EQ(vartext(), "after=1") << "a move at the least speed ends after 16 ticks";
}

// The script ends within the first tick. In the second the player walks under the controls again,
// and they set the speed back to 2.
TEST(ScriptWorld, ThePlayersSpeedLastsUntilTheControlsSetIt)
{
    startsection("changespeed player 4");
    runticks(1);
    EXPECT_EQ(map.entities[0].speed, 4);
    runticks(1);
    EXPECT_EQ(map.entities[0].speed, 2) << "the next walking tick";
}

TEST(ScriptWorld, ItemsAreGivenAndTakenByName)
{
    ASSERT_GE(gamevars.items.size(), 3u) << "the demo's item table";
    std::string one = gamevars.items[1].name, two = gamevars.items[2].name;
    // The bars keep names with spaces in one piece. The first item takes slot 0, the second slot
    // 1, the repeated one raises the count in slot 0 to 2, and the last command empties slot 1.
    startsection("giveitem |" + one + "| giveitem |" + two + "| giveitem |" + one + "| takeitem |" + two + "|");
    runticks(1);
    EXPECT_EQ(gamevars.inventory[0], 1);
    EXPECT_EQ(gamevars.invcount[0], 1) << "two of " << one;
    EXPECT_EQ(gamevars.inventory[1], 0) << two << " taken again";
    // Starting a script empties the inventory, so any slot that is not 0 afterwards was filled by
    // these commands.
    startsection("giveitem Nonesuch takeitem Nonesuch giveitem |-|");
    std::string err = errors(1);
    for (int i = 0; i < INVSLOTS; i++)
        EXPECT_EQ(gamevars.inventory[i], 0) << "slot " << i;
    EXPECT_NE(err.find("no item \"Nonesuch\""), std::string::npos) << err;
    // An item's name reaches the terminal with its control characters escaped.
    startsection("giveitem |Bad\x1b]0;x\x07\x1b[2J|");
    err = errors(1);
    // The doubled backslashes look for the escapes as visible text, a backslash followed by "x1b";
    // the check after it makes sure that the raw bytes are nowhere in the output.
    EXPECT_NE(err.find("no item \"Bad\\x1b]0;x\\x07\\x1b[2J\""), std::string::npos) << err;
    EXPECT_EQ(err.find_first_of("\x1b\x07"), std::string::npos) << "raw control codes: " << err;
}

TEST(ScriptWorld, PicturesAndWeather)
{
    // At 100 by 50 the picture covers the point (50, 25) but not (200, 200), so one pixel shows
    // the picture and the other what lies around it.
    BITMAP* p = create_bitmap(100, 50);
    clear_to_color(p, makecol(0, 0, 200));
    save_pcx((testdir() + "/GFX/SMALL.PCX").c_str(), p, nullptr);
    destroy_bitmap(p);
    writefile("GFX/BROKEN.PCX", "not a picture at all, only words");
    const struct {
        const char* name;
        const char* body;
        int inside, outside; // colours of pic at (50, 25) and (200, 200)
        const char* message;
    } cases[] = {
        {"a smaller picture lies in the top-left corner", "loadpic SMALL.PCX", makecol(0, 0, 200),
         makecol(255, 0, 255), nullptr},
        {"clearpic", "loadpic SMALL.PCX clearpic", makecol(255, 0, 255), makecol(255, 0, 255), nullptr},
        {"a missing picture keeps the old one", "loadpic SMALL.PCX loadpic NOSUCH.PCX", makecol(0, 0, 200),
         makecol(255, 0, 255), "GFX/NOSUCH.PCX: cannot open"},
        {"a damaged picture keeps the old one", "loadpic SMALL.PCX loadpic BROKEN.PCX", makecol(0, 0, 200),
         makecol(255, 0, 255), "GFX/BROKEN.PCX"},
        {"a path is refused", "loadpic SMALL.PCX loadpic ../GFX/SMALL.PCX", makecol(0, 0, 200),
         makecol(255, 0, 255), "refused"},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        std::string err = errors(1);
        EXPECT_EQ(getpixel(gfx.pic, 50, 25), c.inside) << c.name;
        EXPECT_EQ(getpixel(gfx.pic, 200, 200), c.outside) << c.name;
        // The small picture is drawn into the full-sized one and does not take its place, so the
        // width stays 320.
        EXPECT_EQ(gfx.pic->w, 320) << c.name;
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        }
    }
    startsection("startfx 3");
    // The first tick runs the script to its end, the second shows that the effect goes on without
    // it.
    runticks(2);
    EXPECT_EQ(particlefx, 3) << "the weather stays after the script";
    // Checks that 0 ends the effect, and leaves none running for later tests.
    startsection("startfx 0");
    runticks(1);
    EXPECT_EQ(particlefx, 0);
}

// A refused song must not stop the script: the command after it still runs.
TEST(ScriptWorld, SongNamesWithAPathAreRefused)
{
    startsection("changemusic ../MUSIC/TOWN.XM int after 1");
    std::string err = errors(1);
    EXPECT_NE(err.find("song \"../MUSIC/TOWN.XM\" refused"), std::string::npos) << err;
    EXPECT_EQ(vartext(), "after=1");
}

} // namespace
