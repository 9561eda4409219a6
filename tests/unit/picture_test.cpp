// Pictures: one test picture in every format and variant the game reads,
// loaded as a map's background and compared with the frame; tile sheets,
// backgrounds, sprite sheets and script pictures of other sizes; and
// damaged files of each format refused with the old picture kept.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <gtest/gtest.h>

namespace {

// Pixel (x, y) of the 8x6 test picture is colours[(x + 2 * y) % 8].
const int colours[8][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
                           {0, 0, 0},   {255, 255, 0}, {0, 255, 255}, {128, 128, 128}};

// The pictures, written once into GFX/P/ of the test game.
void makepictures()
{
    static int made = 0;
    if (made++)
        return;
    std::string cmd = "python3 '" VEK_FIXTURES "/pictures/make.py' '" + testdir() + "/GFX/P'";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
}

// Loads a map with the player alone on (60, 60), every ground cell past
// the animation table the given tile, on this tile sheet and background;
// returns what the load says.
int picturemap(const char* tiles, const char* back, int tile = 0)
{
    Mapfile m;
    m.add("player", 60, 60);
    snprintf(m.tilename, 16, "%s", tiles);
    snprintf(m.backname, 16, "%s", back);
    memset(m.ground + 256, tile, sizeof m.ground - 256);
    m.write("PIC.VEK");
    freshmap("KEEP.VEK");
    int failed = map.load("PIC.VEK");
    // No wipe: the frame shows the new map at once.
    transition = 0;
    clear_to_color(gfx.pic, makecol(255, 0, 255));
    return failed;
}

// The frame's pixel at game pixel (x, y), on an odd row of the frame.
int frame(int x, int y) { return getpixel(gfx.frame(), 2 * x, 2 * y + 1); }

std::string rgbtext(int c)
{
    return "(" + std::to_string(getr(c)) + "," + std::to_string(getg(c)) + "," + std::to_string(getb(c)) + ")";
}

int near(int c, const int* want)
{
    return abs(getr(c) - want[0]) <= 12 && abs(getg(c) - want[1]) <= 12 && abs(getb(c) - want[2]) <= 12;
}

std::string errors(std::function<void()> run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

struct Keepmap {
    Keepmap()
    {
        Mapfile m;
        m.add("player", 60, 60);
        m.write("KEEP.VEK");
    }
};

TEST(Pictures, EveryFormatShowsAsDrawn)
{
    makepictures();
    Keepmap keep;
    // kind 0: the eight colours; 1: the first two; 2: grey levels; 3: black and white.
    const struct {
        const char* file;
        int kind;
    } files[] = {{"B24.BMP", 0},    {"B8.BMP", 0},    {"B4.BMP", 0},     {"B1.BMP", 1},       {"B8RLE.BMP", 0},
                 {"B4RLE.BMP", 0},  {"BOS2.BMP", 0},  {"BTOP.BMP", 0},   {"B565.BMP", 0},     {"P24.PCX", 0},
                 {"P8.PCX", 0},     {"P8RAW.PCX", 0}, {"PCXNAMED.BMP", 0}, {"T24.TGA", 0},    {"T24RLE.TGA", 0},
                 {"T8MAP.TGA", 0},  {"T16.TGA", 0},   {"TGREY.TGA", 2},  {"LILBM.LBM", 0},    {"LPBM.LBM", 0},
                 {"T15.TGA", 0},    {"T8MAP16.TGA", 0}, {"T8MAP15.TGA", 0},
                 {"N24.PNG", 0},    {"N48.PNG", 0},   {"N32.PNG", 0},    {"N8PAL.PNG", 0},    {"N4PAL.PNG", 0},
                 {"NGREY.PNG", 2},  {"NGREYA.PNG", 2}, {"NGREY1.PNG", 3}, {"NLACED.PNG", 0},  {"PNGNAMED.PCX", 0}};
    for (auto file : files) {
        const char* f = file.file;
        std::string back = std::string("P/") + f;
        ASSERT_EQ(picturemap("TESTTILES.PCX", back.c_str()), 0) << f;
        runticks(1);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 8; x++) {
                int i = (x + 2 * y) % 8, grey[3] = {32 * i, 32 * i, 32 * i}, bw = 255 * (i % 2), mono[3] = {bw, bw, bw};
                const int* want = file.kind == 2 ? grey : file.kind == 3 ? mono : colours[file.kind == 1 ? i % 2 : i];
                EXPECT_TRUE(near(frame(x, y), want)) << f << " at (" << x << ", " << y << "): shows "
                                                    << rgbtext(frame(x, y)) << ", drawn (" << want[0] << ","
                                                    << want[1] << "," << want[2] << ")";
            }
        EXPECT_EQ(frame(300, 10), makecol(0, 0, 0)) << f << ": a small background lies on black";
        EXPECT_EQ(frame(10, 200), makecol(0, 0, 0)) << f << ": a small background lies on black";
    }
}

TEST(Pictures, SheetsAndPicturesOfAnySize)
{
    makepictures();
    Keepmap keep;
    int red = makecol(255, 0, 0), blue = makecol(0, 0, 255);

    // A larger background shows its top-left 320x240.
    ASSERT_EQ(picturemap("TESTTILES.PCX", "P/BIG.PCX"), 0);
    runticks(1);
    EXPECT_EQ(rgbtext(frame(319, 239)), rgbtext(red)) << "the background's corner";
    EXPECT_EQ(rgbtext(frame(318, 238)), rgbtext(blue)) << "beside the corner";

    // A tile sheet's first 128 columns hold its tiles; it may be taller.
    const struct {
        int tile, r, g, b;
    } tiles[] = {{1, 255, 255, 0}, {8, 0, 0, 255}, {7, 0, 0, 255}, {255, 0, 0, 255}};
    for (auto t : tiles) {
        ASSERT_EQ(picturemap("P/WIDE.PCX", "TESTBG.PCX", t.tile), 0) << "tile " << t.tile;
        runticks(1);
        EXPECT_EQ(rgbtext(frame(4, 4)), rgbtext(makecol(t.r, t.g, t.b))) << "tile " << t.tile;
    }

    // A sprite sheet as tall as its highest sprite needs.
    BITMAP* tall = loadpicture("GFX/P/TALL.PCX");
    ASSERT_TRUE(tall);
    BITMAP* saved = gfx.sprites.pic;
    gfx.sprites.make(tall);
    clear_bitmap(gfx.buffer);
    gfx.putsprite(5, 5, 200, 0, 0, 0, 0, 0);
    EXPECT_EQ(rgbtext(getpixel(gfx.buffer, 5 * 16 + 8, 5 * 16 - 16 + 8)), rgbtext(makecol(0, 255, 0))) << "sprite 200";
    gfx.sprites.make(saved);
    destroy_bitmap(tall);

    // A larger script picture shows its top-left 320x240.
    startsection("loadpic P/BIG.PCX");
    runticks(1);
    EXPECT_EQ(rgbtext(getpixel(gfx.pic, 319, 239)), rgbtext(red));
    EXPECT_EQ(rgbtext(getpixel(gfx.pic, 318, 238)), rgbtext(blue));
    EXPECT_EQ(gfx.pic->w, 320);
    EXPECT_EQ(gfx.pic->h, 240);
    clear_to_color(gfx.pic, makecol(255, 0, 255));
}

// Each damaged file is refused, by the check alone and by the loader, with
// one line naming it, and the background already shown stays.
TEST(Pictures, DamagedFilesAreRefusedAndTheOldPictureKept)
{
    makepictures();
    Keepmap keep;
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"RLE4SHORT.BMP", "run-length data is cut short"},
        {"RLE4DEEP.BMP", "claims RLE4 compression for 32-bit pixels"},
        {"RLE4WIDE.BMP", "run-length data runs outside the picture"},
        {"RLE8LOW.BMP", "run-length data runs outside the picture"},
        {"BITS7.BMP", "has 7 bits per pixel"},
        {"V5HEAD.BMP", "a 124-byte header"},
        {"CUT.BMP", "BMP picture is cut short"},
        {"FAROFF.BMP", "pixels start outside the file"},
        {"HUGE.BMP", "100000x100000, more than the 16777216 pixels"},
        {"CUT.PCX", "PCX picture is cut short"},
        {"NOPAL.PCX", "no 256-colour palette"},
        {"BITS4.PCX", "neither 8-bit paletted nor 24-bit"},
        {"BACKWARDS.PCX", "it has no pixels"},
        {"CMAP300.TGA", "more than 256 colours"},
        {"PASTEND.TGA", "packet runs past the end of the picture"},
        {"CUT.TGA", "TGA picture is cut short"},
        {"BITS12.TGA", "bits per pixel its kind does not allow"},
        {"CUTBODY.LBM", "LBM picture is cut short"},
        {"PLANES12.LBM", "neither 1 to 8 bit planes"},
        {"RUNPAST.LBM", "packed data runs outside its row"},
        {"EMPTYFORM.LBM", "LBM picture is cut short"},
        {"CUT.PNG", "PNG picture: the chunk at byte 33 claims 37 bytes, more than the file holds"},
        {"BIGCHUNK.PNG", "PNG picture: the chunk at byte 33 claims 1342177304 bytes, more than the file holds"},
        {"BADCRC.PNG", "PNG picture: IHDR: CRC error"},
        {"HUGE.PNG", "100000x100000, more than the 16777216 pixels"},
        {"WIDE.PNG", "Image width exceeds user limit in IHDR"},
        {"BADKIND.PNG", "Invalid color type in IHDR"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(picturemap("TESTTILES.PCX", "P/B24.BMP"), 0) << c.file;
        std::string path = testdir() + "/GFX/P/" + c.file;
        const char* why = picturefault(path.c_str());
        EXPECT_TRUE(why && strstr(why, c.reason)) << c.file << ": " << (why ? why : "accepted") << ", wanted "
                                                  << c.reason;
        std::string back = std::string("P/") + c.file;
        Mapfile m;
        m.add("player", 60, 60);
        snprintf(m.backname, 16, "%s", back.c_str());
        m.write("BAD.VEK");
        int loaded = 0;
        std::string err = errors([&] { loaded = map.load("BAD.VEK"); });
        EXPECT_EQ(loaded, 1) << c.file;
        EXPECT_NE(err.find("GFX/" + back + ": "), std::string::npos) << c.file << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.file << ": " << err;
        runticks(1);
        EXPECT_TRUE(near(frame(0, 0), colours[0])) << c.file << ": the old background shows " << rgbtext(frame(0, 0));
    }
}

