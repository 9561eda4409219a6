// Map loading: the player's fix-ups, what a load resets and keeps, the
// transition it starts, and every kind of bad map file refused with the
// current map left as it was.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace {

// The last argument is the facing, 9 for the hero and 6 for the npc. Some tests change the npc's
// column, 12 here, to tell one map from another.
Mapfile plain()
{
    Mapfile m;
    m.add("hero", 10, 10, 77, 0, 1, 1, 1, 9);
    m.add("npc", 12, 10, 3, 1, 0, 1, 1, 6);
    return m;
}

TEST(MapLoad, ThePlayerTakesTheLeadMembersSpriteAndNeverWanders)
{
    plain().write("T.VEK");
    freshmap("T.VEK");
    const Mapent& p = map.entities[0];
    EXPECT_EQ(p.sprite, gamevars.party[0].sprite);
    EXPECT_EQ(p.wander, 0);
    EXPECT_EQ(p.solid, 1);
    EXPECT_EQ(p.cantrigger, 1);
    EXPECT_EQ(p.touch, 1) << "touch is used as read";
    EXPECT_STREQ(p.name, "hero");
    EXPECT_EQ(map.entities[1].facing, 6);
    EXPECT_EQ(map.entities[1].cantrigger, 0);
    EXPECT_EQ(map.draworder, (std::vector<int>{0, 1}));
}

TEST(MapLoad, ThePlayerKeepsItsFacingFromTheMapBefore)
{
    plain().write("T.VEK");
    freshmap("T.VEK");
    // The facing is changed in the loaded map, not in the file, so 3 survives only if the load
    // carries it over.
    map.entities[0].facing = 3;
    freshmap("T.VEK");
    EXPECT_EQ(map.entities[0].facing, 3) << "not the file's 9";
}

TEST(MapLoad, EveryEntityStartsStandingAtSpeedTwoAndTheGridsAsInTheFile)
{
    Mapfile m = plain();
    // Cells are stored row by row: this is column 10 of row 11, right below the hero, and walking
    // there turns 248 into 249.
    m.ground[11 * MAPW + 10] = 248;
    m.write("T.VEK");
    freshmap("T.VEK");
    map.entities[1].speed = 7;
    // At speed 2, eight updates cover the 16 pixels of one cell. The step to the right is begun
    // but not advanced, so the second load meets an unfinished move and a reserved cell at (11,
    // 11).
    map.entities[0].movedown(1);
    for (int i = 0; i < 8; i++)
        map.update();
    map.entities[0].moveright(1);
    ASSERT_EQ(map.ground[11 * MAPW + 10], 249);
    freshmap("T.VEK");
    EXPECT_EQ(map.ground[11 * MAPW + 10], 248) << "loading again removes the trail mark";
    EXPECT_EQ(map.collision[11 * MAPW + 11], 0) << "and the reservation";
    for (const Mapent& e : map.entities) {
        EXPECT_EQ(e.speed, 2) << e.name;
        EXPECT_EQ(e.step, 0) << e.name;
        EXPECT_EQ(e.xoff, 0) << e.name;
    }
}

TEST(MapLoad, OnlyTheExactWorldMapSheetNameTiltsTheView)
{
    std::ifstream in("GFX/TESTTILES.PCX", std::ios::binary);
    // The test tiles under another name, so the tilt can come from the name alone. Both spellings
    // have to load, yet only the one in capitals sets worldmap.
    writefile("GFX/worldmap.pcx", std::string(std::istreambuf_iterator<char>(in), {}));
    const struct {
        const char* sheet;
        int worldmap;
    } cases[] = {{"WORLDMAP.PCX", 1}, {"worldmap.pcx", 0}, {"TESTTILES.PCX", 0}};
    for (auto c : cases) {
        Mapfile m = plain();
        snprintf(m.tilename, 16, "%s", c.sheet);
        m.write("T.VEK");
        ASSERT_EQ(map.load("T.VEK"), 0) << c.sheet;
        EXPECT_EQ(map.worldmap, c.worldmap) << c.sheet;
    }
}

TEST(MapLoad, ALaterLoadFreezesTheLastPictureForTheWipe)
{
    plain().write("T.VEK");
    freshmap("T.VEK");
    runticks(1);
    vektick();
    int before = getpixel(gfx.buffer, 100, 100);
    ASSERT_EQ(map.load("T.VEK"), 0);
    EXPECT_EQ(transition, 32);
    EXPECT_EQ(getpixel(gfx.pic, 100, 100), before);
    // Each merge wipes ten more columns: after wipe 3 column 30 is clear and 31 is not. Wipe 32
    // would reach 320, one past the last column, hence the limit at 319 and the guard on the next
    // column.
    for (int k = 1; k <= 32; k++) {
        gfx.mergelayers();
        EXPECT_EQ(transition, 32 - k);
        EXPECT_EQ(getpixel(gfx.pic, std::min(10 * k, 319), 120), makecol(255, 0, 255)) << "after wipe " << k;
        if (10 * k + 1 < 320) {
            EXPECT_NE(getpixel(gfx.pic, 10 * k + 1, 120), makecol(255, 0, 255)) << "after wipe " << k;
        }
    }
    gfx.mergelayers();
    EXPECT_EQ(transition, 0) << "the wipe stops at zero";
}

