// The fast composition beside the library's own calls (gfx.slow) on random
// sheets, pictures and positions: tiles and sprites clipped at every edge and
// past the sheet's end, the tilted floor, and the layers merged after each
// kind of writer. Every case must give the same pixels both ways.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <functional>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>

namespace {

std::mt19937 rng(11);

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Half the time at or beside the first or last of lo..hi, else anywhere in it.
int edge(int lo, int hi)
{
    const int near[] = {lo - 1, lo, lo + 1, hi - 1, hi, hi + 1};
    return pick(0, 1) ? near[pick(0, 5)] : pick(lo, hi);
}

int mask() { return makecol(255, 0, 255); }

// Rows of mask colour, rows of solid colour and rows of both, in runs.
void scribble(BITMAP* b)
{
    for (int y = 0; y < b->h; y++) {
        int kind = pick(0, 2);
        for (int x = 0; x < b->w; x++) {
            int m = kind == 0 || (kind == 2 && pick(0, 2) == 0);
            putpixel(b, x, y, m ? mask() : makecol(pick(0, 255), pick(0, 255), pick(0, 200)));
        }
    }
}

// The first pixel where two pictures differ, or "".
std::string differ(BITMAP* a, BITMAP* b)
{
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w && memcmp(a->line[y], b->line[y], a->w * 2); x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): fast " +
                       std::to_string(getpixel(a, x, y)) + ", library " + std::to_string(getpixel(b, x, y));
    return "";
}

// Runs draw on the same buffer fast and through the library; "" when the
// game picture (and the frame, when asked) come out the same.
std::string both(const std::function<void()>& draw, int withframe = 0)
{
    BITMAP* start = create_bitmap(320, 240);
    BITMAP* fast = create_bitmap(320, 240);
    BITMAP* fastframe = create_bitmap(640, 480);
    blit(gfx.buffer, start, 0, 0, 0, 0, 320, 240);
    if (withframe)
        blit(gfx.bigbuffer, fastframe, 0, 0, 0, 0, 640, 480);
    gfx.slow = 0;
    draw();
    if (withframe)
        gfx.frame();
    blit(gfx.buffer, fast, 0, 0, 0, 0, 320, 240);
    std::swap(fastframe, gfx.bigbuffer);
    blit(start, gfx.buffer, 0, 0, 0, 0, 320, 240);
    gfx.slow = 1;
    draw();
    if (withframe)
        gfx.frame();
    gfx.slow = 0;
    std::string d = differ(fast, gfx.buffer);
    if (d.empty() && withframe && !differ(fastframe, gfx.bigbuffer).empty())
        d = "frame " + differ(fastframe, gfx.bigbuffer);
    std::swap(fastframe, gfx.bigbuffer);
    destroy_bitmap(start);
    destroy_bitmap(fast);
    destroy_bitmap(fastframe);
    return d;
}

// Swaps in a sheet for the test and back, making its classes as the loader does.
struct Sheetswap {
    Sheet* sheet;
    BITMAP* saved;
    Sheetswap(Sheet* s, int w, int h) : sheet(s), saved(s->pic)
    {
        BITMAP* b = create_bitmap(w, h);
        scribble(b);
        sheet->make(b);
    }
    ~Sheetswap()
    {
        destroy_bitmap(sheet->pic);
        sheet->make(saved);
    }
};

// Runs of 1 to 20 pixels, each all mask colour, all solid or both: the
// classes of neighbouring 16-pixel columns differ, and change inside them.
void patchwork(BITMAP* b)
{
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w;) {
            int kind = pick(0, 2), n = pick(1, 20);
            for (int end = std::min(b->w, x + n); x < end; x++) {
                int m = kind == 0 || (kind == 2 && pick(0, 1) == 0);
                putpixel(b, x, y, m ? mask() : makecol(pick(0, 255), pick(0, 255), pick(0, 200)));
            }
        }
}