// Every cut of each test picture, and its header bytes and every seventh
// byte after them set to 0, to 255 and flipped: refused, or a picture of
// the size its file gives, never a fault (the sanitizers watch the reads).
TEST(Pictures, CutAndDamagedFilesOfEveryFormatLoadSafelyOrNotAtAll)
{
    makepictures();
    const char* files[] = {"B24.BMP",  "B8.BMP",  "B4.BMP",    "B1.BMP",    "B8RLE.BMP", "B4RLE.BMP", "BOS2.BMP",
                           "BTOP.BMP", "B565.BMP", "P24.PCX",  "P8.PCX",    "P8RAW.PCX", "T24.TGA",   "T24RLE.TGA",
                           "T8MAP.TGA", "T16.TGA", "TGREY.TGA", "LILBM.LBM", "LPBM.LBM",  "N24.PNG",   "N8PAL.PNG",
                           "NTRNS.PNG", "NGREY1.PNG", "NLACED.PNG"};
    testing::internal::CaptureStderr();
    for (const char* f : files) {
        std::ifstream in(testdir() + "/GFX/P/" + f, std::ios::binary);
        std::string good(std::istreambuf_iterator<char>(in), {});
        std::vector<std::pair<std::string, std::string>> variants;
        for (size_t len = 0; len < good.size(); len++)
            variants.push_back({"cut at " + std::to_string(len), good.substr(0, len)});
        for (size_t at = 0; at < good.size(); at += at < 64 ? 1 : 7)
            for (int v : {0, 255, (unsigned char)good[at] ^ 0x80}) {
                std::string bad = good;
                bad[at] = (char)v;
                variants.push_back({"byte " + std::to_string(at) + " = " + std::to_string(v), bad});
            }
        for (const auto& v : variants) {
            writefile("GFX/P/DAMAGED", v.second);
            BITMAP* b = loadpicture("GFX/P/DAMAGED");
            if (b) {
                EXPECT_EQ(picturefault("GFX/P/DAMAGED"), nullptr) << f << ", " << v.first;
                EXPECT_LE((long)b->w * b->h, 1L << 24) << f << ", " << v.first;
                destroy_bitmap(b);
            }
        }
    }
    testing::internal::GetCapturedStderr();
}

