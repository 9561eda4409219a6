// Text and the script text box on the text layer: the five shaded bands and
// the frame of a box, shadowed text, the box opening and closing by 12
// pixels a tick with its colours, and where the words go and wrap.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "script/Vekscrpt.h"
#include <allegro.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Worked out at each call, because makecol() packs for the colour depth in force at that moment.
int mask() { return makecol(255, 0, 255); }

int red(int r) { return makecol(r, 0, 0); }

// "row:r,g,b" as column() writes it, for colours as the 16-bit picture
// keeps them.
std::string at(int y, int r, int g, int b)
{
    // Packing and unpacking gives the expected text the same rounding as a pixel read back. In 16
    // bits, red 60 keeps only 60 >> 3 = 7 and does not come back as 60.
    int c = makecol(r, g, b);
    return std::to_string(y) + ":" + std::to_string(getr(c)) + "," + std::to_string(getg(c)) + "," +
           std::to_string(getb(c));
}

std::string bands(std::initializer_list<std::string> parts)
{
    // Joined by single spaces, the separator column() uses, so the two strings can be compared
    // whole.
    std::string t;
    for (const std::string& p : parts)
        t += (t.empty() ? "" : " ") + p;
    return t;
}

// Declared first in a test, it clears the layer before and after. The destructor also runs when an
// ASSERT leaves the test early, so no open box or pending word reaches the next test. The
// constructor leaves scripting.hold alone; tests that need it set it themselves.
struct Freshlayer {
    Freshlayer()
    {
        gfx.clearover();
        gfx.boxh = 0;
    }
    ~Freshlayer()
    {
        gfx.clearover();
        gfx.boxh = 0;
        scripting.hold = 0;
        scripting.wordlen = 0;
    }
};

// The colour of the overlay down a column, from row y0 to y1, as the rows
// where each colour starts: "row:colour" for every change.
std::string column(int x, int y0, int y1)
{
    std::string t;
    // No pixel of the 16-bit layer reads as -1, so row y0 always begins the first entry.
    int last = -1;
    for (int y = y0; y <= y1; y++) {
        int c = getpixel(gfx.overlay, x, y);
        if (c != last) {
            char s[48];
            snprintf(s, sizeof s, "%s%d:%d,%d,%d", t.empty() ? "" : " ", y, getr(c), getg(c), getb(c));
            t += s;
            last = c;
        }
    }
    return t;
}

TEST(Textbox, ABoxHasFiveBandsDarkestAtTheTopAndAFrame)
{
    Freshlayer f;
    gfx.dobox(0, 0, 100, 50);
    // The frame takes rows 0 and 50. Each band is 50 / 5 = 10 rows high, starting at 1, 11, 21, 31
    // and 41, and red rises by 10 from 60 to 100; the frame cuts the last band to nine rows.
    EXPECT_EQ(column(50, 0, 60), bands({at(0, 255, 200, 200), at(1, 60, 0, 0), at(11, 70, 0, 0), at(21, 80, 0, 0),
                                        at(31, 90, 0, 0), at(41, 100, 0, 0), at(50, 255, 200, 200),
                                        at(51, 255, 0, 255)}));
    EXPECT_EQ(getpixel(gfx.overlay, 0, 25), makecol(255, 200, 200)) << "left edge";
    EXPECT_EQ(getpixel(gfx.overlay, 100, 25), makecol(255, 200, 200)) << "right edge";
    EXPECT_EQ(getpixel(gfx.overlay, 101, 25), mask()) << "right of the box";
}

TEST(Textbox, ClearingErasesToTheMaskColour)
{
    Freshlayer f;
    gfx.dobox(0, 0, 100, 50);
    gfx.clearover(10, 10, 20, 20);
    EXPECT_EQ(getpixel(gfx.overlay, 10, 10), mask());
    EXPECT_EQ(getpixel(gfx.overlay, 20, 20), mask()) << "both corners are included";
    // Row 21 is the first of the third band, hence red 80.
    EXPECT_EQ(getpixel(gfx.overlay, 21, 21), red(80)) << "next to the erased square";
    gfx.clearover();
    EXPECT_EQ(getpixel(gfx.overlay, 50, 45), mask());
}

// Every pixel of a 100x20 region from (x, y) on the overlay.
std::vector<int> region(int x, int y)
{
    std::vector<int> p;
    for (int j = 0; j < 20; j++)
        for (int i = 0; i < 100; i++)
            p.push_back(getpixel(gfx.overlay, x + i, y + j));
    return p;
}

