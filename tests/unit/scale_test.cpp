// The frame as it is shown: the one-pass scaling with scanlines against the
// library's stretch and line calls, the frame made only when it is read, and
// only the rows that changed sent to the screen.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "gfx/Scale.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// The first pixel where two frames differ, or "" when they are the same.
std::string firstdifference(BITMAP* a, BITMAP* b)
{
    if (a->w != b->w || a->h != b->h)
        return "sizes " + std::to_string(a->w) + "x" + std::to_string(a->h) + " and " + std::to_string(b->w) + "x" +
               std::to_string(b->h);
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (((uint16_t*)a->line[y])[x] != ((uint16_t*)b->line[y])[x])
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                       std::to_string(((uint16_t*)a->line[y])[x]) + " against the library's " +
                       std::to_string(((uint16_t*)b->line[y])[x]);
    return "";
}

// Pixels drawn from a generator of the test's own, leaving the game's rand()
// sequence alone.
std::mt19937 pixels;

// Pictures to scale: random pixels, and every one of the 65,536 colours.
void randompicture(BITMAP* p)
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ((uint16_t*)p->line[y])[x] = pixels() & 0xffff;
}

void allcolours(BITMAP* p)
{
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ((uint16_t*)p->line[y])[x] = (y * 320 + x) & 0xffff; // 76,800 pixels: each colour at least once
}

TEST(Scale, EveryScaleAndScanlineModeMatchesTheLibrarysStretchAndLines)
{
    BITMAP* pic = create_bitmap(320, 240);
    for (int n = 1; n <= 4; n++) {
        BITMAP* fast = create_bitmap(320 * n, 240 * n);
        BITMAP* slow = create_bitmap(320 * n, 240 * n);
        for (int picture = 0; picture < 4; picture++) {
            picture == 0 ? allcolours(pic) : randompicture(pic);
            for (int lines : {0, 1, 2, 3}) {
                clear_to_color(fast, 0x1234);
                scalerows(pic, fast, n, lines, 0, 240);
                libraryscale(pic, slow, n, lines);
                EXPECT_EQ(firstdifference(fast, slow), "")
                    << "scale " << n << ", scanlines " << lines << ", " << (picture ? "random" : "all colours");
            }
        }
        destroy_bitmap(fast);
        destroy_bitmap(slow);
    }
    destroy_bitmap(pic);
}

// An empty map with the player alone, on the test sheets.
void playeralone()
{
    Mapfile m;
    m.add("player", 5, 5);
    m.write("S.VEK");
    freshmap("S.VEK");
}

TEST(Scale, HeadlessTheFrameIsMadeOnlyWhenItIsRead)
{
    playeralone();
    clear_to_color(gfx.bigbuffer, makecol(1, 2, 3));
    runticks(3);
    EXPECT_EQ(getpixel(gfx.bigbuffer, 100, 100), makecol(1, 2, 3)) << "ticks alone leave the frame as it was";
    BITMAP* want = create_bitmap(640, 480);
    libraryscale(gfx.shown, want, 2, scanlines);
    EXPECT_EQ(firstdifference(gfx.frame(), want), "") << "the frame of the last picture shown";
    // Composed and not shown yet: the frame is of the newest picture.
    rectfill(gfx.buffer, 0, 0, 319, 239, makecol(0, 200, 0));
    gfx.mergelayers();
    libraryscale(gfx.buffer, want, 2, scanlines);
    EXPECT_EQ(firstdifference(gfx.frame(), want), "") << "the frame of the picture just composed";
    gfx.blitme();
    destroy_bitmap(want);
}

// In a window only the rows whose picture changed go to the screen (here a
// memory bitmap standing in for it).
TEST(Scale, InAWindowOnlyTheChangedRowsAreSent)
{
    playeralone();
    BITMAP* headless = screen;
    screen = create_bitmap(640, 480);
    device.headless = 0;
    const int marker = makecol(9, 9, 9);
    const struct {
        const char* name;
        int top, bottom; // game rows changed
    } cases[] = {{"first frame, all rows", 0, 239}, {"nothing changed", -1, -1}, {"rows 50-52", 50, 52},
                 {"the last row", 239, 239}};
    for (auto c : cases) {
        clear_to_color(screen, marker);
        if (c.top >= 0)
            rectfill(gfx.background, 250, c.top, 260, c.bottom, pixels() & 0xffff);
        if (c.top == 0)
            gfx.redraw = 1;
        blit(gfx.background, gfx.buffer, 0, 0, 0, 0, 320, 240);
        gfx.mergelayers();
        gfx.blitme();
        for (int y = 0; y < 480; y++) {
            int sent = getpixel(screen, 300, y) != marker;
            ASSERT_EQ(sent, c.top <= y / 2 && y / 2 <= c.bottom) << c.name << ": frame row " << y;
            if (sent) {
                ASSERT_EQ(memcmp(screen->line[y], gfx.frame()->line[y], 1280), 0) << c.name << ": frame row " << y;
            }
        }
    }
    device.headless = 1;
    destroy_bitmap(screen);
    screen = headless;
    playeralone();
}

} // namespace