// A script's picture is read as its content says, whatever its name; one
// that is no picture leaves the old one.
TEST(Pictures, AScriptPictureIsReadByItsContentWhateverItsName)
{
    makepictures();
    writefile("GFX/P/WORDS.PCX", "not a picture at all, only words");
    const struct {
        const char* name;
        int shows;
    } cases[] = {{"P/PCXNAMED.BMP", 1}, {"P/P8RAW.PCX", 1}, {"P/B24.BMP", 1}, {"P/T24.TGA", 1},
                 {"P/N24.PNG", 1},      {"P/PNGNAMED.PCX", 1}, {"P/WORDS.PCX", 0}};
    for (auto c : cases) {
        startsection(std::string("loadpic ") + c.name);
        transition = 0;
        clear_to_color(gfx.pic, makecol(8, 16, 24));
        std::string err = errors([] { runticks(1); });
        int first = getpixel(gfx.pic, 0, 0);
        if (c.shows) {
            EXPECT_TRUE(near(first, colours[0])) << c.name << " shows " << rgbtext(first);
        } else {
            EXPECT_EQ(first, makecol(8, 16, 24)) << c.name << ": the old picture stays";
            EXPECT_NE(err.find("not a BMP, LBM, PCX, PNG or TGA picture"), std::string::npos) << c.name << ": " << err;
        }
    }
    clear_to_color(gfx.pic, makecol(255, 0, 255));
}

