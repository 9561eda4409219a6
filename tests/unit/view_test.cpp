// The map view: where the camera rests, when it scrolls with the followed
// entity, animated tiles, the layers' order over sprites, and the world map.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// Ground tile 1 everywhere, a marker tile 5 at (mx, my); the player at (px, py).
void marked(int px, int py, int mx, int my, const char* sheet = "TESTTILES.PCX")
{
    Mapfile m;
    snprintf(m.tilename, 16, "%s", sheet);
    memset(m.ground, 1, sizeof m.ground);
    m.ground[my * MAPW + mx] = 5;
    m.add("player", px, py);
    m.write("V.VEK");
    freshmap("V.VEK");
}

void show()
{
    blit(gfx.background, gfx.buffer, 0, 0, 0, 0, 320, 240);
    map.show();
}

int at(int x, int y) { return getpixel(gfx.buffer, x, y); }

// How many pixels of the 16x32 sprite cell drawn at view cell (cx, cy)
// change when the player's sprite is drawn rather than none.
int spritepixels(int cx, int cy)
{
    Mapent& p = map.entities[0];
    int sprite = p.sprite, n = 0;
    p.sprite = 0;
    show();
    BITMAP* without = create_bitmap(320, 240);
    blit(gfx.buffer, without, 0, 0, 0, 0, 320, 240);
    p.sprite = sprite;
    show();
    for (int x = cx * 16; x < cx * 16 + 16; x++)
        for (int y = cy * 16 - 16; y < cy * 16 + 16; y++)
            n += at(x, y) != getpixel(without, x, y);
    destroy_bitmap(without);
    return n;
}

TEST(View, TheCameraCentresTheFollowedEntityWithinTheMapsLimits)
{
    const struct {
        int x, y, camx, camy;
    } cases[] = {{5, 5, 1, 1},       {10, 8, 1, 1},      {11, 9, 2, 2},     {50, 60, 41, 53},
                 {116, 119, 107, 112}, {126, 126, 107, 112}, {0, 0, 1, 1},     {127, 127, 107, 112}};
    for (auto c : cases) {
        marked(c.x, c.y, 1, 1);
        show();
        EXPECT_EQ(map.camx, c.camx) << c.x << "," << c.y;
        EXPECT_EQ(map.camy, c.camy) << c.x << "," << c.y;
    }
}

TEST(View, ScrollsPixelByPixelExceptWhereTheViewRestsOnALimit)
{
    // The marker sits 10 columns right of the player; x is its drawn left edge.
    const struct {
        const char* name;
        int px, facing, xoff, x;
    } cases[] = {
        {"mid-map, stepping right", 40, 9, 4, 19 * 16 - 4},
        {"mid-map, stepping left", 40, 3, -4, 19 * 16 + 4},
        {"leaving the left zone", 10, 9, 6, 19 * 16 - 6},
        {"walking into the left zone", 10, 3, -6, 19 * 16},
        {"inside the left zone", 5, 9, 6, 14 * 16},
        {"leaving the right zone", 116, 3, -6, 19 * 16 + 6},
    };
    for (auto c : cases) {
        marked(c.px, 50, c.px + 10, 50);
        Mapent& p = map.entities[0];
        p.facing = c.facing;
        p.step = 1;
        p.xoff = c.xoff;
        show();
        int y = 7 * 16 + 8;
        EXPECT_EQ(at(c.x, y), tilecolour(5)) << c.name;
        EXPECT_EQ(at(c.x - 1, y), tilecolour(1)) << c.name;
    }
}

TEST(View, AnimatedTilesShowTheirSecondPictureForHalfTheCycle)
{
    marked(40, 50, 42, 50);
    map.ground[5] = 255; // tile 5 is animated
    for (int count = 0; count < 24; count++) {
        map.animcount = (count + 23) % 24;
        show();
        EXPECT_EQ(at(11 * 16 + 8, 7 * 16 + 8), tilecolour(count < 12 ? 5 : 6)) << "animcount " << count;
    }
}

TEST(View, TheUpperLayerCoversSpritesAndInactiveOrFarEntitiesAreNotDrawn)
{
    Mapfile m;
    memset(m.ground, 1, sizeof m.ground);
    m.upper[50 * MAPW + 41] = 7;
    m.add("player", 40, 50);
    m.add("under", 41, 50, 1);
    m.add("ghost", 42, 50, 1, 1, 0, 0, 0);
    m.add("nosprite", 43, 50, 0);
    m.write("V.VEK");
    freshmap("V.VEK");
    EXPECT_GT(spritepixels(9, 7), 20) << "the player is drawn";
    EXPECT_EQ(at(10 * 16 + 8, 7 * 16 + 8), tilecolour(7)) << "the roof hides who stands under it";
    int background = 0;
    for (int x = 11 * 16; x < 13 * 16; x++)
        for (int y = 6 * 16; y < 8 * 16; y++)
            background += at(x, y) == tilecolour(1);
    EXPECT_EQ(background, 32 * 32) << "an inactive entity and sprite 0 draw nothing";
}

TEST(View, TheWorldMapDrawsOnlyTheFollowedEntityAtItsFixedPlace)
{
    marked(3, 3, 1, 1, "WORLDMAP.PCX");
    ASSERT_EQ(map.worldmap, 1);
    EXPECT_GT(spritepixels(9, 5), 20) << "the player stands at view cell (9, 5) even at the map's corner";
}

} // namespace
