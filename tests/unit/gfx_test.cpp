// Frame composition: the floor table, sprite frames, tile offsets, the
// layers' order, the pointer, the scanline modes and the buffer's reset.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// An empty map with the player alone, on the test sheets.
void playeralone()
{
    Mapfile m;
    m.add("player", 5, 5);
    m.write("G.VEK");
    freshmap("G.VEK");
}

// Neighbouring columns differ by 20 in red and neighbouring rows by 8 in green, so one pixel tells
// which frame was drawn: column 7 of row 4 is (140, 32, 200).
int cellcolour(int col, int row) { return makecol(col * 20, row * 8, 200); }

// Swaps in a sprite sheet whose every 16x32 cell is one colour.
struct Cellsheet {
    BITMAP* saved;
    Cellsheet()
    {
        saved = gfx.sprites.pic;
        BITMAP* s = create_bitmap(192, 4096);
        for (int col = 0; col < 12; col++)
            for (int row = 0; row < 128; row++)
                rectfill(s, col * 16, row * 32, col * 16 + 15, row * 32 + 31, cellcolour(col, row));
        gfx.sprites.make(s); // as the loader does when a sheet loads
    }
    ~Cellsheet()
    {
        // The painted sheet is freed while gfx.sprites still points at it; once make() has put the
        // saved one back, nothing here would hold its address.
        destroy_bitmap(gfx.sprites.pic);
        gfx.sprites.make(saved);
    }
};

TEST(Gfx, TheFloorTableRecedesTowardsTheTop)
{
    // The steps alternate between 1 and 2, so near the top the picture skips source rows. From row
    // 144 to 159 the table advances 13 for 15 rows, and the last three rows share 239.
    const int first[] = {1, 2, 4, 5, 7, 8, 10, 11};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(gfx.floorrow[i], first[i]) << "row " << i;
    EXPECT_EQ(gfx.floorrow[144], 173);
    EXPECT_EQ(gfx.floorrow[159], 186);
    for (int i = 237; i < 240; i++)
        EXPECT_EQ(gfx.floorrow[i], 239) << "row " << i;
}

TEST(Gfx, WalkingSpritesCycleStandStepStandStep)
{
    Cellsheet sheet;
    // A frame lasts six phases: 5 is still frame 0, 6 begins frame 1, 12 stands again and 18
    // begins frame 2. The first row has a phase that would show a step, but walking 0 keeps it at
    // frame 0.
    const struct {
        int walking, phase, frame;
    } cases[] = {{0, 20, 0}, {1, 0, 0}, {1, 5, 0}, {1, 6, 1}, {1, 11, 1},
                 {1, 12, 0}, {1, 17, 0}, {1, 18, 2}, {1, 23, 2}};
    for (int facing : {0, 3, 6, 9})
        for (auto c : cases) {
            gfx.putsprite(2, 3, 4, 1, 2, facing, c.walking, c.phase);
            // Offsets 1 and 2 move tile (2, 3) from (32, 48) to (33, 50). The 32 pixel high sprite
            // starts 16 higher, at y 34, and the sample lies 8 inside it, at (41, 42).
            EXPECT_EQ(getpixel(gfx.buffer, 2 * 16 + 1 + 8, 3 * 16 + 2 - 16 + 8), cellcolour(facing + c.frame, 4))
                << "facing " << facing << " phase " << c.phase;
        }
}

TEST(Gfx, SpriteZeroDrawsNothing)
{
    Cellsheet sheet;
    clear_to_color(gfx.buffer, makecol(1, 2, 3));
    gfx.putsprite(5, 5, 0, 0, 0, 0, 0, 0);
    // Tile column 5 covers x 80 to 95 and a sprite there would cross y 70, so the scan takes in
    // its whole width and some pixels on both sides.
    for (int x = 70; x < 100; x++)
        EXPECT_EQ(getpixel(gfx.buffer, x, 70), makecol(1, 2, 3));
}

TEST(Gfx, ATileLeftOfTheViewShowsOnlyItsRightEdge)
{
    playeralone();
    clear_to_color(gfx.buffer, makecol(1, 2, 3));
    // The offset is subtracted: -16 + 4 puts the tile at x -12 to 3, which leaves four columns in
    // view.
    gfx.puttile(-1, 0, 9, -4, 0);
    for (int x = 0; x < 6; x++)
        EXPECT_EQ(getpixel(gfx.buffer, x, 5), x < 4 ? tilecolour(9) : makecol(1, 2, 3)) << "x " << x;
}

TEST(Gfx, LayersMergeInOrderAndThePointerOnlyInTheMenu)
{
    playeralone();
    for (int mode : {0, 3, 4}) {
        paused = mode;
        blit(gfx.background, gfx.buffer, 0, 0, 0, 0, 320, 240);
        rectfill(gfx.pic, 10, 10, 20, 20, makecol(0, 0, 255));
        rectfill(gfx.overlay, 15, 15, 25, 25, makecol(255, 255, 0));
        gfx.drawn(gfx.pic, 10, 20); // drawn straight on the layers: told as every writer tells it
        gfx.drawn(gfx.overlay, 15, 25);
        mouse_x = 200;
        mouse_y = 100;
        gfx.mergelayers();
        EXPECT_EQ(getpixel(gfx.buffer, 12, 12), makecol(0, 0, 255));
        EXPECT_EQ(getpixel(gfx.buffer, 17, 17), makecol(255, 255, 0)) << "text over pictures";
        EXPECT_EQ(getpixel(gfx.frame(), 2 * 17, 2 * 17 + 1), makecol(255, 255, 0)) << "2x stretch";
        int pointer = 0;
        for (int x = 200; x < 208; x++)
            for (int y = 100; y < 108; y++)
                pointer += getpixel(gfx.buffer, x, y) != backcolour();
        EXPECT_EQ(pointer > 0, mode == 4) << "mode " << mode;
        // Both layers are emptied before the next mode, or its pixels could come from this pass.
        clear_to_color(gfx.pic, makecol(255, 0, 255));
        gfx.clearover();
    }
    paused = 0;
}

TEST(Gfx, ScanlinesDarkenEveryEvenRowOfTheFrame)
{
    playeralone();
    const struct {
        int mode, dark; // dark: 0 untouched, 1 black, 2 translucent
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}};
    for (auto c : cases) {
        scanlines = c.mode;
        clear_to_color(gfx.buffer, makecol(200, 200, 200));
        gfx.mergelayers();
        // Rows 100 and 101 are the two copies of buffer row 50, so a difference between them comes
        // from the scanlines.
        int even = getpixel(gfx.frame(), 300, 100), odd = getpixel(gfx.frame(), 300, 101);
        EXPECT_EQ(odd, makecol(200, 200, 200)) << "mode " << c.mode;
        if (c.dark == 0)
            EXPECT_EQ(even, odd) << "mode " << c.mode;
        else if (c.dark == 1)
            EXPECT_EQ(even, makecol(0, 0, 0)) << "mode " << c.mode;
        else {
            EXPECT_LT(getr(even), 200) << "mode " << c.mode;
            EXPECT_GT(getr(even), 100) << "about a quarter darker";
        }
    }
    scanlines = 0;
}

TEST(Gfx, ShowingAFrameResetsTheGamePictureToTheBackground)
{
    playeralone();
    // Filled with a colour other than the background's, so the check cannot pass on what was there
    // before.
    clear_to_color(gfx.buffer, makecol(9, 9, 9));
    gfx.blitme();
    EXPECT_EQ(getpixel(gfx.buffer, 160, 120), backcolour());
}

} // namespace
