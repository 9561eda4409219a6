// Tests of the map converter: Tiled maps in every encoding to the game's map
// file, the refusals of bad maps, the map file layout, and the way back
// (TMX -> VEK -> TMX -> VEK gives the same bytes), also for the demo maps.
#include "tmx2vek/tmxmap.h"
#include "gfx/Gfx.h"
#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Ends in a slash, so a fixture's name is simply appended.
const std::string fixtures = std::string(VEK_FIXTURES) + "/tmx/";

// Reads in binary, so line ends and tile data arrive unchanged. A file that cannot be opened gives
// an empty string, not an error; a caller that edits the text notices when its search finds
// nothing.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string& path, const std::string& text)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a converter or a child process opens it. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder holding copies of the fixture tilesets, removed afterwards.
class Scratch : public ::testing::Test {
protected:
    // The folder's name holds the process id and the test's name, so test processes running side
    // by side do not share files. SetUp() removes a leftover of the same name before it makes the
    // folder.
    fs::path dir;
    // One map object serves a whole test, also where the test loops over many cases. A reading
    // must therefore replace all that the reading before it left: entities, warnings and the
    // reason of a refusal.
    std::unique_ptr<Vekmap> m{new Vekmap};
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("tmx2vek_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The test maps are written into this folder and name their tilesets by relative paths
        // such as tiles.tsx, so the tilesets have to lie beside them.
        for (const char* f : {"tiles.tsx", "collision.tsx"})
            fs::copy_file(fixtures + f, dir / f);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) { return (dir / name).string(); }
};

// Gives the bytes of the map file made from a Tiled map, or an empty vector with the reason in
// why. The two cannot be confused, as a map file has a header of 49220 bytes even before its first
// entity. On success why keeps its old text.
std::vector<unsigned char> converted(const std::string& path, std::string& why)
{
    std::unique_ptr<Vekmap> m(new Vekmap);
    if (m->readtmx(path.c_str())) {
        why = m->why;
        return {};
    }
    return m->bytes();
}

} // namespace

TEST(Tmx2vek, EveryEncodingAndTilesetKindGivesTheSameBytes)
{
    std::string why;
    std::vector<unsigned char> reference = converted(fixtures + "csv.tmx", why);
    ASSERT_FALSE(reference.empty()) << "csv.tmx: " << why;
    // The fixtures hold the same map and differ in how the tile data is stored or, for
    // internal.tmx, where the tileset stands. One reference is enough: two files equal to csv.tmx
    // are equal to each other.
    for (const char* name : {"xml.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx", "internal.tmx"}) {
        std::vector<unsigned char> got = converted(fixtures + name, why);
        ASSERT_FALSE(got.empty()) << name << ": " << why;
        // The size is compared on its own first, as a wrong number of entities shows in it: each
        // one more or less makes a difference of 25 bytes.
        EXPECT_EQ(got.size(), reference.size()) << name;
        EXPECT_TRUE(got == reference) << name << " differs from csv.tmx";
    }
}

// A cell's value is its gid less the firstgid of its tileset, with the flip bits taken off. The
// collision tileset starts at 257, so gid 258 becomes 1. Row 0 of the ground doubles as the
// animation table: byte t is 255 when tile t is animated, which is why a painted cell there can be
// overwritten.
TEST(Tmx2vek, CellsAreLocalIdsWithFlipsMaskedAndTheAnimationTableSet)
{
    Vekmap m;
    ASSERT_EQ(m.readtmx((fixtures + "csv.tmx").c_str()), 0) << m.why;
    struct Cell {
        const char* what;
        const unsigned char* grid;
        int x, y, want;
    };
    // The fixture is 5x4 cells, so the rows that say "beyond the map" look at cells the Tiled map
    // does not have. They must be 0 except where the animation table reaches past the map, as it
    // does for tile 8.
    const Cell cells[] = {
        {"ground plain tile", m.ground, 1, 1, 4},
        {"ground next tile", m.ground, 2, 1, 5},
        {"ground flipped horizontally", m.ground, 1, 2, 8},
        {"ground with every flip bit", m.ground, 2, 2, 8},
        {"ground empty gid", m.ground, 0, 3, 0},
        {"ground beyond the map", m.ground, 5, 1, 0},
        {"animated tile 3 in row 0 (painted cell overwritten)", m.ground, 3, 0, 255},
        {"animated tile 8 in row 0 beyond the map", m.ground, 8, 0, 255},
        {"tile 20 has animated = false", m.ground, 20, 0, 0},
        {"row 0 unpainted column", m.ground, 2, 0, 1},
        {"upper tile 255", m.upper, 4, 0, 255},
        {"upper flipped vertically", m.upper, 1, 1, 20},
        {"collision from its own tileset", m.collision, 0, 0, 1},
        {"collision free", m.collision, 1, 1, 0},
        {"collision beyond the map", m.collision, 6, 0, 0},
    };
    // The grids are always 128 cells wide, however small the map: cell (1, 2) is at index 2 * 128
    // + 1 = 257.
    for (const Cell& c : cells)
        EXPECT_EQ(c.grid[c.y * MAPW + c.x], c.want) << c.what << " at (" << c.x << ", " << c.y << ")";
    EXPECT_STREQ(m.title, "Test map");
    EXPECT_STREQ(m.scriptname, "TEST.TXT");
    EXPECT_STREQ(m.tilename, "TEST.PCX");
    EXPECT_STREQ(m.backname, "TESTBG.PCX");
}

// Pixels become cells by dividing by 16. The player at pixel (16, 32) stands on (1, 2). The guard
// is a tile object at (48, 32), whose y is the bottom edge, so it stands one row higher, on (3,
// 1).
TEST(Tmx2vek, EntitiesInObjectOrderWithTheirProperties)
{
    Vekmap m;
    ASSERT_EQ(m.readtmx((fixtures + "csv.tmx").c_str()), 0) << m.why;
    // Has to stop the test when it fails, since the loop below reads three entities by index.
    ASSERT_EQ(m.entities.size(), 3u);
    struct Want {
        const char* name;
        int sprite, x, y, wander, touch, active, solid, facing;
    };
    const Want want[] = {
        {"player", 0, 1, 2, 0, 0, 1, 1, 0}, // a point object with the defaults, first: the player
        {"guard", 6, 3, 1, 1, 0, 1, 2, 3},  // a tile object: y is its bottom edge
        {"gate", 0, 4, 3, 0, 1, 0, 0, 9},   // a rectangle: its top-left
    };
    for (int i = 0; i < 3; i++) {
        const Maprecord& r = m.entities[i];
        const Want& w = want[i];
        EXPECT_STREQ(r.name, w.name) << "entity " << i;
        // The fields are gathered in the order of their names in fields[], so one loop can compare
        // them and still say which one is wrong. The three arrays must be kept in step.
        int got[] = {r.sprite, r.xpos, r.ypos, r.wander, r.touch, r.active, r.solid, r.facing};
        int exp[] = {w.sprite, w.x, w.y, w.wander, w.touch, w.active, w.solid, w.facing};
        const char* fields[] = {"sprite", "xpos", "ypos", "wander", "touch", "active", "solid", "facing"};
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(got[f], exp[f]) << w.name << "." << fields[f];
    }
}

// Checks the file byte by byte: four names of 16 bytes, three grids of 16384 cells from offset 64,
// a count of 4 bytes at 49216, then 25 bytes for each entity from 49220. A change of this layout
// would make existing map files unreadable.
TEST(Tmx2vek, MapFileLayoutIsLittleEndianInFileOrder)
{
    Vekmap m;
    strcpy(m.title, "T");
    strcpy(m.scriptname, "S.TXT");
    strcpy(m.tilename, "WORLDMAP.PCX");
    strcpy(m.backname, "B.PCX");
    // One mark in each grid, at a different place: the first cell, one in the middle and the last.
    // A grid written in the wrong order or with the wrong length moves at least one of them.
    m.ground[0] = 7;
    m.upper[MAPW + 1] = 8;
    m.collision[MAPCELLS - 1] = 9;
    // The fields have values that differ from each other, so two swapped fields show. The sprite
    // 0x1234 must come out as 0x34, 0x12; the second record's -2 must come out as 0xFE, 0xFF.
    Maprecord a = {"player", 0x1234, 5, 6, 1, 2, 3, 4, 9};
    Maprecord b = {"neg", -2, 127, 1, 0, 0, 0, 0, 0};
    m.entities = {a, b};
    std::vector<unsigned char> d = m.bytes();
    // Two records of 25 bytes follow the header: 16 for the name, 2 for the sprite and 7 single
    // bytes. The second one starts at 49220 + 25 = 49245.
    ASSERT_EQ(d.size(), 49220u + 2 * 25);
    struct Byte {
        const char* what;
        size_t at;
        int want;
    };
    // Offsets are spelled out as the start of a grid plus the cell: the upper layer starts at 64 +
    // 16384 = 16448 and its cell (1, 1) is 129 further; the collision layer starts at 32832 and
    // its last cell is 16383 further.
    const Byte bytes[] = {
        {"title", 0, 'T'},         {"title end", 1, 0},        {"scriptname", 16, 'S'},
        {"tilename", 32, 'W'},     {"backname", 48, 'B'},      {"ground (0,0)", 64, 7},
        {"upper (1,1)", 16448 + 129, 8}, {"collision (127,127)", 32832 + 16383, 9},
        {"N low", 49216, 2},       {"N high", 49219, 0},       {"name", 49220, 'p'},
        {"sprite low", 49236, 0x34}, {"sprite high", 49237, 0x12}, {"xpos", 49238, 5},
        {"ypos", 49239, 6},        {"wander", 49240, 1},       {"touch", 49241, 2},
        {"active", 49242, 3},      {"solid", 49243, 4},        {"facing", 49244, 9},
        {"negative sprite low", 49245 + 16, 0xFE}, {"negative sprite high", 49245 + 17, 0xFF},
        {"xpos 127", 49245 + 18, 127},
    };
    for (const Byte& b : bytes)
        EXPECT_EQ(d[b.at], b.want) << b.what << " at offset " << b.at;
    // Decoding is checked against the same bytes. The sprite is looked at once more on its own,
    // since a reader that took it as unsigned would give 65534, which encodes to the same two
    // bytes.
    Vekmap back;
    ASSERT_EQ(back.frombytes(d), 0) << back.why;
    EXPECT_TRUE(back.bytes() == d) << "decoding and encoding again changed the bytes";
    EXPECT_EQ(back.entities[1].sprite, -2);
}