// PNG pixels less than half opaque are the mask colour: alpha 127 is, 128
// is not; a palette picture's transparent colour is too.
TEST(Pictures, PngPixelsLessThanHalfOpaqueAreTheMaskColour)
{
    makepictures();
    int mask = makecol(255, 0, 255);
    BITMAP* a = loadpicture((testdir() + "/GFX/P/NALPHA.PNG").c_str());
    ASSERT_TRUE(a);
    EXPECT_EQ(getpixel(a, 0, 0), mask) << "alpha 127";
    for (int x = 1; x < 8; x++)
        EXPECT_TRUE(near(getpixel(a, x, 0), colours[x % 8])) << "alpha " << 127 + x << " shows " << rgbtext(getpixel(a, x, 0));
    EXPECT_TRUE(near(getpixel(a, 0, 1), colours[2])) << "opaque";
    destroy_bitmap(a);
    BITMAP* t = loadpicture((testdir() + "/GFX/P/NTRNS.PNG").c_str());
    ASSERT_TRUE(t);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            int i = (x + 2 * y) % 8;
            EXPECT_TRUE(i == 0 ? getpixel(t, x, y) == mask : near(getpixel(t, x, y), colours[i]))
                << "(" << x << ", " << y << ") colour " << i << " shows " << rgbtext(getpixel(t, x, y));
        }
    destroy_bitmap(t);
}

} // namespace
