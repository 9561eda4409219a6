// The demo's pictures and font as the build made them with vekart, read the
// way the game reads them, and vekart's own checks of a bad source. The
// pictures come from the test game's copy of data/.
#include "gfx/Pngfile.h"
#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>
#include <tinyxml2.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Owns one Allegro bitmap for the length of a scope, so a test that leaves early through a failed
// ASSERT still frees it. bmp is NULL when the load fails, which is why the tests assert it before
// reading through it. Pass the raw bmp around, not the struct: a copy would destroy the same
// bitmap a second time.
struct Bitmap {
    BITMAP* bmp;
    explicit Bitmap(const char* path) : bmp(load_bitmap(path, NULL)) {}
    explicit Bitmap(BITMAP* b) : bmp(b) {}
    ~Bitmap()
    {
        if (bmp)
            destroy_bitmap(bmp);
    }
};

// Counts the pixels of a rectangle that are not the mask colour.
int ink(BITMAP* b, int x, int y, int w, int h)
{
    // getpixel gives -1 outside the bitmap, and that is not the mask colour, so a rectangle
    // reaching over the edge counts the outside as ink.
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            n += getpixel(b, i, j) != bitmap_mask_color(b);
    return n;
}

// Compares two w x h rectangles of one bitmap by raw pixel value and stops at the first
// difference. Mask pixels take part like the others, so a moved outline counts as a change.
int same(BITMAP* b, int x1, int y1, int x2, int y2, int w, int h)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (getpixel(b, x1 + i, y1 + j) != getpixel(b, x2 + i, y2 + j))
                return 0;
    return 1;
}

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string scratchdir()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal. The result points into it and is copied into the returned string.
    char tmpl[] = "/tmp/vekart.XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

// Runs vekart; returns its exit status and what it said on standard error.
int vekart(const std::string& args, std::string* said)
{
    std::string dir = scratchdir();
    // VEK_RUN and VEK_BUILD_DIR are joined to the text by the compiler, so both must be string
    // literals. The whole line goes through the shell: args may hold several words, and a caller
    // whose path needs quotes puts them in itself.
    std::string cmd = std::string(VEK_RUN VEK_BUILD_DIR "/vekart ") + args + " 2>" + dir + "/err.txt";
    int status = system(cmd.c_str());
    *said = slurp(dir + "/err.txt");
    std::string rm = "rm -rf '" + dir + "'";
    if (system(rm.c_str()) != 0)
        ADD_FAILURE() << rm;
    // -1 lies outside the range of exit statuses, so a command that ended abnormally matches
    // neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In the same order as the tsx list of the test that walks both with one index; a sheet added here
// needs its tileset at the same place there.
const char* tilesheets[] = {"GFX/TOWN.PCX", "GFX/HOUSE.PCX", "GFX/WORLDMAP.PCX"};

// The ids with the property animated = true in a Tiled tileset.
std::set<int> animated(const char* tsx)
{
    // Stays empty when the tileset cannot be read, which the calling test then reports as a sheet
    // without animated tiles.
    std::set<int> ids;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(tsx) != tinyxml2::XML_SUCCESS)
        return ids;
    for (auto* t = doc.RootElement()->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        // A tile may have no properties element; the inner loop then starts at nullptr and does
        // nothing.
        auto* props = t->FirstChildElement("properties");
        for (auto* p = props ? props->FirstChildElement("property") : nullptr; p; p = p->NextSiblingElement("property"))
            if (!strcmp(p->Attribute("name"), "animated") && !strcmp(p->Attribute("value"), "true"))
                ids.insert(t->IntAttribute("id"));
    }
    return ids;
}

} // namespace

