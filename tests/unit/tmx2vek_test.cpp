// Tests of the map converter: Tiled maps in every encoding to the game's map
// file, the refusals of bad maps, the map file layout, and the way back
// (TMX -> VEK -> TMX -> VEK gives the same bytes), also for the demo maps.
#include "tmx2vek/tmxmap.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const std::string fixtures = std::string(VEK_FIXTURES) + "/tmx/";

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder holding copies of the fixture tilesets, removed afterwards.
class Scratch : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<Vekmap> m{new Vekmap};
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("tmx2vek_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : {"tiles.tsx", "collision.tsx"})
            fs::copy_file(fixtures + f, dir / f);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const char* name) { return (dir / name).string(); }
};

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
    for (const char* name : {"xml.tmx", "base64.tmx", "zlib.tmx", "gzip.tmx", "internal.tmx"}) {
        std::vector<unsigned char> got = converted(fixtures + name, why);
        ASSERT_FALSE(got.empty()) << name << ": " << why;
        EXPECT_EQ(got.size(), reference.size()) << name;
        EXPECT_TRUE(got == reference) << name << " differs from csv.tmx";
    }
}

TEST(Tmx2vek, CellsAreLocalIdsWithFlipsMaskedAndTheAnimationTableSet)
{
    Vekmap m;
    ASSERT_EQ(m.readtmx((fixtures + "csv.tmx").c_str()), 0) << m.why;
    struct Cell {
        const char* what;
        const unsigned char* grid;
        int x, y, want;
    };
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
    for (const Cell& c : cells)
        EXPECT_EQ(c.grid[c.y * MAPW + c.x], c.want) << c.what << " at (" << c.x << ", " << c.y << ")";
    EXPECT_STREQ(m.title, "Test map");
    EXPECT_STREQ(m.scriptname, "TEST.TXT");
    EXPECT_STREQ(m.tilename, "TEST.PCX");
    EXPECT_STREQ(m.backname, "TESTBG.PCX");
}

TEST(Tmx2vek, EntitiesInObjectOrderWithTheirProperties)
{
    Vekmap m;
    ASSERT_EQ(m.readtmx((fixtures + "csv.tmx").c_str()), 0) << m.why;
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
        int got[] = {r.sprite, r.xpos, r.ypos, r.wander, r.touch, r.active, r.solid, r.facing};
        int exp[] = {w.sprite, w.x, w.y, w.wander, w.touch, w.active, w.solid, w.facing};
        const char* fields[] = {"sprite", "xpos", "ypos", "wander", "touch", "active", "solid", "facing"};
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(got[f], exp[f]) << w.name << "." << fields[f];
    }
}

TEST(Tmx2vek, MapFileLayoutIsLittleEndianInFileOrder)
{
    Vekmap m;
    strcpy(m.title, "T");
    strcpy(m.scriptname, "S.TXT");
    strcpy(m.tilename, "WORLDMAP.PCX");
    strcpy(m.backname, "B.PCX");
    m.ground[0] = 7;
    m.upper[MAPW + 1] = 8;
    m.collision[MAPCELLS - 1] = 9;
    Maprecord a = {"player", 0x1234, 5, 6, 1, 2, 3, 4, 9};
    Maprecord b = {"neg", -2, 127, 1, 0, 0, 0, 0, 0};
    m.entities = {a, b};
    std::vector<unsigned char> d = m.bytes();
    ASSERT_EQ(d.size(), 49220u + 2 * 25);
    struct Byte {
        const char* what;
        size_t at;
        int want;
    };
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
    Vekmap back;
    ASSERT_EQ(back.frombytes(d), 0) << back.why;
    EXPECT_TRUE(back.bytes() == d) << "decoding and encoding again changed the bytes";
    EXPECT_EQ(back.entities[1].sprite, -2);
}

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
        d.resize(c.size, 0);
        if (c.size >= 49220)
            for (int i = 0; i < 4; i++)
                d[49216 + i] = (unsigned char)((uint32_t)c.count >> (8 * i));
        Vekmap m;
        EXPECT_EQ(m.frombytes(d), 1) << c.name;
        EXPECT_NE(m.why.find(c.why), std::string::npos) << c.name << ": got \"" << m.why << "\", want \"" << c.why << "\"";
        EXPECT_TRUE(m.entities.empty()) << c.name;
    }
}