TEST(Textbox, TextIsShadowedOneRightOneDown)
{
    Freshlayer f;
    gfx.dotext(20, 20, "Wig");
    int text = 0, shadowed = 0;
    for (int y = 20; y < 32; y++)
        for (int x = 20; x < 60; x++) {
            if (getpixel(gfx.overlay, x, y) != makecol(255, 128, 128))
                continue;
            text++;
            int below = getpixel(gfx.overlay, x + 1, y + 1);
            // The pixel diagonally below may be text instead of shadow, because strokes of the
            // letters cover the shadow where they overlap.
            EXPECT_TRUE(below == makecol(255, 128, 128) || below == makecol(64, 0, 0))
                << "below right of (" << x << ", " << y << ") is " << getr(below) << "," << getg(below);
            shadowed += below == makecol(64, 0, 0);
        }
    // Without these two counts the test would pass on an empty layer, since the check in the loop
    // runs only for text pixels.
    EXPECT_GT(text, 5) << "the text colour is drawn";
    EXPECT_GT(shadowed, 0) << "some shadow shows";
    gfx.clearover();
    gfx.dotext(10, 100, "HP:", 20);
    std::vector<int> withnumber = region(10, 100);
    // Both forms are drawn at the same spot on a cleared layer, so the regions must match pixel by
    // pixel.
    gfx.clearover();
    gfx.dotext(10, 100, "HP: 20");
    EXPECT_EQ(withnumber, region(10, 100)) << "the number form writes the text, a space and the number";
}