TEST(Art, PicturesHaveTheSizesTheGameExpects)
{
    // A width of 0 marks a picture that only has to exist and be readable; its size is not
    // compared.
    struct Case {
        const char* path;
        int w, h;
    } cases[] = {
        {"GFX/TOWN.PCX", 128, 512},   {"GFX/HOUSE.PCX", 128, 512},  {"GFX/WORLDMAP.PCX", 128, 512},
        {"GFX/TOWNBG.PCX", 320, 240}, {"GFX/HOUSEBG.PCX", 320, 240}, {"GFX/SKY.PCX", 320, 240},
        {"GFX/LETTER.PCX", 320, 240}, {"GFX/PORTRAIT.PCX", 320, 240}, {"gfx/sprites.pcx", 192, 4096},
        {"tiled/town.png", 0, 0},     {"tiled/house.png", 0, 0},    {"tiled/worldmap.png", 0, 0},
        {"tiled/collision.png", 0, 0},
    };
    for (const Case& c : cases) {
        if (!c.w) {
            EXPECT_EQ(access(c.path, R_OK), 0) << c.path << " was not made";
            continue;
        }
        Bitmap b(c.path);
        ASSERT_TRUE(b.bmp) << c.path << " does not load";
        EXPECT_EQ(b.bmp->w, c.w) << c.path;
        EXPECT_EQ(b.bmp->h, c.h) << c.path;
    }
}

TEST(Art, TileSheetsKeepTheirFixedTiles)
{
    // Pairs with tilesheets by index: the tileset says which tiles are animated, the picture shows
    // whether they really have two frames.
    const char* tsx[] = {"tiled/town.tsx", "tiled/house.tsx", "tiled/worldmap.tsx"};
    for (int s = 0; s < 3; s++) {
        Bitmap b(tilesheets[s]);
        ASSERT_TRUE(b.bmp) << tilesheets[s];
        EXPECT_EQ(ink(b.bmp, 0, 0, 16, 16), 0) << tilesheets[s] << ": tile 0 is not all mask colour";
        std::set<int> anim = animated(tsx[s]);
        EXPECT_FALSE(anim.empty()) << tsx[s] << " has no animated tile";
        for (int t : anim) {
            // The sheet holds 8 x 32 = 256 tiles, but animated ones must come from the first 128.
            EXPECT_LT(t, 128) << tsx[s] << ": animated tile " << t;
            // Tiles lie 8 to a row, 16 pixels square, and the second frame is the next id, which
            // may start a new row: for t = 7 it is tile 8, at (0, 16).
            EXPECT_GT(ink(b.bmp, (t + 1) % 8 * 16, (t + 1) / 8 * 16, 16, 16), 0)
                << tilesheets[s] << ": animated tile " << t << " has no second frame " << t + 1;
            EXPECT_FALSE(same(b.bmp, t % 8 * 16, t / 8 * 16, (t + 1) % 8 * 16, (t + 1) / 8 * 16, 16, 16))
                << tilesheets[s] << ": animated tile " << t << " does not change";
        }
        // the trail tile and its four footprints
        for (int t = 248; t <= 252; t++) {
            // 256 is 16 x 16, so not one pixel may be mask colour. Tiles 248 to 252 are the first
            // five of the last row, y = 496.
            EXPECT_EQ(ink(b.bmp, t % 8 * 16, t / 8 * 16, 16, 16), 256) << tilesheets[s] << ": trail tile " << t << " has holes";
            if (t > 248) {
                // Tile 248 is the first of row 31, hence the fixed x of 0; a footprint equal to it
                // would not be visible on the trail.
                EXPECT_FALSE(same(b.bmp, 0, 31 * 16, t % 8 * 16, 31 * 16, 16, 16))
                    << tilesheets[s] << ": footprint tile " << t << " looks like the trail tile 248";
            }
        }
    }
}