// Each bad map is the CSV fixture (or another) with one piece of text replaced.
TEST_F(Scratch, BadTiledMapsAreRefusedWithTheirCause)
{
    struct Case {
        const char* name;
        const char* base;
        const char* from;
        const char* to;
        int all; // replace every occurrence, not only the first
        const char* why;
    };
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
        std::string text = slurp(fixtures + c.base);
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name << ": \"" << c.from << "\" is not in " << c.base;
        do {
            text.replace(at, strlen(c.from), c.to);
            at = text.find(c.from, at + strlen(c.to));
        } while (c.all && at != std::string::npos);
        std::string path = file("bad.tmx");
        spill(path, text);
        EXPECT_EQ(m->readtmx(path.c_str()), 1) << c.name << " was accepted";
        EXPECT_NE(m->why.find(c.why), std::string::npos) << c.name << ": got \"" << m->why << "\", want \"" << c.why << "\"";
        EXPECT_TRUE(m->entities.empty()) << c.name << ": a refused map keeps entities";
    }
}

TEST_F(Scratch, WarningsDoNotStopTheConversion)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* warning;
    };
    const Case cases[] = {
        {"small map", "", "", "map size 5x4 is smaller than the 22x17 cells"},
        {"unknown entity property", "name=\"solid\" type", "name=\"solidity\" type", "entity \"guard\": unknown property \"solidity\""},
        {"duplicate names", "name=\"gate\"", "name=\"guard\"", "two entities are named \"guard\""},
        {"numeric name", "name=\"gate\"", "name=\"7gate\"", "entity name \"7gate\" reads as the number 7"},
        {"player on a wall", "x=\"16\" y=\"32\"", "x=\"0\" y=\"0\"", "the player \"player\" starts on a blocked cell (0, 0)"},
        {"no script", "<property name=\"scriptname\" value=\"TEST.TXT\"/>", "", "the map property scriptname is not set"},
        {"other layer", "name=\"decor\"", "name=\"decor\"><layer name=\"notes\"/", "layer \"notes\" ignored"},
    };
    for (const Case& c : cases) {
        std::string text = slurp(fixtures + "csv.tmx");
        if (*c.from)
            text.replace(text.find(c.from), strlen(c.from), c.to);
        std::string path = file("warn.tmx");
        spill(path, text);
        ASSERT_EQ(m->readtmx(path.c_str()), 0) << c.name << ": " << m->why;
        std::string all;
        for (const std::string& w : m->warnings)
            all += w + "\n";
        EXPECT_NE(all.find(c.warning), std::string::npos) << c.name << ": warnings were\n" << all << "want " << c.warning;
    }
}

