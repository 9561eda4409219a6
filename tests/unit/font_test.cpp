// The font datafile's check before the library reads it: every cut of the
// demo font, every byte of it damaged, packed, colour and old-format fonts;
// whatever the check lets through loads and draws every character.
#include "testgame.h"
#include "gfx/Gfx.h"
#include <allegro.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace {

std::string demofont()
{
    std::ifstream in("gfx/myfont.dat", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the demo font's parts lie: the object's type, its font data, the
// first range's kind and the first glyph's width.
enum { FONTTYPE = 30, FONTDATA = 42, RANGEKIND = 46, FIRSTWIDTH = 55 };

TEST(Font, TheDemoFontPassesUnderAnyCaseOfItsName)
{
    ASSERT_EQ(demofont().size(), 1767u);
    for (const char* name : {"myfont", "MyFont"})
        EXPECT_EQ(fontfault("gfx/myfont.dat", name), nullptr) << name;
    const char* why = fontfault("gfx/myfont.dat", "other");
    EXPECT_TRUE(why && strstr(why, "no object \"other\"")) << (why ? why : "accepted");
}

TEST(Font, EveryCutOfTheDemoFontIsRefused)
{
    std::string font = demofont();
    for (size_t len = 0; len < font.size(); len++) {
        writefile("gfx/cut.dat", font.substr(0, len));
        EXPECT_NE(fontfault("gfx/cut.dat", "myfont"), nullptr) << "cut at " << len << " bytes";
    }
}

// Each byte set to 0, to 255 and with its top bit flipped: refused, or a
// font the library loads and draws every character of.
TEST(Font, EveryDamagedByteIsRefusedOrDrawsSafely)
{
    std::string font = demofont();
    BITMAP* page = create_bitmap(64, 32);
    char text[225];
    for (int c = 32; c < 256; c++)
        text[c - 32] = (char)c;
    text[224] = 0;
    int loaded = 0;
    for (size_t at = 0; at < font.size(); at++)
        for (int value : {0, 255, (unsigned char)font[at] ^ 0x80}) {
            std::string bad = font;
            bad[at] = (char)value;
            writefile("gfx/bad.dat", bad);
            if (fontfault("gfx/bad.dat", "myfont"))
                continue;
            FONT* f = loadfont("gfx/bad.dat", "myfont");
            ASSERT_TRUE(f) << "byte " << at << " = " << value << " passed the check but did not load";
            textout_ex(page, f, text, -8, 0, makecol(255, 255, 255), -1);
            EXPECT_GE(text_length(f, text), 0) << "byte " << at << " = " << value;
            destroy_font(f);
            loaded++;
        }
    destroy_bitmap(page);
    EXPECT_GT(loaded, 100) << "glyph bits changed are still a font";
}

TEST(Font, FontsTheGameDoesNotReadAreRefusedWithTheirReason)
{
    std::string font = demofont();
    auto poke = [&](size_t at, std::string bytes) { return font.substr(0, at) + bytes + font.substr(at + bytes.size()); };
    // The font object's two sizes (packed and unpacked), each two bytes more
    // than its data, in the datafile's big-endian order.
    size_t more = font.size() - FONTDATA + 2;
    std::string sizes = {0, 0, (char)(more >> 8), (char)more};
    const struct {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        {"packed", poke(0, "slh!"), "packed"},
        {"not a datafile", poke(0, "GIF8"), "not an Allegro datafile"},
        {"a packed object", poke(FONTDATA - 8, "\xff\xff\xff\x00"), "packed"},
        {"a colour font", poke(RANGEKIND, "\x08"), "colour font"},
        {"the old format", poke(FONTDATA, std::string("\0\x08", 2)), "old datafile format"},
        {"no ranges", poke(FONTDATA + 2, std::string("\0\0", 2)), "no characters"},
        {"not a font", poke(FONTTYPE, "BMP "), "is not a font"},
        {"a glyph too wide", poke(FIRSTWIDTH, "\xff\xff"), "larger than 32767"},
        {"a glyph past the end", poke(FIRSTWIDTH, "\x7f\xff"), "runs past the font's end"},
        {"data after the glyphs", poke(FONTDATA - 8, sizes + sizes) + "xy", "longer than its glyphs"},
        {"a count past the file", poke(8, "\x7f\0\0\0"), "counts more objects"},
    };
    for (const auto& c : cases) {
        writefile("gfx/bad.dat", c.file);
        const char* why = fontfault("gfx/bad.dat", "myfont");
        EXPECT_TRUE(why && strstr(why, c.reason)) << c.name << ": " << (why ? why : "accepted") << ", wanted "
                                                  << c.reason;
    }
}

} // namespace