// The size of a map file and the count in it must agree exactly: one entity means 49245 bytes, two
// mean 49270. Each case breaks this by the size, by the count or by both.
TEST(Tmx2vek, BadMapFilesAreRefused)
{
    Vekmap good;
    good.entities.push_back(Maprecord{"player", 1, 2, 2, 0, 0, 1, 1, 0});
    std::vector<unsigned char> whole = good.bytes();
    struct Case {
        const char* name;
        size_t size;
        int count;
        const char* why;
    };
    const Case cases[] = {
        {"shorter than the header", 49219, 1, "map file is 49219 bytes, shorter than its 49220-byte header"},
        {"no entities", 49220, 0, "map file is 49220 bytes and counts 0 entities"},
        {"negative count", 49245, -1, "counts -1 entities"},
        {"count larger than the records", 49245, 2, "counts 2 entities"},
        {"half a record more", 49257, 1, "map file is 49257 bytes"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> d = whole;
        // Cuts the good file or pads it with zeros. 49257 is 12 bytes more than one whole record
        // needs.
        d.resize(c.size, 0);
        // The count can be set only when its four bytes at 49216 to 49219 are all there. The cast
        // to unsigned makes the shift well defined for -1, which becomes four bytes of 0xFF.
        if (c.size >= 49220)
            for (int i = 0; i < 4; i++)
                d[49216 + i] = (unsigned char)((uint32_t)c.count >> (8 * i));
        Vekmap m;
        EXPECT_EQ(m.frombytes(d), 1) << c.name;
        EXPECT_NE(m.why.find(c.why), std::string::npos) << c.name << ": got \"" << m.why << "\", want \"" << c.why << "\"";
        // A refused file must leave no entities behind, so that a caller cannot go on with half a
        // map.
        EXPECT_TRUE(m.entities.empty()) << c.name;
    }
}

// Each bad map is the CSV fixture (or another) with one piece of text replaced.
TEST_F(Scratch, BadTiledMapsAreRefusedWithTheirCause)
{
    // A case edits the text of a fixture and names a part of the message that must follow.
    // Matching only a part lets the messages carry a path or a hint as well.
    struct Case {
        const char* name;
        const char* base;
        const char* from;
        const char* to;
        int all; // replace every occurrence, not only the first
        const char* why;
    };
    // Some edits work indirectly. With the collision tileset moved to firstgid 1000, gid 258 falls
    // to the first tileset and becomes tile 257. With the first tileset moved to 3, gid 2 lies
    // below both. Width changes with "all" set also reach the layers, which repeat the size;
    // otherwise the layer's size would be refused instead. CSV values are counted from 1, so the
    // third one in the last row of the 5x4 map is number 18.
    const Case cases[] = {
        {"isometric", "csv.tmx", "orthogonal", "isometric", 0, "orientation \"isometric\" is not orthogonal"},
        {"tile width", "csv.tmx", "tilewidth=\"16\" tileheight", "tilewidth=\"32\" tileheight", 0, "tile size 32x16 is not 16x16"},
        {"tile height", "csv.tmx", "tileheight=\"16\" infinite", "tileheight=\"8\" infinite", 0, "tile size 16x8 is not 16x16"},
        {"too wide", "csv.tmx", " width=\"5\"", " width=\"129\"", 1, "map size 129x4 is over 128x128"},
        {"too high", "csv.tmx", " height=\"4\"", " height=\"200\"", 1, "map size 5x200 is over 128x128"},
        {"no width", "csv.tmx", " width=\"5\" height=\"4\" tilewidth", " height=\"4\" tilewidth", 0, "no valid width and height"},
        {"infinite", "csv.tmx", "infinite=\"0\"", "infinite=\"1\"", 0, "infinite maps are not supported"},
        {"tile id over 255", "csv.tmx", "firstgid=\"257\"", "firstgid=\"1000\"", 0,
         "layer collision: tile id 257 at cell (0, 0) is over 255"},
        {"gid below every tileset", "csv.tmx", "firstgid=\"1\"", "firstgid=\"3\"", 0,
         "layer ground: gid 2 at cell (0, 0) belongs to no tileset"},
        {"unknown encoding", "csv.tmx", "encoding=\"csv\"", "encoding=\"hex\"", 0, "layer ground: unknown encoding \"hex\""},
        {"zstd", "zlib.tmx", "compression=\"zlib\"", "compression=\"zstd\"", 0, "layer ground: zstd compression is not supported"},
        {"unknown compression", "zlib.tmx", "compression=\"zlib\"", "compression=\"lzma\"", 0,
         "layer ground: unknown compression \"lzma\""},
        {"zlib data named gzip", "zlib.tmx", "compression=\"zlib\"", "compression=\"gzip\"", 0,
         "layer ground: the gzip data is damaged"},
        {"damaged base64", "base64.tmx", "encoding=\"base64\">\n    ", "encoding=\"base64\">\n    *", 0,
         "layer ground: the base64 data is damaged"},
        {"base64 cut short", "base64.tmx", "AgAAAAQAAAA=", "", 0, "layer ground holds 18 tiles, 20 expected"},
        {"base64 not whole gids", "base64.tmx", "AgAAAAQAAAA=", "AgA=", 0, "layer ground: 74 bytes of tile data, not whole 4-byte gids"},
        {"CSV count short", "csv.tmx", "0,2,2,2,4", "0,2,2,2", 0, "layer ground holds 19 tiles, 20 expected"},
        {"CSV count long", "csv.tmx", " width=\"5\"", " width=\"4\"", 1, "layer ground holds 20 tiles, 16 expected"},
        {"CSV garbage", "csv.tmx", "0,2,2,2,4", "0,2,x,2,4", 0, "layer ground: CSV value 18 is not a tile gid"},
        {"CSV negative", "csv.tmx", "0,2,2,2,4", "0,2,-2,2,4", 0, "layer ground: CSV value 18 is not a tile gid"},
        {"layer size differs", "csv.tmx", "name=\"upper\" width=\"5\"", "name=\"upper\" width=\"6\"", 0,
         "layer upper is not 5x4 like the map"},
        {"two ground layers", "csv.tmx", "name=\"upper\"", "name=\"ground\"", 0, "a second layer named ground"},
        {"no entities layer", "csv.tmx", "name=\"entities\"", "name=\"people\"", 0, "no entities"},
        {"empty entities layer", "csv.tmx", "<objectgroup id=\"4\" name=\"entities\">",
         "<objectgroup name=\"entities\"/><objectgroup id=\"4\" name=\"rest\">", 0, "no entities"},
        {"entities is a tile layer", "csv.tmx", "name=\"collision\"", "name=\"entities\"", 0,
         "the layer entities is not an object layer"},
        {"entity name too long", "csv.tmx", "name=\"guard\"", "name=\"sixteen-letters!\"", 0,
         "entity name \"sixteen-letters!\" is 16 bytes; at most 15 fit"},
        {"title too long", "csv.tmx", "value=\"Test map\"", "value=\"A much longer title\"", 0,
         "title \"A much longer title\" is 19 bytes; at most 15 fit"},
        {"entity right of the grid", "csv.tmx", "x=\"16\" y=\"32\"", "x=\"2048\" y=\"32\"", 0,
         "entity \"player\" at pixel (2048, 32) lies outside the 128x128 grid"},
        {"entity above the grid", "csv.tmx", "x=\"16\" y=\"32\"", "x=\"16\" y=\"-0.5\"", 0,
         "entity \"player\" at pixel (16, -0.5) lies outside the 128x128 grid"},
        {"tile object at the top", "csv.tmx", "x=\"48\" y=\"32\"", "x=\"48\" y=\"0\"", 0,
         "entity \"guard\" at pixel (48, 0) lies outside the 128x128 grid"},
        {"bad facing", "csv.tmx", "value=\"left\"", "value=\"north\"", 0,
         "entity \"guard\": property facing = \"north\" is not 0, 3, 6, 9, down, left, up or right"},
        {"facing between columns", "csv.tmx", "type=\"int\" value=\"9\"", "type=\"int\" value=\"4\"", 0,
         "property facing = \"4\" is not 0, 3"},
        {"sprite out of range", "csv.tmx", "value=\"6\"", "value=\"40000\"", 0,
         "entity \"guard\": property sprite = \"40000\" is not a number from -32768 to 32767"},
        {"flag not a number", "csv.tmx", "type=\"bool\" value=\"true\"", "value=\"yes\"", 0,
         "entity \"guard\": property wander = \"yes\" is not a number from 0 to 255"},
        {"position not a number", "csv.tmx", "x=\"16\" y=\"32\"", "x=\"left\" y=\"32\"", 0,
         "entity \"player\" has a position that is not a number"},
        {"template object", "csv.tmx", "name=\"guard\"", "name=\"guard\" template=\"guard.tx\"", 0,
         "entity \"guard\" uses a template"},
        {"missing tileset file", "csv.tmx", "source=\"tiles.tsx\"", "source=\"missing.tsx\"", 0, "missing.tsx: cannot open"},
        {"animated tile at 128", "internal.tmx", "<tile id=\"8\">", "<tile id=\"128\">", 0,
         "tileset tiles: tile 128 is animated, but only tiles below 128 can be"},
        {"chunked data", "csv.tmx", "<data encoding=\"csv\">", "<data encoding=\"csv\"><chunk/>", 0,
         "layer ground is stored in chunks"},
        {"not XML", "csv.tmx", "</map>", "</mop>", 0, "XML_ERROR_MISMATCHED_ELEMENT at line"},
        {"a tileset, not a map", "tiles.tsx", "<tileset", "<tileset", 0, "not a Tiled map: no <map> element"},
    };
    for (const Case& c : cases) {
        // The text is read afresh for each case, so the edits do not add up.
        std::string text = slurp(fixtures + c.base);
        size_t at = text.find(c.from);
        // Without this check a fixture that changed its wording would leave the case testing an
        // unharmed map, or make replace() throw.
        ASSERT_NE(at, std::string::npos) << c.name << ": \"" << c.from << "\" is not in " << c.base;
        do {
            text.replace(at, strlen(c.from), c.to);
            // The search goes on behind the text just put in. Searching from the same place would
            // never end where the new text contains the old one.
            at = text.find(c.from, at + strlen(c.to));
        } while (c.all && at != std::string::npos);
        std::string path = file("bad.tmx");
        spill(path, text);
        // The same map object reads each bad map in turn, so the reason must be that of this
        // reading and not one left by the case before.
        EXPECT_EQ(m->readtmx(path.c_str()), 1) << c.name << " was accepted";
        EXPECT_NE(m->why.find(c.why), std::string::npos) << c.name << ": got \"" << m->why << "\", want \"" << c.why << "\"";
        EXPECT_TRUE(m->entities.empty()) << c.name << ": a refused map keeps entities";
    }
}

// These maps convert, with a return value of 0, and say what may be unintended in warnings. An
// unwanted change of a warning into a refusal fails here.
TEST_F(Scratch, WarningsDoNotStopTheConversion)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* warning;
    };
    // An empty "from" leaves the fixture as it is, since it earns two of the warnings itself: it
    // is 5x4 cells and has two flipped ground tiles. In the layer case the text put in closes the
    // tag it interrupts and leaves a new one open, which the old tag's own end then closes.
    const Case cases[] = {
        {"small map", "", "", "map size 5x4 is smaller than the 22x17 cells"},
        {"unknown entity property", "name=\"solid\" type", "name=\"solidity\" type", "entity \"guard\": unknown property \"solidity\""},
        {"duplicate names", "name=\"gate\"", "name=\"guard\"", "two entities are named \"guard\""},
        {"numeric name", "name=\"gate\"", "name=\"7gate\"", "entity name \"7gate\" reads as the number 7"},
        {"player on a wall", "x=\"16\" y=\"32\"", "x=\"0\" y=\"0\"", "the player \"player\" starts on a blocked cell (0, 0)"},
        {"no script", "<property name=\"scriptname\" value=\"TEST.TXT\"/>", "", "the map property scriptname is not set"},
        {"other layer", "name=\"decor\"", "name=\"decor\"><layer name=\"notes\"/", "layer \"notes\" ignored"},
        {"flipped tiles on a sheet as it stands", "", "", "layer ground: 2 flipped or rotated tiles are drawn unflipped"},
        {"hidden layer", "name=\"upper\"", "name=\"upper\" visible=\"0\"", "layer \"upper\" is hidden in Tiled: left out"},
    };
    for (const Case& c : cases) {
        std::string text = slurp(fixtures + "csv.tmx");
        if (*c.from)
            text.replace(text.find(c.from), strlen(c.from), c.to);
        std::string path = file("warn.tmx");
        spill(path, text);
        ASSERT_EQ(m->readtmx(path.c_str()), 0) << c.name << ": " << m->why;
        // The fixture gives several warnings at once, so they are joined and the wanted one is
        // looked for anywhere among them. Their number and order are not checked.
        std::string all;
        for (const std::string& w : m->warnings)
            all += w + "\n";
        EXPECT_NE(all.find(c.warning), std::string::npos) << c.name << ": warnings were\n" << all << "want " << c.warning;
    }
}