TEST(Art, CommittedTilesetsMatchTheirSources)
{
    // Each name stands for a source in art/ and a tileset in tiled/. The source is turned into a
    // tileset again in a scratch directory and compared with the committed one, so a change to
    // either must come with a newly generated tileset.
    const char* names[] = {"town", "house", "worldmap", "collision"};
    std::string dir = scratchdir();
    for (const char* n : names) {
        std::string out = dir + "/" + n + ".tsx", said;
        std::string args = std::string("tsx " VEK_DEMO_DIR "/art/") + n + ".txt " + out;
        ASSERT_EQ(vekart(args, &said), 0) << args << ": " << said;
        std::string committed = std::string(VEK_DEMO_DIR "/tiled/") + n + ".tsx";
        EXPECT_EQ(slurp(out), slurp(committed)) << committed << " is out of date: run vekart " << args;
    }
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

TEST(Art, SpriteSheetHoldsThePointerAndEveryFrame)
{
    // The sheet is a grid of 16 x 32 frames, 12 to a row, with sprite s in the row starting at y =
    // s * 32. Row 0 belongs to the pointer, so characters and objects start at 1.
    Bitmap b("gfx/sprites.pcx");
    ASSERT_TRUE(b.bmp);
    int mask = bitmap_mask_color(b.bmp);
    // the pointer: its tip is the hot spot, drawn dark, and nothing else in row 0
    int tip = getpixel(b.bmp, 16, 0);
    EXPECT_NE(tip, mask) << "no pointer tip at (16, 0)";
    // The three channels add up to at most 765, so a sum below 200 means a dark pixel of whatever
    // hue.
    EXPECT_LT(getr(tip) + getg(tip) + getb(tip), 200) << "the pointer's tip is not its dark outline";
    EXPECT_GT(ink(b.bmp, 16, 0, 8, 8), 12) << "the pointer at (16, 0) is nearly empty";
    // The pointer's 8 x 8 square lies inside row 0, so taking its ink from the row's leaves what
    // is drawn elsewhere in it.
    EXPECT_EQ(ink(b.bmp, 0, 0, 192, 32) - ink(b.bmp, 16, 0, 8, 8), 0) << "row 0 holds more than the pointer";
    // Sprites that do not walk: their frames must all equal the standing one, while for the others
    // a walking frame must differ from it.
    const int objects[] = {10, 11, 13};
    for (int s = 1; s <= 16; s++) {
        int object = std::find(std::begin(objects), std::end(objects), s) != std::end(objects);
        for (int col = 0; col < 12; col++) {
            int x = col * 16, y = s * 32;
            EXPECT_GT(ink(b.bmp, x, y, 16, 32), 30) << "sprite " << s << " frame " << col << " is empty";
            // The last 6 of the frame's 32 lines must hold some ink, or the figure would seem to
            // float above its tile.
            EXPECT_GT(ink(b.bmp, x, y + 26, 16, 6), 0) << "sprite " << s << " frame " << col << " does not stand on its tile";
            // Columns come in threes, one group for each direction, and the first of each group is
            // the standing frame. The other two are compared with it: column 5 with column 5 - 2 =
            // 3.
            if (col % 3 == 0)
                continue;
            int stands = same(b.bmp, x, y, (col - col % 3) * 16, y, 16, 32);
            if (object) {
                EXPECT_TRUE(stands) << "object " << s << " frame " << col << " differs from its standing frame";
            } else {
                EXPECT_FALSE(stands) << "sprite " << s << " walking frame " << col << " is its standing frame";
            }
        }
    }
    // Rows up to 127 exist because the sheet is 4096 = 128 * 32 pixels high.
    for (int s = 17; s < 128; s++)
        EXPECT_EQ(ink(b.bmp, 0, s * 32, 192, 32), 0) << "free sprite row " << s << " is not empty";
}

TEST(Art, FontLoadsAndIsProportional)
{
    DATAFILE* d = load_datafile_object("gfx/myfont.dat", "myfont");
    ASSERT_TRUE(d) << "gfx/myfont.dat has no object myfont";
    ASSERT_EQ(d->type, DAT_FONT);
    // The font belongs to the datafile object, so f may be used only until the unload at the end
    // of the test.
    FONT* f = (FONT*)d->dat;
    EXPECT_GE(text_height(f), 7);
    EXPECT_LE(text_height(f), 10) << "lines of text step 10 pixels";
    EXPECT_LT(text_length(f, "i"), text_length(f, "M"));
    EXPECT_GE(text_length(f, " "), 3);
    EXPECT_LE(text_length(f, " "), 4);
    for (int c = 32; c < 127; c++) {
        // text_length takes a string, so each character is wrapped in one of its own. Codes 32 to
        // 126 are ASCII and read the same in UTF-8.
        char s[2] = {(char)c, 0};
        EXPECT_GT(text_length(f, s), 1) << "character " << c << " has no width";
    }
    Bitmap b(create_bitmap(32, 16));
    clear_to_color(b.bmp, bitmap_mask_color(b.bmp));
    // The background of -1 leaves the mask colour around the letter, so ink counts the letter's
    // own pixels alone.
    textout_ex(b.bmp, f, "A", 0, 0, makecol(255, 128, 128), -1);
    EXPECT_GT(ink(b.bmp, 0, 0, 32, 16), 8) << "'A' draws too few pixels";
    // The last column of a glyph's width must stay blank, since that column is what keeps
    // neighbouring letters apart.
    EXPECT_EQ(ink(b.bmp, text_length(f, "A") - 1, 0, 1, 16), 0) << "'A' has no spacing column";
    unload_datafile_object(d);
}

TEST(Vekart, BadSourcesAreReportedWithFileAndLine)
{
    const char* head = "colour g 336633\nsheet 32 16\n";
    std::string row16(16, 'g'), tile16;
    for (int i = 0; i < 16; i++)
        tile16 += row16 + "\n";
    struct Case {
        const char* name;
        std::string source;
        int line;
        const char* cause;
    } cases[] = {
        {"row too wide", std::string(head) + "tile 1 x\n" + row16 + "g\n", 4, "row is 17 wide, expected 16"},
        {"unknown colour", std::string(head) + "tile 1 x\n" + row16 + "\n" + "gggz" + row16.substr(4) + "\n", 5,
         "unknown colour 'z'"},
        {"rows missing", std::string(head) + "tile 1 x\n" + row16 + "\n", 3, "expected 16 rows, found 1"},
        {"tile 0 drawn", std::string(head) + "tile 0 x = 1\n", 3, "tile 0 stays empty"},
        {"drawn twice", "colour g 336633\nsheet 48 16\ntile 1 x\n" + tile16 + "tile 2 y = 1\n\ntile 1 z = 2\n", 22,
         "tile 1 is drawn twice (first at line 3)"},
        {"copy of nothing", std::string(head) + "tile 1 x = 1\n", 3, "\"1\" is not drawn yet"},
        {"animated too high", "colour g 336633\nsheet 128 512\ntile 130 w anim = 0\n", 3, "animated tile 130 must be below 128"},
        {"second frame missing", std::string(head) + "tile 1 w anim\n" + tile16, 3,
         "tile 1 is animated but its second frame 2 is not drawn"},
        {"near mask colour", "colour m fc02fc\n", 1, "turns into the mask colour"},
        {"unknown command", std::string(head) + "tiel 1 x\n", 3, "unknown command \"tiel\""},
        {"no sheet", "tile 1 x\n", 1, "before the \"sheet\" line"},
        {"terminal codes in a word", std::string(head) + "\x1b]0;owned\a\x1b[2J 1 x\n", 3,
         "unknown command \"\\x1b]0;owned\\x07\\x1b[2J\""},
    };
    std::string dir = scratchdir();
    for (const Case& c : cases) {
        // The cases share one directory: bad.txt is written anew each time, and out.pcx must never
        // appear, as one left by an earlier case would also fail those after it.
        std::string src = dir + "/bad.txt", said;
        std::ofstream(src) << c.source;
        int status = vekart("draw " + src + " " + dir + "/out.pcx", &said);
        std::string where = src + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_NE(said.find(where), std::string::npos) << c.name << ": expected " << where << ", got " << said;
        EXPECT_NE(said.find(c.cause), std::string::npos) << c.name << ": expected \"" << c.cause << "\", got " << said;
        // The first newline must also be the last character, so each bad source yields a single
        // message line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": not one line: " << said;
        // Words quoted from the source must have their control characters spelled out, as in \x1b,
        // so that printing the message cannot change the terminal.
        EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << c.name << ": raw control codes: " << said;
        EXPECT_NE(access((dir + "/out.pcx").c_str(), F_OK), 0) << c.name << ": a picture was written";
    }
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

TEST(Vekart, BadFontSourcesAreReportedWithFileAndLine)
{
    // where follows the source's path in the message. It usually holds the line number, but
    // missing glyphs belong to no line, so there it holds the start of the message instead. The
    // two bytes c3 a4 are UTF-8 for character 228, which is why "code 228" counts as drawing it
    // twice; c5 81 is 321, just past Latin-1.
    struct Case {
        const char* name;
        std::string source;
        std::string where;
        const char* cause;
    } cases[] = {
        {"uneven rows", "height 2\nchar A\n##\n#\n", ":4: ", "row is 1 wide, expected 2"},
        {"wrong row count", "height 3\nchar A\n##\n##\n", ":2: ", "expected 3 rows, found 2"},
        {"stray pixel", "height 1\nchar A\n#x\n", ":3: ", "only '#' and '.'"},
        {"glyphs missing", "height 1\nchar A\n#\n", ": no glyph for character(s) 32 33", ""},
        {"twice", "height 1\nchar A\n#\n\nchar A\n#\n", ":5: ", "drawn twice (first at line 2)"},
        {"twice, as letter and number", "height 1\nchar \xc3\xa4\n#\n\ncode 228\n#\n", ":5: ", "drawn twice (first at line 2)"},
        {"a control character of Latin-1", "height 1\ncode 150\n#\n", ":2: ", "outside 32..126 and 160..255"},
        {"beyond Latin-1", "height 1\nchar \xc5\x81\n#\n", ":2: ", "character 321 is outside 32..126 and 160..255"},
        {"two characters", "height 1\nchar ab\n#\n", ":2: ", "X one character of Latin-1, in UTF-8"},
    };
    std::string dir = scratchdir();
    for (const Case& c : cases) {
        std::string src = dir + "/font.txt", said;
        std::ofstream(src) << c.source;
        EXPECT_EQ(vekart("font " + src + " " + dir + "/out.dat", &said), 1) << c.name;
        EXPECT_NE(said.find(src + c.where), std::string::npos) << c.name << ": expected " << src + c.where << ", got " << said;
        EXPECT_NE(said.find(c.cause), std::string::npos) << c.name << ": expected \"" << c.cause << "\", got " << said;
        EXPECT_NE(access((dir + "/out.dat").c_str(), F_OK), 0) << c.name << ": a font was written";
    }
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

TEST(Pngfile, WritesEveryDepthAsRgb)
{
    std::string dir = scratchdir();
    // One file name serves all four depths, so each save after the first also has to replace an
    // existing picture.
    for (int depth : {15, 16, 24, 32}) {
        Bitmap b(create_bitmap_ex(depth, 3, 2));
        ASSERT_TRUE(b.bmp) << depth;
        // The first colour is Allegro's mask colour for these depths; it must be written as an
        // ordinary colour, not dropped or made transparent.
        const int rgb[6][3] = {{255, 0, 255}, {0, 0, 0}, {255, 255, 255}, {248, 128, 0}, {0, 64, 200}, {96, 160, 32}};
        for (int i = 0; i < 6; i++)
            putpixel(b.bmp, i % 3, i / 3, makecol_depth(depth, rgb[i][0], rgb[i][1], rgb[i][2]));
        std::string path = dir + "/shot.png";
        ASSERT_EQ(savepng(path.c_str(), b.bmp), 0) << depth;
        // A finished save must leave nothing under the .tmp name beside the picture.
        EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0) << depth << ": the temporary file stayed";
        png_image img = {};
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str())) << depth;
        // Must be set before PNG_IMAGE_SIZE is used, because the size depends on the format: 3 x 2
        // pixels of 3 bytes are the 18 of px. The assertion on the size keeps the read within that
        // array.
        img.format = PNG_FORMAT_RGB;
        unsigned char px[18];
        ASSERT_EQ(PNG_IMAGE_SIZE(img), sizeof px) << depth;
        ASSERT_TRUE(png_image_finish_read(&img, NULL, px, 0, NULL)) << depth;
        for (int i = 0; i < 6; i++) {
            int c = getpixel(b.bmp, i % 3, i / 3);
            // Expected values come from the bitmap and not from rgb, because 15 and 16 bits do not
            // keep every value: a red of 248 is stored there as 31 and read back as 255.
            int want[3] = {getr_depth(depth, c), getg_depth(depth, c), getb_depth(depth, c)};
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(px[3 * i + k], want[k]) << "depth " << depth << " pixel " << i << " channel " << k;
        }
    }
    Bitmap b(create_bitmap_ex(16, 4, 4));
    // The folder does not exist, so the save must fail with 1 and leave no temporary file.
    std::string nowhere = dir + "/no/such/folder/shot.png";
    EXPECT_EQ(savepng(nowhere.c_str(), b.bmp), 1);
    EXPECT_NE(access((nowhere + ".tmp").c_str(), F_OK), 0);
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
}