TEST_F(Scratch, RoundTripThroughTiledGivesTheSameBytes)
{
    std::string why;
    ASSERT_EQ(m->readtmx((fixtures + "csv.tmx").c_str()), 0) << m->why;
    std::vector<unsigned char> first = m->bytes();
    ASSERT_EQ(m->writevek(file("one.VEK").c_str()), 0) << m->why;
    std::unique_ptr<Vekmap> back(new Vekmap);
    ASSERT_EQ(back->readvek(file("one.VEK").c_str()), 0) << back->why;
    ASSERT_EQ(back->writetmx(file("sub/../again.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 1)
        << "writing into a missing folder must fail";
    ASSERT_EQ(back->writetmx(file("again.tmx").c_str(), file("tiles.tsx").c_str(), file("collision.tsx").c_str()), 0)
        << back->why;
    std::string tmx = slurp(file("again.tmx"));
    EXPECT_NE(tmx.find("source=\"tiles.tsx\""), std::string::npos) << "tileset not referred to relatively:\n" << tmx;
    std::unique_ptr<Vekmap> third(new Vekmap);
    ASSERT_EQ(third->readtmx(file("again.tmx").c_str()), 0) << third->why;
    EXPECT_TRUE(third->bytes() == first) << "TMX -> VEK -> TMX -> VEK changed the bytes";

    // Without a collision tileset the collision layer uses the tile gids.
    ASSERT_EQ(back->writetmx(file("plain.tmx").c_str(), file("tiles.tsx").c_str(), nullptr), 0) << back->why;
    ASSERT_EQ(third->readtmx(file("plain.tmx").c_str()), 0) << third->why;
    EXPECT_TRUE(third->bytes() == first) << "export without a collision tileset changed the bytes";
}

TEST_F(Scratch, ExportRefusesWhatCouldNotComeBack)
{
    ASSERT_EQ(m->readtmx((fixtures + "csv.tmx").c_str()), 0) << m->why;
    struct Case {
        const char* name;
        void (*spoil)(Vekmap&);
        const char* why;
    };
    const Case cases[] = {
        {"name without its end", [](Vekmap& f) { memset(f.tilename, 'A', 16); }, "the tilename has no end within its 16 bytes"},
        {"control character", [](Vekmap& f) { f.entities[1].name[0] = '\n'; }, "the entity name holds control characters"},
        {"entity off the grid", [](Vekmap& f) { f.entities[2].xpos = -1; }, "entity \"gate\" lies outside the grid at (-1, 3)"},
        {"odd facing", [](Vekmap& f) { f.entities[1].facing = 4; }, "entity \"guard\" has the facing 4"},
        {"animation byte missing", [](Vekmap& f) { f.ground[8] = 7; }, "animates tile 8, which this map does not"},
    };
    for (const Case& c : cases) {
        Vekmap copy = *m;
        c.spoil(copy);
        EXPECT_EQ(copy.writetmx(file("out.tmx").c_str(), file("tiles.tsx").c_str(), nullptr), 1) << c.name;
        EXPECT_NE(copy.why.find(c.why), std::string::npos) << c.name << ": got \"" << copy.why << "\", want \"" << c.why << "\"";
        EXPECT_FALSE(fs::exists(file("out.tmx"))) << c.name << ": a refused export wrote its file";
    }
}

// The program itself: exit status, the one-line message and no output file.
TEST_F(Scratch, TheProgramRefusesWithOneLineAndWritesNothing)
{
    std::string tool = std::string(VEK_BUILD_DIR) + "/tmx2vek";
    std::string bad = file("bad.tmx"), out = file("OUT.VEK"), err = file("err.txt");
    std::string text = slurp(fixtures + "zlib.tmx");
    text.replace(text.find("compression=\"zlib\""), 18, "compression=\"zstd\"");
    spill(bad, text);
    int status = system((tool + " " + bad + " " + out + " 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(err), "tmx2vek: " + bad + ": layer ground: zstd compression is not supported (save with zlib, gzip or none)\n");
    EXPECT_FALSE(fs::exists(out)) << "a refused conversion wrote its output";

    status = system((tool + " " + fixtures + "gzip.tmx " + out + " 2>" + err).c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
    EXPECT_EQ(fs::file_size(out), 49220u + 3 * 25);
    EXPECT_NE(slurp(err).find("warning: map size 5x4"), std::string::npos) << slurp(err);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "temporary file left: " << e.path();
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
    const Demo demos[] = {{"town", "town.tsx"}, {"house", "house.tsx"}, {"world", "worldmap.tsx"}, {"grove", "town.tsx"}};
    for (const Demo& d : demos) {
        const char* name = d.name;
        fs::path tmx = tiled / (std::string(name) + ".tmx");
        std::unique_ptr<Vekmap> m(new Vekmap), back(new Vekmap);
        ASSERT_EQ(m->readtmx(tmx.c_str()), 0) << name << ": " << m->why;
        for (const std::string& w : m->warnings)
            ADD_FAILURE() << name << " warns: " << w;
        EXPECT_STREQ(m->entities[0].name, "player") << name;
        std::string tileset = (tiled / d.tileset).string();
        std::string out = (scratch / (std::string(name) + ".tmx")).string();
        ASSERT_EQ(m->writetmx(out.c_str(), tileset.c_str(), (tiled / "collision.tsx").c_str()), 0) << name << ": " << m->why;
        ASSERT_EQ(back->readtmx(out.c_str()), 0) << name << ": " << back->why;
        EXPECT_TRUE(back->bytes() == m->bytes()) << name << ": the round trip changed the bytes";
    }
    fs::remove_all(scratch);
}