TEST(Textbox, OpensByTwelvePixelsATickAndSaysWhenOpen)
{
    Freshlayer f;
    scripting.hold = 1;
    for (int k = 1; k <= 7; k++) {
        gfx.textbox(1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
        // Six steps reach 72; a seventh full step would give 84, so the height stops at 80. That
        // same step drops scripting.hold to 0, which tells the script the box is open.
        int h = k < 7 ? 12 * k : 80;
        EXPECT_EQ(gfx.boxh, h) << "step " << k;
        EXPECT_EQ(scripting.hold, k < 7 ? 1 : 0) << "step " << k;
        // The top frame is on row 4, so the bottom one is on row 4 + h: row 16 after the first
        // step and 84 when open.
        EXPECT_EQ(getpixel(gfx.overlay, 100, 4 + h), makecol(255, 200, 200)) << "bottom frame, step " << k;
        EXPECT_EQ(getpixel(gfx.overlay, 100, 5 + h), mask()) << "below the box, step " << k;
    }
    EXPECT_EQ(gfx.textx, TEXTBOXX + 6);
    EXPECT_EQ(gfx.texty, TEXTBOXY + 4);
    // At full height each band is 80 / 5 = 16 rows, starting at 5, 21, 37, 53 and 69, with the
    // last one cut short by the frame on row 84.
    EXPECT_EQ(column(100, 4, 85), bands({at(4, 255, 200, 200), at(5, 60, 0, 0), at(21, 70, 0, 0), at(37, 80, 0, 0),
                                         at(53, 90, 0, 0), at(69, 100, 0, 0), at(84, 255, 200, 200),
                                         at(85, 255, 0, 255)}));
    EXPECT_EQ(getpixel(gfx.overlay, 4, 40), makecol(255, 200, 200)) << "left frame";
    EXPECT_EQ(getpixel(gfx.overlay, 315, 40), makecol(255, 200, 200)) << "right frame";
    EXPECT_EQ(getpixel(gfx.overlay, 316, 40), mask());
}

TEST(Textbox, ClosesByTwelvePixelsATickDarkerAsItShrinks)
{
    Freshlayer f;
    scripting.hold = 1;
    // Seven steps open the box fully, to the height of 80 that the closing heights below count
    // down from.
    for (int k = 0; k < 7; k++)
        gfx.textbox(1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    strcpy(scripting.word, "Hello");
    scripting.wordlen = 5;
    gfx.textbox(0, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    // Opening left this at 0. Setting it to 1 shows that the steps in between leave it alone and
    // only the last one changes it to 2.
    scripting.hold = 1;
    // Each height is 12 less than the one before, from 80. After 8 a full step would give -4, so
    // the seventh call ends at 0.
    const int heights[] = {68, 56, 44, 32, 20, 8};
    for (int h : heights) {
        gfx.textbox(-1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
        EXPECT_EQ(gfx.boxh, h);
        EXPECT_EQ(scripting.hold, 1) << "height " << h;
        // A closing box has a single fill whose red equals its height. At height 68 the fill
        // covers rows 5 to 71, the frame is on row 72 and the mask colour starts at row 73.
        EXPECT_EQ(column(100, 4, 90), bands({at(4, 255, 200, 200), at(5, h, 0, 0), at(4 + h, 255, 200, 200),
                                             at(5 + h, 255, 0, 255)}))
            << "height " << h;
        // Row 10 crosses the line of text and still lies inside the smallest box, whose fill
        // covers rows 5 to 11.
        for (int x = 10; x < 60; x++)
            ASSERT_NE(getpixel(gfx.overlay, x, 10), makecol(255, 128, 128)) << "the text is erased, height " << h;
    }
    gfx.textbox(-1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    EXPECT_EQ(gfx.boxh, 0);
    EXPECT_EQ(scripting.hold, 2) << "closed";
    EXPECT_EQ(column(100, 0, 100), at(0, 255, 0, 255)) << "nothing left";
}

TEST(Textbox, WordsFollowEachOtherAndWrapBeforeTheRightEdge)
{
    Freshlayer f;
    scripting.hold = 1;
    for (int k = 0; k < 7; k++)
        gfx.textbox(1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    int space = text_length(gfx.myfont, " ");
    // Sets the word and its length together, as mode 0 needs both, and takes the length from the
    // stored copy in case the word was cut to fit.
    auto write = [](const char* w) {
        snprintf(scripting.word, sizeof scripting.word, "%s", w);
        scripting.wordlen = strlen(scripting.word);
        gfx.textbox(0, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    };
    int wide = text_length(gfx.myfont, "Hello");
    write("Hello");
    EXPECT_EQ(gfx.textx, TEXTBOXX + 6 + wide + space) << "after the first word";
    EXPECT_EQ(gfx.texty, TEXTBOXY + 4);
    // Words may reach up to 4 pixels short of the box's right side. Setting textx by hand below
    // puts the end of the word exactly on this limit, then one pixel past it.
    const int edge = TEXTBOXX + TEXTBOXW - 4;
    gfx.textx = edge - wide;
    write("Hello");
    EXPECT_EQ(gfx.texty, TEXTBOXY + 4) << "a word ending exactly at the edge stays on the line";
    gfx.textx = edge - wide + 1;
    write("Hello");
    // A line is 10 pixels high, so the offset from the top of the box goes from 4 to 14, and to 24
    // at the next wrap.
    EXPECT_EQ(gfx.texty, TEXTBOXY + 14) << "one pixel wider goes to the next line";
    EXPECT_EQ(gfx.textx, TEXTBOXX + 12 + wide + space) << "later lines start 12 pixels in";
    int before = gfx.textx;
    // The word buffer still holds "Hello", so it is the length alone that decides whether
    // something is written.
    scripting.wordlen = 0;
    gfx.textbox(0, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    EXPECT_EQ(gfx.textx, before) << "wordlen 0 writes nothing";
    // In a box 40 pixels wide, a word wider than its line still moves down
    // and runs past the right edge.
    snprintf(scripting.word, sizeof scripting.word, "WWWWWWWWWWWW");
    scripting.wordlen = 12;
    ASSERT_GT(text_length(gfx.myfont, scripting.word), 40);
    // With a width of 40 the limit is 36 pixels in and a wrapped line starts at 12, leaving 24.
    // The word cannot fit there either, yet it moves down just one line and is then drawn.
    gfx.textbox(0, TEXTBOXX, TEXTBOXY, 40, TEXTBOXH);
    EXPECT_EQ(gfx.texty, TEXTBOXY + 24) << "a word wider than its line";
    EXPECT_GT(gfx.textx, TEXTBOXX + 40) << "runs past the edge";
    // Modes other than 1, 0 and -1 must change nothing: the sampled pixels, the writing position
    // and the box height are compared before and after the call.
    for (int mode : {2, -2, 5}) {
        std::vector<int> was = region(4, 4);
        int x = gfx.textx, h = gfx.boxh;
        gfx.textbox(mode, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
        EXPECT_EQ(region(4, 4), was) << "mode " << mode;
        EXPECT_EQ(gfx.textx, x) << "mode " << mode;
        EXPECT_EQ(gfx.boxh, h) << "mode " << mode;
    }
}

} // namespace