namespace {

// A character sheet written here: three frames across and four rows down,
// each frame fw x fh of one colour per (row, frame), its top-left corner
// transparent (alpha 0) and, beside it, a block only partly opaque.
void charpng(const std::string& path, int fw, int fh)
{
    // A Python program inside the shell's double quotes, so a backslash is written four times: C++
    // leaves two, the shell one. The path is passed as an argument. k is the side of the block
    // that shrinks to one pixel of a 16-wide frame, at least 1. Of the second block the first
    // (k*k+1)//2 pixels are opaque: 2 of 4 for k = 2, 5 of 9 for k = 3, and all of it for k = 1.
    // The rest has the colour (40r+20, 60f+30, 100), which tells row and frame apart.
    std::string cmd = "python3 -c \"import struct,zlib,sys\n"
                      "fw,fh=" + std::to_string(fw) + "," + std::to_string(fh) + "\n"
                      "w,h=3*fw,4*fh\n"
                      "def px(x,y):\n"
                      " r,f,u,v=y//fh,x//fw,x%fw,y%fh\n"
                      " k=max(1,fw//16)\n"
                      " if u<k and v<k: return (0,0,0,0)\n"
                      " if k<=u<2*k and v<k: return (9,9,9,255 if (u-k)+v*k<(k*k+1)//2 or k==1 else 0)\n"
                      " return (40*r+20,60*f+30,100,255)\n"
                      "raw=b''.join(b'\\\\0'+bytes(c for x in range(w) for c in px(x,y)) for y in range(h))\n"
                      "ch=lambda t,d:struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
                      "open(sys.argv[1],'wb').write(b'\\\\x89PNG\\\\r\\\\n\\\\x1a\\\\n'+ch(b'IHDR',struct.pack('>IIBBBBB',w,h,8,6,0,0,0))+ch(b'IDAT',zlib.compress(raw))+ch(b'IEND',b''))\" '" +
                      path + "'";
    // ASSERT needs a function returning void, and a failure here leaves only this function, not
    // the calling test.
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

} // namespace

// Character sheets in the common layout go into the sprite sheet as one
// sprite: each direction's row into its game columns, the middle frame
// standing, scaled by whole numbers, transparent where the sheet is; every
// other sprite stays as it was.
TEST(Vekart, CharacterSheetsBecomeASpriteOfTheSheet)
{
    std::string dir = scratchdir(), said;
    // tall is the frame's height once scaled to 16 wide: 32x64 becomes 16x32, 48x48 becomes 16x16,
    // 8x16 becomes 16x32. row follows from order, as the game's groups start at column 0 for down,
    // 3 for left, 6 for up and 9 for right.
    const struct {
        const char* what;
        int fw, fh, tall;
        const char* order;
        int row[4]; // the game's first column for each row of the sheet
    } cases[] = {
        {"32x64 frames, halved", 32, 64, 32, "down,left,right,up", {0, 3, 9, 6}},
        {"16x32 frames", 16, 32, 32, "up,right,down,left", {6, 9, 0, 3}},
        {"48x48 frames, a third", 48, 48, 16, "down,left,right,up", {0, 3, 9, 6}},
        {"8x16 frames, doubled", 8, 16, 32, "down,up,left,right", {0, 6, 3, 9}},
    };
    for (auto c : cases) {
        std::string png = dir + "/char.png", sheet = dir + "/sprites.pcx";
        charpng(png, c.fw, c.fh);
        // A fresh copy for each case, so that an earlier case's sprite 20 cannot pass for this
        // one's and the game's own sheet stays as it is for the comparison.
        ASSERT_EQ(system(("cp gfx/sprites.pcx '" + sheet + "'").c_str()), 0);
        ASSERT_EQ(vekart("charsheet '" + png + "' '" + sheet + "' 20 --order " + c.order, &said), 0) << c.what << ": " << said;
        Bitmap before("gfx/sprites.pcx"), after(sheet.c_str());
        ASSERT_TRUE(before.bmp && after.bmp) << c.what;
        ASSERT_EQ(after.bmp->h, before.bmp->h) << c.what;
        int mask = bitmap_mask_color(after.bmp);
        // Leaves out y 640 to 671, the row of sprite 20, which is meant to change.
        for (int y = 0; y < after.bmp->h; y++)
            for (int x = 0; x < 192 && y / 32 != 20; x++) {
                ASSERT_EQ(getpixel(after.bmp, x, y), getpixel(before.bmp, x, y)) << c.what << ": (" << x << ", " << y << ") changed";
            }
        // The sheet has its standing frame in the middle, the game has it first.
        const int game[3] = {1, 0, 2}; // the sheet's frame shown in each of the game's three columns
        for (int r = 0; r < 4; r++)
            for (int k = 0; k < 3; k++) {
                // A short frame is set at the bottom of its 32-pixel cell. For the 48x48 case with
                // r = 1 and k = 2, cx is (3 + 2) * 16 = 80, top is 640 + 32 - 16 = 656, and the
                // frame shown is 2.
                int cx = (c.row[r] + k) * 16, top = 20 * 32 + 32 - c.tall, f = game[k];
                std::string at = std::string(c.what) + ", row " + std::to_string(r) + " column " + std::to_string(cx / 16);
                EXPECT_EQ(getpixel(after.bmp, cx, top), mask) << at << ": the transparent corner";
                // When shrinking, the second block becomes the one pixel beside the corner. Frames
                // 8 wide are doubled instead, so their pixel 1 lands on 2 and 3.
                int second = c.fw < 16 ? 16 / c.fw : 1; // where the sheet's second block lands
                EXPECT_EQ(getpixel(after.bmp, cx + second, top), makecol(9, 9, 9)) << at << ": a block at least half opaque";
                EXPECT_EQ(getpixel(after.bmp, cx + 8, top + 8), makecol(40 * r + 20, 60 * f + 30, 100)) << at;
                // The cell's bottom right pixel: it shows that the scaled frame fills the whole
                // width and reaches the ground line.
                EXPECT_EQ(getpixel(after.bmp, cx + 15, 20 * 32 + 31), makecol(40 * r + 20, 60 * f + 30, 100)) << at;
                if (c.tall == 16) {
                    EXPECT_EQ(ink(after.bmp, cx, 20 * 32, 16, 16), 0) << at << ": a 16x16 frame stands at the bottom";
                }
            }
    }
    // What cannot be a character sheet, or a sprite of this one.
    charpng(dir + "/odd.png", 20, 30);
    charpng(dir + "/good.png", 16, 32);
    // args starts with two file names, both taken from the scratch directory; sprites.pcx is the
    // copy the last case above left there, and missing.png is never made.
    const struct {
        const char* args;
        const char* message;
    } bad[] = {
        {"odd.png sprites.pcx 20", "is 60x120: three frames across and four down"},
        {"good.png sprites.pcx 0", "sprite 0: a character is sprite 1 to"},
        {"good.png sprites.pcx 20 --order down,left,down,up", "--order down,left,down,up: the four directions"},
        {"good.png sprites.pcx 20 --key red", "--key red: not --order DIRECTIONS or --key RRGGBB"},
        {"missing.png sprites.pcx 20", "missing.png: cannot read the character sheet"},
    };
    for (auto b : bad) {
        std::string args = std::string(b.args);
        // Splits at the first space to put the directory before both names: "odd.png sprites.pcx
        // 20" becomes the two full paths followed by 20.
        std::string cmd = "charsheet " + dir + "/" + args.substr(0, args.find(' ')) + " " + dir + "/" + args.substr(args.find(' ') + 1);
        EXPECT_EQ(vekart(cmd, &said), 1) << b.args;
        EXPECT_NE(said.find(b.message), std::string::npos) << b.args << ": " << said;
    }
    // A sheet that is not there yet is made, as tall as the sprite needs.
    ASSERT_EQ(vekart("charsheet " + dir + "/good.png " + dir + "/new.pcx 3", &said), 0) << said;
    Bitmap made((dir + "/new.pcx").c_str());
    ASSERT_TRUE(made.bmp);
    // Width and height in one number, so a failure shows both. Sprite 3 needs rows 0 to 3, and 4 *
    // 32 = 128.
    EXPECT_EQ(made.bmp->w * 10000 + made.bmp->h, 192 * 10000 + 128);
    EXPECT_EQ(ink(made.bmp, 0, 0, 192, 96), 0) << "the rows above are empty";
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}