// One draw from a sheet, fast and through the library, onto the same
// picture: "" when the two come out the same.
std::string drawboth(Sheet& sheet, BITMAP* onto, int sx, int sy, int dx, int dy, int w, int h)
{
    BITMAP* fast = create_bitmap(onto->w, onto->h);
    blit(onto, fast, 0, 0, 0, 0, onto->w, onto->h);
    set_clip_rect(fast, onto->cl, onto->ct, onto->cr - 1, onto->cb - 1);
    sheet.draw(fast, sx, sy, dx, dy, w, h);
    masked_blit(sheet.pic, onto, sx, sy, dx, dy, w, h);
    std::string d = differ(fast, onto);
    destroy_bitmap(fast);
    return d;
}

TEST(Fastdraw, DrawsOfEveryPositionAndSizeEqualTheLibrarys)
{
    // The draws that cross or start inside a 16-pixel column, each beside
    // the kind of column that hid the fault.
    const struct {
        const char* what;
        int left, right; // the columns' content: 0 all mask, 1 opaque, 2 mixed
        int sx, w;
    } named[] = {
        {"32 wide, the left column all mask", 0, 1, 0, 32},
        {"from inside an all-mask column", 0, 1, 8, 16},
        {"from inside an opaque column beside a mixed one", 1, 2, 8, 16},
        {"from inside a mixed column beside an opaque one", 2, 1, 8, 16},
    };
    for (auto c : named) {
        BITMAP* b = create_bitmap(32, 16);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 32; x++) {
                int kind = x < 16 ? c.left : c.right;
                putpixel(b, x, y, kind == 0 || (kind == 2 && (x + y) % 2) ? mask() : makecol(x * 8, y * 16, 99));
            }
        Sheet sheet;
        sheet.make(b);
        BITMAP* onto = create_bitmap(64, 32);
        clear_to_color(onto, makecol(10, 200, 30));
        EXPECT_EQ(drawboth(sheet, onto, c.sx, 0, 4, 4, c.w, 16), "") << c.what;
        destroy_bitmap(onto);
        destroy_bitmap(b);
    }

    // Random sheets, some of a width that is no whole number of columns,
    // drawn anywhere (also partly or wholly outside either picture) onto
    // pictures with and without a clip rectangle.
    for (int n = 0; n < 60; n++) {
        BITMAP* b = create_bitmap(pick(1, 100), pick(1, 80));
        patchwork(b);
        Sheet sheet;
        sheet.make(b);
        BITMAP* onto = create_bitmap(pick(1, 90), pick(1, 70));
        scribble(onto);
        if (n % 3 == 0)
            set_clip_rect(onto, pick(0, onto->w - 1), pick(0, onto->h - 1), pick(0, onto->w - 1), pick(0, onto->h - 1));
        for (int k = 0; k < 200; k++) {
            int sx = pick(-20, b->w + 4), sy = pick(-20, b->h + 4), dx = pick(-40, onto->w + 4),
                dy = pick(-40, onto->h + 4), w = pick(-2, 70), h = pick(-2, 50);
            if (k % 4 == 0) // a whole column's width, aligned
                sx = sx / 16 * 16, w = 16 * pick(1, 3);
            std::string d = drawboth(sheet, onto, sx, sy, dx, dy, w, h);
            ASSERT_EQ(d, "") << "sheet " << b->w << "x" << b->h << " onto " << onto->w << "x" << onto->h << " clip "
                             << onto->cl << "," << onto->ct << "-" << onto->cr << "," << onto->cb << ": draw(" << sx
                             << ", " << sy << ", " << dx << ", " << dy << ", " << w << ", " << h << ")";
        }
        destroy_bitmap(onto);
        destroy_bitmap(b);
    }
}

TEST(Fastdraw, TilesClipAsTheLibraryClipsOnEverySheet)
{
    // Full sheets, short ones (tiles past the end draw nothing) and one
    // whose width is not a whole number of tiles.
    const struct {
        int w, h;
    } sheets[] = {{128, 512}, {128, 96}, {72, 200}, {16, 16}};
    for (auto s : sheets) {
        Sheetswap sheet(&gfx.tiles, s.w, s.h);
        scribble(gfx.buffer);
        for (int n = 0; n < 3 * 280; n++) {
            int x = edge(-1, 20), y = edge(-1, 15), tile = n / 3 - 10, xoff = pick(-17, 17), yoff = pick(-17, 17);
            std::string d = both([&] { gfx.puttile(x, y, tile, xoff, yoff); });
            ASSERT_EQ(d, "") << "sheet " << s.w << "x" << s.h << ", puttile(" << x << ", " << y << ", " << tile
                             << ", " << xoff << ", " << yoff << ")";
        }
    }
}