// A bad file is refused and the map stays exactly as it was.
TEST(MapLoad, BadFilesAreRefusedAndTheMapKept)
{
    std::vector<unsigned char> good = plain().bytes();
    // The count is the header's last four bytes. Each call alters its own copy, so good stays
    // whole for the other cases.
    auto withcount = [&](int32_t n) {
        std::vector<unsigned char> b = good;
        memcpy(&b[MAPHEADER - 4], &n, 4);
        return b;
    };
    // The good file holds two records, so a count of 3 asks for one more than is there; 0x7fffffff
    // times the record size would overflow a 32-bit int.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than its header", std::vector<unsigned char>(good.begin(), good.begin() + MAPHEADER - 1)},
        {"no entities", withcount(0)},
        {"a negative count", withcount(-5)},
        {"more entities counted than held", withcount(3)},
        {"an absurd count", withcount(0x7fffffff)},
        {"a record cut short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
    };
    Mapfile keep = plain();
    // The bad files are built from plain(), where this is 12, so 33 shows that the kept map is
    // still in place.
    keep.entities[1].xpos = 33;
    keep.write("KEEP.VEK");
    for (const auto& c : cases) {
        freshmap("KEEP.VEK");
        writefile("MAPS/BAD.VEK", std::string(c.bytes.begin(), c.bytes.end()));
        EXPECT_EQ(map.load("BAD.VEK"), 1) << c.what;
        ASSERT_EQ(map.entities.size(), 2u) << c.what;
        EXPECT_EQ(map.entities[1].xpos, 33) << c.what;
    }
    EXPECT_EQ(map.load("MISSING.VEK"), 1);
    EXPECT_EQ(map.entities[1].xpos, 33);
}

TEST(MapLoad, NamesMustBeBareFileNames)
{
    plain().write("T.VEK");
    freshmap("T.VEK");
    // The names cover a slash, a backslash, a colon, a leading dot, no characters at all, and a
    // name of 36 characters.
    const char* names[] = {"../T.VEK", "MAPS/T.VEK", "C:T.VEK", ".T.VEK", "a\\b", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"};
    for (const char* n : names)
        EXPECT_EQ(map.load(n), 1) << n;
}

TEST(MapLoad, NameFieldsWithoutTheirNulAreCutWithinTheField)
{
    Mapfile m = plain();
    // All 16 bytes are filled, leaving no terminator; the load gives up the last byte for it, so
    // 15 characters remain.
    memset(m.entities[1].name, 'x', 16);
    memset(m.scriptname, 's', 16);
    m.write("T.VEK");
    freshmap("T.VEK");
    EXPECT_EQ(strlen(map.entities[1].name), 15u);
    EXPECT_EQ(strlen(map.scriptname), 15u);
}

TEST(MapLoad, AMissingPictureRefusesTheMap)
{
    Mapfile keep = plain();
    keep.write("KEEP.VEK");
    freshmap("KEEP.VEK");
    const char* sheets[][2] = {{"NOSUCH.PCX", "TESTBG.PCX"}, {"TESTTILES.PCX", "NOSUCH.PCX"},
                               {"TESTTILES.TGA", "TESTBG.PCX"}};
    // KEEP.VEK is loaded once, so each refused load must leave it for the next row. A column of 50
    // would show that the entities were taken although a picture could not be loaded.
    for (auto s : sheets) {
        Mapfile m = plain();
        m.entities[1].xpos = 50;
        snprintf(m.tilename, 16, "%s", s[0]);
        snprintf(m.backname, 16, "%s", s[1]);
        m.write("PIC.VEK");
        EXPECT_EQ(map.load("PIC.VEK"), 1) << s[0] << " " << s[1];
        EXPECT_EQ(map.entities[1].xpos, 12) << s[0] << " " << s[1];
    }
}

TEST(MapLoad, TheSpriteSheetIsReadOnceAtStartUpNotAtEveryMap)
{
    plain().write("T.VEK");
    BITMAP* sheet = gfx.sprites.pic;
    ASSERT_EQ(rename("gfx/sprites.pcx", "gfx/away.pcx"), 0);
    int loaded = map.load("T.VEK");
    // Put back before anything is checked, so a failed check cannot leave the other tests without
    // the sheet.
    ASSERT_EQ(rename("gfx/away.pcx", "gfx/sprites.pcx"), 0);
    EXPECT_EQ(loaded, 0) << "a map loads without reading the sprite sheet";
    EXPECT_EQ(gfx.sprites.pic, sheet) << "the sheet read at start-up stays";
}

} // namespace