// Compares only the bytes of the map files, the first against the one made after the detour. The
// TMX in between may be worded differently from the fixture, but must say the same.
TEST_F(Scratch, RoundTripThroughTiledGivesTheSameBytes)
{
    std::string why;
    ASSERT_EQ(m->readtmx((fixtures + "csv.tmx").c_str()), 0) << m->why;
    std::vector<unsigned char> first = m->bytes();
    ASSERT_EQ(m->writevek(file("one.VEK").c_str()), 0) << m->why;
    std::unique_ptr<Vekmap> back(new Vekmap);
    ASSERT_EQ(back->readvek(file("one.VEK").c_str()), 0) << back->why;
    // The folder sub does not exist, so the path cannot be opened, although it would lead back to
    // a folder that does. The next call shows that the same map can still be written after the
    // failure.
    ASSERT_EQ(back->writetmx(file("sub/../again.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 1)
        << "writing into a missing folder must fail";
    ASSERT_EQ(back->writetmx(file("again.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 0)
        << back->why;
    std::string tmx = slurp(file("again.tmx"));
    // The paths handed over are absolute, yet the map must name its tileset by the relative one;
    // otherwise it would break as soon as its folder is moved.
    EXPECT_NE(tmx.find("source=\"tiles.tsx\""), std::string::npos) << "tileset not referred to relatively:\n" << tmx;
    std::unique_ptr<Vekmap> third(new Vekmap);
    ASSERT_EQ(third->readtmx(file("again.tmx").c_str()), 0) << third->why;
    EXPECT_TRUE(third->bytes() == first) << "TMX -> VEK -> TMX -> VEK changed the bytes";

    // Without a collision tileset the collision layer uses the tile gids.
    ASSERT_EQ(back->writetmx(file("plain.tmx").c_str(), file("tiles.tsx").c_str(), nullptr), 0) << back->why;
    ASSERT_EQ(third->readtmx(file("plain.tmx").c_str()), 0) << third->why;
    EXPECT_TRUE(third->bytes() == first) << "export without a collision tileset changed the bytes";
}

// A map that the export cannot put into Tiled's form without loss must be refused rather than
// written changed. Each case damages one thing in a map that is otherwise good.
TEST_F(Scratch, ExportRefusesWhatCouldNotComeBack)
{
    ASSERT_EQ(m->readtmx((fixtures + "csv.tmx").c_str()), 0) << m->why;
    struct Case {
        const char* name;
        void (*spoil)(Vekmap&);
        const char* why;
    };
    // The tile sheet's name filled with sixteen letters leaves no room for the ending zero. In the
    // last case the tileset says that tile 8 is animated while byte 8 of the ground no longer
    // does: reading the export would set that byte to 255 again.
    const Case cases[] = {
        {"name without its end", [](Vekmap& f) { memset(f.tilename, 'A', 16); }, "the tilename has no end within its 16 bytes"},
        {"control character", [](Vekmap& f) { f.entities[1].name[0] = '\n'; }, "the entity name holds control characters"},
        {"entity off the grid", [](Vekmap& f) { f.entities[2].xpos = -1; }, "entity \"gate\" lies outside the grid at (-1, 3)"},
        {"odd facing", [](Vekmap& f) { f.entities[1].facing = 4; }, "entity \"guard\" has the facing 4"},
        {"animation byte missing", [](Vekmap& f) { f.ground[8] = 7; }, "animates tile 8, which this map does not"},
    };
    for (const Case& c : cases) {
        // Each case spoils a copy, so that only its own damage is in the map being written.
        Vekmap copy = *m;
        c.spoil(copy);
        EXPECT_EQ(copy.writetmx(file("out.tmx").c_str(), file("tiles.tsx").c_str(), nullptr), 1) << c.name;
        EXPECT_NE(copy.why.find(c.why), std::string::npos) << c.name << ": got \"" << copy.why << "\", want \"" << c.why << "\"";
        // The output has the same name for each case, so a file that one case wrote would fail the
        // later ones too; the first failure reported is the one to look at.
        EXPECT_FALSE(fs::exists(file("out.tmx"))) << c.name << ": a refused export wrote its file";
    }
}

// The program itself: exit status, the one-line message and no output file.
TEST_F(Scratch, TheProgramRefusesWithOneLineAndWritesNothing)
{
    // VEK_RUN stands directly before the path of the program, so a command put there must end with
    // its own space.
    std::string tool = std::string(VEK_RUN VEK_BUILD_DIR) + "/tmx2vek";
    std::string bad = file("bad.tmx"), out = file("OUT.VEK"), err = file("err.txt");
    std::string text = slurp(fixtures + "zlib.tmx");
    // The length 18 is that of compression="zlib", quotes included.
    text.replace(text.find("compression=\"zlib\""), 18, "compression=\"zstd\"");
    spill(bad, text);
    // The shell sends the program's error output to a file, where it can be compared as a whole.
    // The comparison is exact, so a second line or a missing line end fails too.
    int status = system((tool + " " + bad + " " + out + " 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(err), "tmx2vek: " + bad + ": layer ground: zstd compression is not supported (save with zlib, gzip or none)\n");
    EXPECT_FALSE(fs::exists(out)) << "a refused conversion wrote its output";

    status = system((tool + " " + fixtures + "gzip.tmx " + out + " 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
    // The file holds the fixture's three entities: 49220 + 75 = 49295 bytes.
    EXPECT_EQ(fs::file_size(out), 49220u + 3 * 25);
    // Warnings go to the error output as well, but the exit status stays 0.
    EXPECT_NE(slurp(err).find("warning: map size 5x4"), std::string::npos) << slurp(err);
    // The output may be written under a temporary name first; neither the refusal nor the success
    // may leave such a file in the folder.
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "temporary file left: " << e.path();

    // A name from the map that holds terminal codes is printed escaped.
    text = slurp(fixtures + "gzip.tmx");
    // The name asks a terminal to change its title and to clear the screen. The layer is of a kind
    // the converter ignores with a warning, which is how its name gets printed.
    text.insert(text.find("<layer"), "<imagelayer id=\"9\" name=\"sky&#x1b;]0;owned&#x07;&#x1b;[2J\"/>\n");
    spill(bad, text);
    status = system((tool + " " + bad + " " + out + " 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
    std::string said = slurp(err);
    EXPECT_NE(said.find("warning: layer \"sky\\x1b]0;owned\\x07\\x1b[2J\" ignored\n"), std::string::npos) << said;
    // The escaped text alone would not rule out that the name was printed raw somewhere else, so
    // the whole output is searched for the two control characters.
    EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << "raw control codes: " << said;
}

// The most entities the game loads is the most a map file is written with.
TEST_F(Scratch, AMapIsWrittenOnlyWithAsManyEntitiesAsTheGameLoads)
{
    std::string out = file("FULL.VEK");
    // One entity more than the limit of 524288, which must be refused before a file exists. Taking
    // one away then gives the largest map that may be written.
    m->entities.assign(MAPENTITIESMAX + 1, Maprecord{"someone", 1, 2, 2, 0, 0, 1, 1, 0});
    EXPECT_EQ(m->writevek(out.c_str()), 1);
    EXPECT_EQ(m->why, "524289 entities; a map holds at most 524288");
    EXPECT_FALSE(fs::exists(out)) << "a map the game refuses was written";
    m->entities.pop_back();
    ASSERT_EQ(m->writevek(out.c_str()), 0) << m->why;
    // Ties the two limits together: 49220 + 25 * 524288 = 13156420 bytes. Changing one limit
    // without the other fails here.
    EXPECT_EQ(fs::file_size(out), (uintmax_t)MAPFILEMAX);
}

// Every demo map survives the way through Tiled, and its markers are where scripts expect them.
TEST(Tmx2vekDemo, DemoMapsRoundTripAndKeepThePlayerFirst)
{
    fs::path tiled = fs::path(VEK_DEMO_DIR) / "tiled";
    fs::path scratch = fs::temp_directory_path() / ("tmx2vek_demo_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    struct Demo {
        const char* name;
        const char* tileset;
    };
    // The tileset belongs to the map: the export needs the one the map was drawn with, or ids and
    // animated tiles would not match. Two of the maps share one.
    const Demo demos[] = {{"town", "town.tsx"}, {"house", "house.tsx"}, {"world", "worldmap.tsx"}, {"grove", "town.tsx"}};
    for (const Demo& d : demos) {
        const char* name = d.name;
        fs::path tmx = tiled / (std::string(name) + ".tmx");
        std::unique_ptr<Vekmap> m(new Vekmap), back(new Vekmap);
        ASSERT_EQ(m->readtmx(tmx.c_str()), 0) << name << ": " << m->why;
        // A built sheet would give the tiles new numbers, so these maps must pass with the ids
        // they were drawn with.
        EXPECT_EQ(m->built, 0) << name << " is made for the game's sheet, yet a sheet was built";
        // A demo map may not give even one warning.
        for (const std::string& w : m->warnings)
            ADD_FAILURE() << name << " warns: " << w;
        // The player is the entity with index 0, so its place in the object layer matters.
        EXPECT_STREQ(m->entities[0].name, "player") << name;
        std::string tileset = (tiled / d.tileset).string();
        std::string out = (scratch / (std::string(name) + ".tmx")).string();
        ASSERT_EQ(m->writetmx(out.c_str(), tileset.c_str(), (tiled / "collision.tsx").c_str()), 0) << name << ": " << m->why;
        ASSERT_EQ(back->readtmx(out.c_str()), 0) << name << ": " << back->why;
        EXPECT_TRUE(back->bytes() == m->bytes()) << name << ": the round trip changed the bytes";
    }
    fs::remove_all(scratch);
}

// Maps whose tilesets are not laid out as the game's sheet: the sheet is
// built. The fixtures in tmx/built refer to pictures that each test draws:
// every pixel of every tile has a colour of its own, so a tile taken from
// the wrong place, or unflipped, shows.
namespace {

// Red with no blue. Tile pixels made from their position have a blue of at least 3, so a pixel
// taken from the margin cannot pass for one of them.
const unsigned MARGINRGB = 0xFFFF0000; // what lies around and between the tiles

// Tile n of picture set at (x, y), 0xAARRGGBB. Tile 7 of set 0 holds the
// mask colour and a colour next to it; set 1 (tileset b) has its
// transparent colour on the left and transparent pixels at the bottom.
unsigned tilepixel(int set, int n, int x, int y)
{
    // The left quarter of the tile is the mask colour itself, the second quarter a colour so close
    // to it that 16-bit colour would make them one. sheetcolour() tells what must become of each.
    if (set == 0 && n == 7 && x < 8)
        return x < 4 ? 0xFFFF00FF : 0xFFFA01FA;
    if (set == 1 && x < 8)
        return 0xFF00FF00;
    if (set == 1 && y >= 12)
        return 0x00123456;
    // Red and the last digit of green number the tile, the rest of green and blue give the place:
    // tile 1 of set 1 at (9, 2) is k = 65 and so 0xFF419023. The k >> 8 is needed for the picture
    // of 300 tiles, where k passes 255. Blue ends in 3, so no such pixel is by chance the mask
    // colour or tileset b's transparent green.
    int k = set * 64 + n;
    return 0xFF000000u | (unsigned)(k & 255) << 16 | (unsigned)(16 * x + (k >> 8)) << 8 | (unsigned)(16 * y + 3);
}

// Draws a tileset picture as PNG (with alpha), PCX, BMP or TGA.
void drawtileset(const std::string& path, int set, int columns, int rows, int margin, int spacing)
{
    // The margin lies on both sides and the spacing only between tiles: 3 by 2 tiles with margin 2
    // and spacing 1 make 54x37 pixels.
    int w = 2 * margin + columns * 16 + (columns - 1) * spacing, h = 2 * margin + rows * 16 + (rows - 1) * spacing;
    std::vector<unsigned> px((size_t)w * h, MARGINRGB);
    // Tiles are numbered row by row. In that same picture tile 4 is in column 1 of row 1, and its
    // corner is at 2 + 17 = 19 both across and down. The rest of the picture keeps the margin's
    // colour.
    for (int n = 0; n < columns * rows; n++)
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                px[(size_t)(margin + n / columns * (16 + spacing) + y) * w + margin + n % columns * (16 + spacing) + x] =
                    tilepixel(set, n, x, y);
    if (path.compare(path.size() - 4, 4, ".png") == 0) {
        png_image png;
        memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = w;
        png.height = h;
        // Blue comes first in memory and alpha last, which is how a 0xAARRGGBB number lies on a
        // little-endian machine.
        png.format = PNG_FORMAT_BGRA;
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, px.data(), 0, nullptr)) << path;
        return;
    }
    // These formats get 24-bit colour, and the alpha byte is dropped. Only set 0 is drawn this
    // way, and all its pixels are opaque.
    BITMAP* b = create_bitmap_ex(24, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned c = px[(size_t)y * w + x];
            putpixel(b, x, y, makecol24(c >> 16 & 255, c >> 8 & 255, c & 255));
        }
    // Allegro picks the format by the ending of the path, so the caller chooses it by the name
    // alone.
    ASSERT_EQ(save_bitmap(path.c_str(), b, nullptr), 0) << path;
    destroy_bitmap(b);
}

// The colour the built sheet must hold for a source pixel.
unsigned sheetcolour(unsigned c)
{
    // Three kinds of pixel become the mask colour: those less than half opaque, those that already
    // have it, and tileset b's transparent green.
    if (c >> 24 < 128 || (c & 0xFFFFFF) == 0xFF00FF || (c & 0xFFFFFF) == 0x00FF00)
        return 0xFF00FF;
    // In 16-bit colour 0xFA01FA and the mask colour 0xFF00FF are the same, as red and blue keep
    // five bits and green six. A green of 4 is the smallest that survives, so the pixel stays
    // visible as 0xFA04FA.
    return (c & 0xFFFFFF) == 0xFA01FA ? 0xFA04FA : c & 0xFFFFFF;
}

unsigned sheetpixel(const Vekmap& m, int id, int x, int y)
{
    // The sheet is 128 pixels wide with 8 tiles in a row. The corner of tile 9 is at (16, 16),
    // which is index 16 * 128 + 16 = 2064.
    return m.sheet[(size_t)(id / 8 * 16 + y) * 128 + id % 8 * 16 + x];
}

class Built : public Scratch {
protected:
    void SetUp() override
    {
        // The base class makes the folder that everything below is copied and drawn into, so it
        // has to run first.
        Scratch::SetUp();
        for (const fs::directory_entry& e : fs::directory_iterator(fixtures + "built"))
            fs::copy_file(e.path(), dir / e.path().filename());
        // Picture a has 4 by 2 tiles edge to edge, b has 3 by 2 with margin and spacing, and many
        // has 20 by 15 = 300, more than a sheet can hold. The numbers must agree with what the
        // copied tilesets say about their pictures.
        drawtileset(file("a.png"), 0, 4, 2, 0, 0);
        drawtileset(file("b.png"), 1, 3, 2, 2, 1);
        drawtileset(file("many.png"), 2, 20, 15, 0, 0);
    }
    std::string warnings()
    {
        std::string all;
        for (const std::string& w : m->warnings)
            all += w + "\n";
        return all;
    }
};

// A difference between a tile of the sheet and tile n of set 0 seen through
// a transform (source pixel of sheet pixel (x, y)); "" when there is none.
std::string tilediff(const Vekmap& m, int id, int set, int n, std::function<std::pair<int, int>(int, int)> from)
{
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            std::pair<int, int> s = from(x, y);
            unsigned want = sheetcolour(tilepixel(set, n, s.first, s.second)), got = sheetpixel(m, id, x, y);
            if (got != want) {
                std::ostringstream o;
                // Only the first difference is told, row by row; the rest of a wrong tile would
                // add nothing but length.
                o << "sheet tile " << id << " pixel (" << x << ", " << y << ") is " << std::hex << got << ", want " << want;
                return o.str();
            }
        }
    return "";
}

std::pair<int, int> plain(int x, int y) { return {x, y}; }

} // namespace

TEST_F(Built, FlippedTilesAreDrawnFlippedFromEveryPictureFormat)
{
    struct Cell {
        const char* what;
        int x, y, tile;
        std::pair<int, int> (*from)(int, int);
    };
    // Each function answers where a pixel of the finished tile comes from, not where a source
    // pixel goes. Flipped horizontally, column 0 of the sheet's tile must show column 15 of the
    // source. With all three flips, sheet pixel (0, 0) shows (15, 15) and (1, 0) shows (15, 14).
    const Cell cells[] = {
        {"plain", 0, 1, 1, plain},
        {"flipped horizontally", 1, 1, 1, [](int x, int y) { return std::make_pair(15 - x, y); }},
        {"flipped vertically", 2, 1, 1, [](int x, int y) { return std::make_pair(x, 15 - y); }},
        {"flipped diagonally", 3, 1, 1, [](int x, int y) { return std::make_pair(y, x); }},
        {"all three flips", 0, 2, 1, [](int x, int y) { return std::make_pair(15 - y, 15 - x); }},
        {"mask colour and its neighbour", 3, 2, 7, plain},
    };
    for (const char* format : {"png", "pcx", "bmp", "tga"}) {
        // The PNG is there from SetUp(). For the others the picture is drawn again and the tileset
        // changed to name it.
        if (strcmp(format, "png")) {
            drawtileset(file(std::string("a.") + format), 0, 4, 2, 0, 0);
            std::string tsx = slurp(file("a.tsx"));
            // Skips the ten characters of source="a. and replaces the three of the ending, which
            // is the one the round before put there. The endings must all have three letters.
            tsx.replace(tsx.find("source=\"a.") + 10, 3, format);
            spill(file("a.tsx"), tsx);
        }
        ASSERT_EQ(m->readtmx(file("flips.tmx").c_str()), 0) << format << ": " << m->why;
        EXPECT_EQ(m->built, 1) << format;
        std::vector<int> ids;
        for (const Cell& c : cells) {
            int id = m->ground[c.y * MAPW + c.x];
            // Tile 0 is the empty cell, so a painted cell must not get it.
            EXPECT_NE(id, 0) << format << ": " << c.what;
            // The sheet cannot flip a tile while drawing, so one tile seen in five ways needs five
            // places in it.
            EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << format << ": " << c.what << " shares tile " << id;
            ids.push_back(id);
            EXPECT_EQ(tilediff(*m, id, 0, c.tile, c.from), "") << format << ": " << c.what;
        }
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                ASSERT_EQ(sheetpixel(*m, 0, x, y), 0xFF00FFu) << format << ": tile 0 is not all mask colour";
    }
}

TEST_F(Built, TwoFrameAnimationsBecomeTheGamesAnimatedTilesAndOthersAreNamed)
{
    ASSERT_EQ(m->readtmx(file("flips.tmx").c_str()), 0) << m->why;
    // The animated tile is painted at (1, 2) and the one with four frames at (2, 2).
    int t = m->ground[2 * MAPW + 1];
    // Tile t needs its table byte in row 0, and its second frame takes the place right after it.
    // An assertion that stops is needed, as t is used as an index next.
    ASSERT_LT(t, 127) << "an animated tile's table byte must lie in row 0";
    EXPECT_EQ(m->ground[t], 255) << "animation table byte of tile " << t;
    EXPECT_EQ(tilediff(*m, t, 0, 2, plain), "") << "first frame";
    EXPECT_EQ(tilediff(*m, t + 1, 0, 3, plain), "") << "second frame";
    int still = m->ground[2 * MAPW + 2];
    EXPECT_EQ(tilediff(*m, still, 0, 4, plain), "") << "a four-frame animation shows its first frame";
    // Looks at the whole of row 0, also past the edge of the small map: a stray 255 anywhere would
    // animate a tile that should stand still.
    for (int i = 0; i < 128; i++)
        EXPECT_EQ(m->ground[i] == 255, i == t) << "animation table byte " << i;
    EXPECT_NE(warnings().find("tileset a.tsx: tile 4 has an animation of 4 frames"), std::string::npos) << warnings();
    // Five views of one tile and the mask colour tile make six, the tile of four frames one more,
    // the two frames two more. Tile 0 is not counted.
    EXPECT_EQ(m->tiles, 9) << "six still tiles, the one shown still, an animated tile of two frames";
}

// The TMX and its JSON twin: the layers under the entities (named in any
// case, inside a group, from two tilesets, one with margin, spacing and a
// transparent colour) make the ground, the one over them the upper layer.
TEST_F(Built, LayersComposeByTheirPlaceAroundTheEntitiesInTmxAndTmj)
{
    std::string json = slurp(file("several.tmj"));
    // Makes a third map from the JSON one that differs only in naming the JSON form of tileset a.
    json.replace(json.find("a.tsx"), 5, "a.tsj");
    spill(file("several-tsj.tmj"), json);
    std::unique_ptr<Vekmap> first;
    for (const char* name : {"several.tmx", "several.tmj", "several-tsj.tmj"}) {
        ASSERT_EQ(m->readtmx(file(name).c_str()), 0) << name << ": " << m->why;
        int plaintile = m->ground[0], other = m->ground[MAPW + 1], stone = m->ground[MAPW + 3];
        EXPECT_EQ(tilediff(*m, plaintile, 0, 0, plain), "") << name << ": the ground";
        EXPECT_EQ(tilediff(*m, other, 0, 1, plain), "") << name << ": another ground tile";
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                // Tileset b's tile is transparent in its left half and its lowest four rows, so
                // the ground's tile must show there and the stone elsewhere. The two are merged
                // into one tile of the sheet, since the ground has a single tile for each cell.
                unsigned want = sheetcolour(x < 8 || y >= 12 ? tilepixel(0, 0, x, y) : tilepixel(1, 1, x, y));
                ASSERT_EQ(sheetpixel(*m, stone, x, y), want) << name << ": the stone over the ground at (" << x << ", " << y << ")";
            }
        int roof = m->upper[2 * MAPW + 2];
        EXPECT_EQ(tilediff(*m, roof, 0, 2, plain), "") << name << ": the layer over the entities, shown still";
        EXPECT_NE(warnings().find("tile 2 is animated on the upper layer"), std::string::npos)
            << name << warnings();
        // The upper layer has one painted cell. Collision is set at (0, 0) and everywhere outside
        // the map's 4x3 cells, so that nobody can walk off it.
        for (int i = 0; i < MAPCELLS; i++) {
            ASSERT_EQ(m->upper[i] != 0, i == 2 * MAPW + 2) << name << ": upper cell " << i;
            int outside = i % MAPW >= 4 || i / MAPW >= 3; // the map is 4x3
            ASSERT_EQ(m->collision[i], i == 0 || outside ? 1 : 0) << name << ": collision cell " << i;
        }
        // The ground, the other ground tile, the stone merged with the ground, and the roof.
        EXPECT_EQ(m->tiles, 4) << name << ": the hidden layer's tiles are left out";
        EXPECT_NE(warnings().find("layer \"Hidden\" is hidden in Tiled: left out"), std::string::npos) << name << warnings();
        EXPECT_NE(warnings().find("layer \"sky\" ignored"), std::string::npos) << name << warnings();
        EXPECT_STREQ(m->scriptname, "SEVERAL.TXT") << name;
        // The first map is kept as a copy, because m is read into again; the two JSON maps are
        // then held against it.
        if (!first)
            first.reset(new Vekmap(*m));
        else {
            EXPECT_TRUE(m->bytes() == first->bytes()) << name << ": the map differs from the TMX";
            EXPECT_TRUE(m->sheet == first->sheet) << name << ": the sheet differs from the TMX";
        }
    }
}

// 254 different ground tiles and one on the upper layer fill the sheet: tile
// 248 (the trail tile, which the game turns into footprints) goes to the
// upper layer, and tile 255 lies nowhere in ground row 1, whose bytes are the
// animation table of tiles 128 to 255.
TEST_F(Built, AFullSheetKeepsTheTrailTileAndTheTableOffTheGround)
{
    std::string text = slurp(file("many.tmx"));
    std::string csv;
    // Gids 1 to 254 are tiles 0 to 253, each used once; the remaining cells repeat the first tile
    // and so need no further place in the sheet.
    for (int i = 0; i < 300; i++)
        csv += std::to_string(i < 254 ? i + 1 : 1) + (i < 299 ? "," : "\n");
    // The length 22 is that of the data tag with its line end, so only the numbers between the
    // tags are replaced.
    size_t from = text.find("<data encoding=\"csv\">\n") + 22, to = text.find("</data>");
    text.replace(from, to - from, csv);
    std::string upper = "\n <layer id=\"3\" name=\"upper\" width=\"20\" height=\"15\"><data encoding=\"csv\">";
    // Entry 105 of a map 20 cells wide is the cell (5, 5). Its gid 255 is tile 254, one the ground
    // does not use, which makes 255 different tiles in all.
    for (int i = 0; i < 300; i++)
        upper += std::string(i == 105 ? "255" : "0") + (i < 299 ? "," : "");
    upper += "</data></layer>\n";
    // A collision layer painted from the big tileset: tiles past 255 block.
    upper += " <layer id=\"4\" name=\"Collision\" width=\"20\" height=\"15\"><data encoding=\"csv\">";
    // Gid 300 is tile 299, which does not fit into a byte and must become a plain 1. Gid 3 is tile
    // 2 and keeps its value.
    for (int i = 0; i < 300; i++)
        upper += std::string(i == 0 ? "300" : i == 1 ? "3" : "0") + (i < 299 ? "," : "");
    upper += "</data></layer>\n";
    text.insert(text.find("</map>"), upper);
    spill(file("full.tmx"), text);
    ASSERT_EQ(m->readtmx(file("full.tmx").c_str()), 0) << m->why;
    EXPECT_EQ(m->tiles, 255);
    EXPECT_EQ(m->upper[5 * MAPW + 5], 248) << "the one upper tile";
    // Both cells are checked as one number, 1002.
    EXPECT_EQ(m->collision[0] * 1000 + m->collision[1], 1 * 1000 + 2) << "collision of tile 299 and tile 2";
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 20; x++) {
            EXPECT_NE(m->ground[y * MAPW + x], 248) << "ground cell (" << x << ", " << y << ")";
            // A 255 painted in row 1 would be read as a table entry: in column 4 it would animate
            // tile 128 + 4 = 132.
            if (y == 1) {
                EXPECT_NE(m->ground[y * MAPW + x], 255) << "ground row 1, column " << x;
            }
        }
    // Covers both table rows over their full width, including the columns beyond the map's 20.
    for (int i = 0; i < 256; i++)
        EXPECT_NE(m->ground[i], 255) << "no tile is animated, yet table byte " << i << " is 255";
}

TEST_F(Built, WhatCannotBeBuiltIsRefusedWithWhatToDo)
{
    struct Case {
        const char* name;
        const char* map;
        const char* from; // replaced in the map's tileset a.tsx, when set
        const char* to;
        const char* out;
        const char* why;
    };
    // With a margin of 9 in the 64x32 picture, tile 3 would span 9 + 48 = 57 to 73 and so stick
    // out on the right. The name in the last case is 16 letters and an ending of 4.
    const Case cases[] = {
        {"more than 255 tiles", "many.tmx", nullptr, nullptr, "MANY.VEK",
         "the map makes 300 distinct tiles (one for each different stack of tiles in a cell), more than the 255 a "
         "sheet holds: use fewer different tiles, or split the map"},
        {"tiles of 32x32", "bigtiles.tmx", nullptr, nullptr, "BIG.VEK", "tileset big has 32x32 tiles, not 16x16"},
        {"map of 32x32 tiles", "bigmap.tmj", nullptr, nullptr, "BIG.VEK", "tile size 32x32 is not 16x16"},
        {"map over 128x128", "oversize.tmj", nullptr, nullptr, "BIG.VEK",
         "map size 130x40 is over 128x128: the game's maps hold 128x128 cells"},
        {"missing picture", "flips.tmx", "a.png", "gone.png", "FLIPS.VEK", "tileset a.tsx: picture "},
        {"picture of another format", "flips.tmx", "a.png", "a.gif", "FLIPS.VEK",
         "a.gif: not a BMP, LBM, PCX, PNG or TGA picture (tileset pictures are BMP, LBM, PCX, PNG or TGA"},
        {"tile beyond the picture", "flips.tmx", "tilecount=\"8\" columns=\"4\"", "columns=\"4\" margin=\"9\"",
         "FLIPS.VEK", "tileset a.tsx: tile 3 lies outside its 64x32 picture"},
        {"sheet name too long", "flips.tmx", nullptr, nullptr, "AVERYLONGMAPNAME.VEK",
         "the tilename made from the map's name, AVERYLONGMAPNAME.PCX, is 20 bytes; at most 15 fit"},
    };
    std::string tsx = slurp(file("a.tsx"));
    // Only the start of a picture in that format; the refusal is expected to name the formats that
    // can be used.
    spill(file("a.gif"), "GIF89a");
    fs::create_directories(dir / "MAPS");
    // Each case starts from the tileset text as it was copied, so a change made for one case is
    // gone in the next.
    for (const Case& c : cases) {
        std::string changed = tsx;
        if (c.from)
            changed.replace(changed.find(c.from), strlen(c.from), c.to);
        spill(file("a.tsx"), changed);
        std::string out = file(std::string("MAPS/") + c.out);
        // Writing is tried only when reading succeeded. The last case needs this second step: the
        // sheet's name is made from that of the output file, which reading does not know.
        int bad = m->readtmx(file(c.map).c_str()) || m->writegame(out.c_str(), nullptr);
        EXPECT_EQ(bad, 1) << c.name << " was accepted";
        EXPECT_NE(m->why.find(c.why), std::string::npos) << c.name << ": got \"" << m->why << "\", want \"" << c.why << "\"";
        EXPECT_FALSE(fs::exists(out)) << c.name << ": a refused map was written";
    }
}

// What the game loads: the map names its sheet and background, both written
// into GFX/ beside MAPS/ (or the folder given), and the game's own loader
// shows transparent what Tiled shows transparent, and nothing else.
TEST_F(Built, TheGameLoadsTheSheetAndShowsItAsTiledDoes)
{
    ASSERT_EQ(m->readtmx(file("flips.tmx").c_str()), 0) << m->why;
    fs::create_directories(dir / "game" / "MAPS");
    ASSERT_EQ(m->writegame(file("game/MAPS/FLIPS.VEK").c_str(), nullptr), 0) << m->why;
    // Writing fills in the names on the map object itself, so the checks after it see what went
    // into the file.
    EXPECT_STREQ(m->tilename, "FLIPS.PCX");
    EXPECT_STREQ(m->backname, "FLIPSBG.PCX");
    Vekmap back;
    ASSERT_EQ(back.readvek(file("game/MAPS/FLIPS.VEK").c_str()), 0) << back.why;
    EXPECT_TRUE(back.bytes() == m->bytes());
    // The mask colour and its neighbour differ by less than 16-bit colour can hold, so the checks
    // below would prove little in a deeper one.
    ASSERT_EQ(get_color_depth(), 16) << "the test game runs in the game's 16-bit colours";
    BITMAP* sheet = loadpicture(file("game/GFX/FLIPS.PCX").c_str());
    BITMAP* back320 = loadpicture(file("game/GFX/FLIPSBG.PCX").c_str());
    ASSERT_TRUE(sheet && back320);
    // Width and height are compared as one number, so one line checks both.
    EXPECT_EQ(sheet->w * 1000 + sheet->h, 128 * 1000 + 512);
    EXPECT_EQ(back320->w * 1000 + back320->h, 320 * 1000 + 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(getpixel(back320, x, y), 0) << "background pixel (" << x << ", " << y << ")";
    // The tile at (3, 2) has the mask colour in columns 0 to 3 and its neighbour in 4 to 7. After
    // loading, only the first four columns may be transparent.
    int id = m->ground[2 * MAPW + 3];
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            int masked = getpixel(sheet, id % 8 * 16 + x, id / 8 * 16 + y) == bitmap_mask_color(sheet);
            EXPECT_EQ(masked, x < 4) << "pixel (" << x << ", " << y << ") of the tile with the mask colour and its neighbour";
            EXPECT_EQ(getpixel(sheet, x, y), bitmap_mask_color(sheet)) << "tile 0 pixel (" << x << ", " << y << ")";
        }
    destroy_bitmap(sheet);
    destroy_bitmap(back320);

    // A map written into a subfolder of MAPS/ has its pictures in the game's
    // GFX/ all the same, where the game looks for them.
    fs::create_directories(dir / "game" / "MAPS" / "sub");
    // Reads the map again, as the writing before gave it the names FLIPS.PCX and FLIPSBG.PCX. Read
    // afresh, it has none and takes them from SUB.VEK.
    ASSERT_EQ(m->readtmx(file("flips.tmx").c_str()), 0) << m->why;
    ASSERT_EQ(m->writegame(file("game/MAPS/sub/SUB.VEK").c_str(), nullptr), 0) << m->why;
    EXPECT_TRUE(fs::exists(file("game/GFX/SUB.PCX")) && fs::exists(file("game/GFX/SUBBG.PCX")))
        << "the sheet and background of a map in MAPS/sub are not in game/GFX";
    EXPECT_FALSE(fs::exists(file("game/MAPS/GFX"))) << "pictures written into MAPS/GFX, where the game never looks";

    // The program itself, with a folder of its own for the pictures.
    std::string tool = std::string(VEK_RUN VEK_BUILD_DIR) + "/tmx2vek";
    // The folder art is not there yet, so the program has to make it.
    int status = system((tool + " --gfx " + file("art") + " " + file("flips.tmx") + " " + file("game/MAPS/F.VEK") +
                         " 2>" + file("err.txt")).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(file("err.txt"));
    EXPECT_TRUE(fs::exists(file("art/F.PCX")) && fs::exists(file("art/FBG.PCX")) && fs::exists(file("game/MAPS/F.VEK")))
        << "tmx2vek --gfx did not write the map, the sheet and the background";

    // A map that names its background gets no black one.
    std::string several = slurp(file("several.tmx"));
    // The length 12 is that of the tag replaced, which is put back in front of the new property.
    several.replace(several.find("<properties>"), 12, "<properties><property name=\"backname\" value=\"SKY.PCX\"/>");
    spill(file("several.tmx"), several);
    ASSERT_EQ(m->readtmx(file("several.tmx").c_str()), 0) << m->why;
    // The folder is given to the call here instead of being found from the map's path. The sheet
    // still gets its name from the map file.
    ASSERT_EQ(m->writegame(file("game/MAPS/SEV.VEK").c_str(), file("pictures").c_str()), 0) << m->why;
    EXPECT_TRUE(fs::exists(file("pictures/SEV.PCX")));
    EXPECT_FALSE(fs::exists(file("pictures/SKY.PCX"))) << "the map's own background was overwritten";
    EXPECT_FALSE(fs::exists(file("pictures/SEVBG.PCX")));
}

// A map made for the game's sheet keeps its ids and writes no picture.
TEST_F(Scratch, AMapMadeForTheSheetWritesOnlyTheMap)
{
    ASSERT_EQ(m->readtmx((fixtures + "csv.tmx").c_str()), 0) << m->why;
    EXPECT_EQ(m->built, 0);
    fs::create_directories(dir / "MAPS");
    ASSERT_EQ(m->writegame(file("MAPS/CSV.VEK").c_str(), nullptr), 0) << m->why;
    // The missing folder shows that no picture was written, and also that none was prepared for.
    EXPECT_FALSE(fs::exists(dir / "GFX")) << "a sheet was written for a map that names its own";
    EXPECT_STREQ(m->tilename, "TEST.PCX");
}

namespace {

// A JSON map of 4x3 cells whose layers are the text given.
std::string jsonmap(const std::string& layers)
{
    // The smallest map that converts: one tileset and whatever layers a test hands over. Layers
    // must come joined by commas.
    return "{ \"type\": \"map\", \"orientation\": \"orthogonal\", \"width\": 4, \"height\": 3, \"tilewidth\": 16,"
           " \"tileheight\": 16, \"tilesets\": [ { \"firstgid\": 1, \"source\": \"a.tsx\" } ], \"layers\": [" +
           layers + "] }";
}

const char* jsonground = "{ \"type\": \"tilelayer\", \"name\": \"ground\", \"width\": 4, \"height\": 3,"
                         " \"data\": [1,1,1,1, 1,1,1,1, 1,1,1,1] }";
// The same as the ground but for its name, as it is meant to be repeated and a second layer named
// ground is refused.
const char* jsonfloor = "{ \"type\": \"tilelayer\", \"name\": \"floor\", \"width\": 4, \"height\": 3,"
                        " \"data\": [1,1,1,1, 1,1,1,1, 1,1,1,1] }";
const char* jsonentities = "{ \"type\": \"objectgroup\", \"name\": \"entities\","
                           " \"objects\": [ { \"name\": \"player\", \"x\": 16, \"y\": 16 } ] }";

// Layers inside n groups, each inside the last.
std::string jsongroups(int n, const std::string& inside)
{
    std::string open, close;
    // Each group adds an object and an array, so 40 groups nest 80 levels deep, which is still
    // under the limit of 100.
    for (int i = 0; i < n; i++) {
        open += "{ \"type\": \"group\", \"name\": \"g\", \"layers\": [";
        close += "] }";
    }
    return open + inside + close;
}

std::string tmxmap(const std::string& layers)
{
    return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" "
           "tileheight=\"16\">\n <tileset firstgid=\"1\" source=\"a.tsx\"/>\n" + layers + "</map>\n";
}

const char* tmxground = "<layer name=\"ground\" width=\"4\" height=\"3\"><data encoding=\"csv\">"
                        "1,1,1,1,1,1,1,1,1,1,1,1</data></layer>\n";
const char* tmxfloor = "<layer name=\"floor\" width=\"4\" height=\"3\"><data encoding=\"csv\">"
                       "1,1,1,1,1,1,1,1,1,1,1,1</data></layer>\n";
const char* tmxentities = "<objectgroup name=\"entities\"><object name=\"player\" x=\"16\" y=\"16\"/></objectgroup>\n";

std::string repeated(const std::string& text, int n, const char* between = "")
{
    std::string all;
    // The text between is put before each copy but the first, so the list has no comma too many. A
    // count of 0 gives an empty string.
    for (int i = 0; i < n; i++)
        all += (i ? between : "") + text;
    return all;
}

} // namespace

// Maps built to exhaust the converter: nesting and layers beyond what any
// Tiled map holds are refused before they cost more than the file's size.
TEST_F(Built, DeepNestingAndTooManyLayersAreRefused)
{
    // Two layers, which count towards the limit: with 254 more the map has 256 and converts, with
    // 298 more it has 300 and does not.
    std::string base = std::string(jsonground) + ", " + jsonentities;
    const struct {
        const char* name;
        std::string file, text, why; // why "": converts
    } cases[] = {
        {"40 nested groups", "deep40.tmj", jsonmap(jsongroups(40, base)), ""},
        {"5,000 nested groups", "deep5k.tmj", jsonmap(jsongroups(5000, base)), "nested deeper than 100 levels"},
        {"100,000 nested arrays", "deep100k.tmj",
         jsonmap(base + ", " + std::string(100000, '[') + std::string(100000, ']')), "nested deeper than 100 levels"},
        {"a deep tileset", "deepset.tmj",
         "{ \"type\": \"map\", \"orientation\": \"orthogonal\", \"width\": 4, \"height\": 3, \"tilewidth\": 16, "
         "\"tileheight\": 16, \"tilesets\": [ { \"firstgid\": 1, \"source\": \"deep.tsj\" } ], \"layers\": [" + base + "] }",
         "tileset " + file("deep.tsj") + ": nested deeper than 100 levels"},
        {"5,000 nested groups in TMX", "deep5k.tmx",
         tmxmap(repeated("<group>", 5000) + tmxground + tmxentities + repeated("</group>", 5000)),
         "XML_ELEMENT_DEPTH_EXCEEDED"},
        {"256 layers", "layers256.tmj", jsonmap(base + ", " + repeated(jsonfloor, 254, ", ")), ""},
        {"300 layers", "layers300.tmj", jsonmap(base + ", " + repeated(jsonfloor, 298, ", ")),
         "the map holds more than 256 layers"},
        {"300 layers in TMX", "layers300.tmx", tmxmap(tmxground + repeated(tmxfloor, 298) + tmxentities),
         "the map holds more than 256 layers"},
    };
    // Written before the loop, since the map that names this tileset is read in one of its rounds.
    spill(file("deep.tsj"), "{ \"tilewidth\": 16, \"tiles\": " + std::string(5000, '[') + std::string(5000, ']') + " }");
    for (const auto& c : cases) {
        spill(file(c.file), c.text);
        int bad = m->readtmx(file(c.file).c_str());
        // An empty reason means that the map must convert, so the wanted result is 0 for it and 1
        // for the others. The search below finds an empty text in any string and so passes for
        // those maps.
        EXPECT_EQ(bad, !c.why.empty()) << c.name << ": " << m->why;
        EXPECT_NE(m->why.find(c.why), std::string::npos) << c.name << ": got \"" << m->why << "\", want \"" << c.why << "\"";
    }
}

// A tileset, a picture or a map that is a named pipe is refused at once: the
// program never waits on it.
TEST_F(Built, NamedPipesAreRefusedWithoutWaiting)
{
    std::string tool = std::string(VEK_RUN VEK_BUILD_DIR) + "/tmx2vek", err = file("err.txt");
    const struct {
        const char* name;
        const char* map;
        const char* pipe;
        const char* lead; // the message before the pipe's path
    } cases[] = {
        {"the map", "pipe.tmx", "pipe.tmx", ""},
        {"a tileset", "several.tmx", "a.tsx", "tileset "},
        {"a tileset picture", "several.tmj", "b.png", "tileset b: picture "},
    };
    for (const auto& c : cases) {
        // The pipe takes the place of the real file, and mkfifo() fails on a name that exists.
        fs::remove(file(c.pipe));
        ASSERT_EQ(mkfifo(file(c.pipe).c_str(), 0600), 0) << c.name;
        // Opening a pipe for reading waits until somebody writes to it. If the converter did so,
        // timeout would end it after 20 seconds with a status other than 1.
        int status = system(("timeout 20 " + tool + " " + file(c.map) + " " + file("OUT.VEK") + " 2>" + err).c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.name << ": " << slurp(err);
        std::string want = *c.lead ? std::string(c.lead) + file(c.pipe) + ": not a regular file" : "not a regular file";
        EXPECT_EQ(slurp(err), "tmx2vek: " + file(c.map) + ": " + want + "\n") << c.name;
        fs::remove(file(c.pipe));
        // Puts back what came from the fixtures: the third case's map needs a.tsx, which was a
        // pipe in the second.
        if (fs::exists(fixtures + "built/" + c.pipe))
            fs::copy_file(fixtures + "built/" + c.pipe, file(c.pipe));
    }
}

// Twenty thousand entities of one name: one warning for the name, with the count.
TEST_F(Scratch, EntitiesSharingANameWarnOnceForTheName)
{
    std::string text = slurp(fixtures + "csv.tmx");
    // Together with the fixture's own gate the names come to 20000, 2 and 3 entities, which covers
    // the wording for a pair and for more. The name 7 also reads as a number, and that must be
    // said once, not three times.
    std::string more = repeated("<object name=\"twin\" x=\"16\" y=\"16\"/>", 20000) +
                       repeated("<object name=\"7\" x=\"16\" y=\"16\"/>", 3) + "<object name=\"gate\" x=\"0\" y=\"0\"/>";
    text.insert(text.find("</objectgroup>"), more);
    spill(file("many.tmx"), text);
    ASSERT_EQ(m->readtmx(file("many.tmx").c_str()), 0) << m->why;
    std::vector<std::string> want = {"20000 entities are named \"twin\": scripts reach only the last one",
                                     "two entities are named \"gate\": scripts reach only the later one",
                                     "3 entities are named \"7\": scripts reach only the last one",
                                     "entity name \"7\" reads as the number 7 in scripts"};
    std::vector<std::string> got;
    // Leaves out the warnings the fixture earns for other reasons. Both lists are sorted, so the
    // order of the warnings does not matter.
    for (const std::string& w : m->warnings)
        if (w.find("named") != std::string::npos || w.find("reads as") != std::string::npos)
            got.push_back(w);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

// The names a map gives its script, sheet and background are ones the game
// opens; a name it would refuse is refused here, before any file is written.
TEST_F(Scratch, TheNamesAMapGivesKeepToTheGamesRule)
{
    const struct {
        const char* property;
        const char* value;
        const char* why; // nullptr: accepted
    } cases[] = {
        {"scriptname", "../evil.PCX", "the map property scriptname \"../evil.PCX\": "},
        {"tilename", "/etc/x.PCX", "the map property tilename \"/etc/x.PCX\": "},
        {"backname", "a\\\\b.PCX", "the map property backname \"a\\\\b.PCX\": "},
        {"scriptname", "inn/CELLAR.TXT", nullptr},
        {"title", "../any title", nullptr},
    };
    std::string text = slurp(fixtures + "csv.tmx");
    for (const auto& c : cases) {
        std::string changed = text;
        std::string prop = std::string("<property name=\"") + c.property + "\" value=\"";
        // Finds the start of the value behind its opening quote; the replacement then runs up to
        // the closing one.
        size_t at = changed.find(prop) + prop.size();
        changed.replace(at, changed.find('"', at) - at, c.value);
        spill(file("named.tmx"), changed);
        int bad = m->readtmx(file("named.tmx").c_str());
        EXPECT_EQ(bad, c.why != nullptr) << c.property << " = " << c.value << ": " << m->why;
        if (c.why) {
            // Looking backwards from position 0 can match only at the start, so the reason must
            // begin with this text.
            EXPECT_EQ(m->why.rfind(c.why, 0), 0u) << c.property << ": got \"" << m->why << "\", want \"" << c.why << "\"";
        }
    }
}

// A built sheet named inside a subfolder of GFX/ is written there.
TEST_F(Built, ASheetNamedInASubfolderIsWrittenThere)
{
    std::string text = slurp(file("several.tmx"));
    // The search text does not match the enclosing properties tag, whose name goes on differently,
    // so the new ones land inside it and before the first. The map names its own background, for
    // which no picture is expected.
    text.insert(text.find("<property"), "<property name=\"tilename\" value=\"sub/x.PCX\"/>"
                                        "<property name=\"backname\" value=\"far/away/y.PCX\"/>");
    spill(file("sub.tmx"), text);
    fs::create_directories(dir / "MAPS");
    ASSERT_EQ(m->readtmx(file("sub.tmx").c_str()), 0) << m->why;
    // A map that needed no new sheet would write no picture, and the test would say nothing about
    // the subfolder.
    ASSERT_EQ(m->built, 1);
    ASSERT_EQ(m->writegame(file("MAPS/SUB.VEK").c_str(), nullptr), 0) << m->why;
    EXPECT_TRUE(fs::is_regular_file(dir / "GFX/sub/x.PCX"));
    EXPECT_TRUE(fs::is_regular_file(dir / "MAPS/SUB.VEK"));
}

// A map smaller than the grid that can be walked out of (a free cell on its
// right or bottom edge) has every cell beyond it blocked; a framed one keeps
// them as they are. Either way the map goes through Tiled at its own size.
TEST_F(Scratch, TheCellsBeyondAMapBlockWhenItCanBeWalkedOutOf)
{
    const struct {
        const char* name;
        const char* row; // the collision layer's row replaced (nullptr: none)
        const char* by;
        int beyond;
    } cases[] = {
        {"framed", nullptr, nullptr, 0},
        {"open on the right", "258,0,0,0,258,\n258,0,0,0,258", "258,0,0,0,258,\n258,0,0,0,0", 1},
        {"open at the bottom", "258,258,258,258,258\n</data>", "258,258,0,258,258\n</data>", 1},
    };
    std::string text = slurp(fixtures + "csv.tmx");
    for (const auto& c : cases) {
        std::string changed = text;
        if (c.row)
            changed.replace(changed.find(c.row), strlen(c.row), c.by);
        spill(file("edge.tmx"), changed);
        ASSERT_EQ(m->readtmx(file("edge.tmx").c_str()), 0) << c.name << ": " << m->why;
        for (int i = 0; i < MAPCELLS; i++) {
            // Only the cells outside the 5x4 map are compared; those inside differ between the
            // cases.
            int inside = i % MAPW < 5 && i / MAPW < 4;
            ASSERT_TRUE(inside || m->collision[i] == c.beyond) << c.name << ": cell (" << i % MAPW << ", " << i / MAPW << ")";
        }
        ASSERT_EQ(m->writetmx(file("back.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 0)
            << c.name << ": " << m->why;
        // The grid holds 128x128 cells, but the export must find the size the map had and write
        // that.
        EXPECT_NE(slurp(file("back.tmx")).find("width=\"5\" height=\"4\""), std::string::npos) << c.name;
        std::unique_ptr<Vekmap> back(new Vekmap);
        ASSERT_EQ(back->readtmx(file("back.tmx").c_str()), 0) << c.name << ": " << back->why;
        EXPECT_TRUE(back->bytes() == m->bytes()) << c.name << ": the way through Tiled changed the bytes";
    }
    // A map file made before the cells beyond were blocked still goes through whole.
    m->collision[127 * MAPW + 127] = 0;
    ASSERT_EQ(m->writetmx(file("old.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 0) << m->why;
    std::unique_ptr<Vekmap> back(new Vekmap);
    ASSERT_EQ(back->readtmx(file("old.tmx").c_str()), 0) << back->why;
    EXPECT_TRUE(back->bytes() == m->bytes()) << "an open map with a free cell beyond it changed on the way through Tiled";
}