TEST(Fastdraw, SpritesClipAsTheLibraryClips)
{
    const struct {
        int w, h;
    } sheets[] = {{192, 4096}, {100, 330}};
    for (auto s : sheets) {
        Sheetswap sheet(&gfx.sprites, s.w, s.h);
        scribble(gfx.buffer);
        for (int n = 0; n < 300; n++) {
            int x = edge(-1, 20), y = edge(-1, 16), sprite = pick(-3, 140), xoff = pick(-17, 17),
                yoff = pick(-17, 17), facing = pick(0, 12), walking = pick(0, 1), phase = pick(0, 23);
            std::string d = both([&] { gfx.putsprite(x, y, sprite, xoff, yoff, facing, walking, phase); });
            ASSERT_EQ(d, "") << "sheet " << s.w << "x" << s.h << ", putsprite(" << x << ", " << y << ", "
                             << sprite << ", " << xoff << ", " << yoff << ", " << facing << ", " << walking
                             << ", " << phase << ")";
        }
    }
}

TEST(Fastdraw, TheFloorTiltsAsTheLibraryStretches)
{
    // With the processor's byte shuffle where it has one, and without.
    int shuffled = gfx.floormap.shuffled;
    for (int n = 0; n < 40; n++) {
        gfx.floormap.shuffled = n % 2 ? 0 : shuffled;
        scribble(gfx.buffer);
        ASSERT_EQ(both([] { gfx.renderfloor(); }), "") << "picture " << n << ", shuffled " << gfx.floormap.shuffled;
    }
    gfx.floormap.shuffled = shuffled;
    for (int i = 0; i < 240; i++)
        ASSERT_GE(gfx.floormap.srcrow[i], i) << "row " << i << " must read a row not yet tilted";
}

// The layers merged after each writer of them, with the records those writers keep.
TEST(Fastdraw, LayersMergeAsTheLibraryMergesAfterEveryWriter)
{
    freshmap("TOWN.VEK");
    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"a box", [] { gfx.dobox(pick(-10, 300), pick(-10, 230), pick(0, 330), pick(0, 250)); }},
        {"text", [] { gfx.dotext(pick(-20, 300), pick(-10, 235), "Words on the layer"); }},
        {"text and number", [] { gfx.dotext(pick(-20, 300), pick(-10, 235), "Gold", pick(0, 999)); }},
        {"a part erased", [] { gfx.clearover(edge(0, 319), edge(0, 239), edge(0, 319), edge(0, 239)); }},
        {"a band erased", [] { gfx.clearover(edge(0, 0), edge(0, 239), edge(319, 319), edge(0, 239)); }},
        {"a band erased from the right", [] { gfx.clearover(edge(319, 319), edge(0, 239), edge(0, 0), edge(0, 239)); }},
        {"all erased", [] { gfx.clearover(); }},
        {"the text box", [] {
             gfx.textbox(pick(-1, 1), 4, 4, 311, 80);
         }},
        {"the frozen frame", [] {
             scribble(gfx.buffer);
             blit(gfx.buffer, gfx.pic, 0, 0, 0, 0, 320, 240);
             gfx.drawn(gfx.pic, 0, 239);
             transition = 32;
         }},
        {"a step of the wipe", [] {
             if (transition)
                 gfx.dotransition();
         }},
    };
    int n = sizeof writers / sizeof writers[0];
    scribble(gfx.buffer);
    std::string done;
    for (int k = 0; k < 400; k++) {
        int w = pick(0, n - 1);
        writers[w].write();
        done += std::string(writers[w].what) + "; ";
        int saved = transition;
        transition = 0;
        std::string d = both([] { gfx.mergelayers(); }, 1);
        transition = saved;
        ASSERT_EQ(d, "") << "after " << done;
    }
    transition = 0;
    gfx.boxh = 0;
    clear_to_color(gfx.pic, mask());
    gfx.erased(gfx.pic, 0, 0, 319, 239);
    gfx.clearover();
}

} // namespace
