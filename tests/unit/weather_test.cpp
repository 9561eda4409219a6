// Weather and the map-change wipe, tick by tick on the game picture: snow,
// rain, the thunderstorm's flash, the quake's shift, the heat shimmer's
// bands, and the wipe uncovering ten columns a tick; all under the layers.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace {

// Colours are made once the game library is installed, not at load time.
int mask() { return makecol(255, 0, 255); }
int white() { return makecol(255, 255, 255); }
int rain() { return makecol(128, 128, 255); }

// Every particle placed at (x, y) with no drift; the old ones come back at
// the end, with the effect and the picture turned black.
struct Weather {
    // A copy of the whole array, taken before the constructor overwrites it. The destructor puts
    // it back even when a failed ASSERT leaves the test early.
    Particle saved[NPARTICLES];
    Weather(int fx, int x, int y)
    {
        memcpy(saved, gfx.particles, sizeof saved);
        // With all particles piled on one pixel, those a test does not place itself add a single
        // known position to the expected result.
        for (Particle& p : gfx.particles)
            p = {x, y, 0, 0};
        particlefx = fx;
        clear_bitmap(gfx.buffer);
    }
    ~Weather()
    {
        memcpy(gfx.particles, saved, sizeof saved);
        particlefx = 0;
        transition = 0;
        // Mask colour is what the wipe leaves behind as uncovered, so the picture layer goes back
        // to hiding nothing before the next test.
        clear_to_color(gfx.pic, mask());
        gfx.clearover();
    }
};

// Particles drawn on the same pixel give one entry, so the set tells where something was drawn,
// not how many times.
std::set<std::pair<int, int>> coloured(int colour)
{
    std::set<std::pair<int, int>> at;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            if (getpixel(gfx.buffer, x, y) == colour)
                at.insert({x, y});
    return at;
}

TEST(Weather, SnowFallsAPixelATickAndWrapsAtTheEdges)
{
    Weather w(1, 160, 120);
    // The fields are x, y, dx, dy. This flake goes to x 319 + 1 = 320, which wraps to 0, and to y
    // 101.
    gfx.particles[0] = {319, 100, 1, 0};
    gfx.particles[1] = {50, 239, 0, 0};
    gfx.particles[2] = {0, 5, -1, 0};
    gfx.doparticles();
    // The last position, (160, 121), stands for all the flakes left where the constructor put
    // them: no drift, one row down.
    std::set<std::pair<int, int>> want = {{0, 101}, {50, 0}, {319, 6}, {160, 121}};
    EXPECT_EQ(coloured(white()), want);
    EXPECT_EQ(gfx.particles[0].x, 0) << "x 319 drifting right comes back at 0";
    EXPECT_EQ(gfx.particles[1].y, 0) << "y 239 falls to 0";
    EXPECT_EQ(gfx.particles[2].x, 319) << "x 0 drifting left goes to 319";
    std::set<int> drifts;
    // At a row a tick, 400 ticks take each flake past the bottom of the 240 rows at least once, so
    // the ranges are also checked after a wrap.
    for (int t = 0; t < 400; t++) {
        gfx.doparticles();
        for (const Particle& p : gfx.particles) {
            ASSERT_TRUE(p.dx >= -1 && p.dx <= 1) << "tick " << t << ": drift " << p.dx;
            ASSERT_TRUE(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 240) << "tick " << t;
            drifts.insert(p.dx);
        }
    }
    EXPECT_EQ(drifts.size(), 3u) << "flakes drift left, right and not at all";
}

TEST(Weather, RainStreaksSlantUpToTheRightWithOneSplashATick)
{
    Weather w(2, 200, 50);
    // Rain moves 2 left and 2 down. The streak's second pixel lies one right and one up of the
    // first, so here it would be at (320, 101), off the picture, and is not listed below.
    gfx.particles[0] = {1, 100, 0, 0};
    // Lands at (98, 0) after the wrap; its second pixel would be at (99, -1), above the picture.
    gfx.particles[1] = {100, 239, 0, 0};
    gfx.doparticles();
    EXPECT_EQ(gfx.particles[0].x, 319) << "x 1 goes to -1 and comes back at 319 in the same tick";
    EXPECT_EQ(gfx.particles[0].y, 102);
    EXPECT_EQ(gfx.particles[1].y, 0) << "y 241 starts again at 0";
    std::set<std::pair<int, int>> blue = coloured(rain());
    std::set<std::pair<int, int>> streaks = {{319, 102}, {98, 0}, {198, 52}, {199, 51}};
    for (auto p : streaks)
        EXPECT_TRUE(blue.count(p)) << "streak pixel (" << p.first << ", " << p.second << ")";
    // The test does not fix where the splash lands, so it counts whatever blue is left once the
    // known streaks are taken out.
    int splash = 0;
    for (auto p : blue)
        splash += !streaks.count(p);
    EXPECT_GE(splash, 1) << "the splash circle of radius 2";
}

TEST(Weather, AThunderstormFlashesNowAndThenUnderItsRain)
{
    Weather w(3, 200, 50);
    int flashes = 0, ticks = 20000;
    for (int t = 0; t < ticks; t++) {
        clear_bitmap(gfx.buffer);
        gfx.doparticles();
        // Two distant corners are probed because a rain streak may cover one of them during a
        // flash.
        int flash = getpixel(gfx.buffer, 10, 10) == white() || getpixel(gfx.buffer, 310, 230) == white();
        if (!flash)
            continue;
        flashes++;
        // Scanning the whole picture is slow, so it is done for the first flash alone; later ones
        // are just counted.
        if (flashes > 1)
            continue;
        size_t flashed = coloured(white()).size(), streaks = coloured(rain()).size();
        // Each pixel must be white or rain coloured. Had the flash been painted after the rain, no
        // streak would be left.
        EXPECT_EQ(flashed + streaks, 320u * 240u) << "the flash fills the picture and the rain is drawn over it";
        EXPECT_GT(streaks, 0u);
    }
    // 20000 / 500 gives about 40 flashes; the wide bounds of 5 and 200 leave room for chance.
    EXPECT_GE(flashes, 5) << "about one tick in 500 of " << ticks;
    EXPECT_LE(flashes, 200) << "about one tick in 500 of " << ticks;
}

TEST(Weather, AQuakeShiftsThePictureByUpToTwoPixels)
{
    Weather w(4, 0, 0);
    std::set<std::pair<int, int>> shifts;
    for (int t = 0; t < 300; t++) {
        // The dots are redrawn each tick so that the shift is measured from their known places and
        // does not add up.
        clear_bitmap(gfx.buffer);
        putpixel(gfx.buffer, 100, 100, white());
        putpixel(gfx.buffer, 200, 150, white());
        gfx.doparticles();
        std::set<std::pair<int, int>> dots = coloured(white());
        // A value outside -2 to 2, so the range check below fails if the left dot has vanished.
        std::pair<int, int> d{-99, -99};
        for (auto p : dots)
            if (p.first < 150)
                d = {p.first - 100, p.second - 100};
        ASSERT_TRUE(d.first >= -2 && d.first <= 2 && d.second >= -2 && d.second <= 2)
            << "tick " << t << ": shifted by " << d.first << ", " << d.second;
        ASSERT_TRUE(dots.count({200 + d.first, 150 + d.second})) << "tick " << t << ": the whole picture moves";
        shifts.insert(d);
    }
    // Five shifts across times five down make 25.
    EXPECT_EQ(shifts.size(), 25u) << "every shift from -2 to 2 both ways";
}

int pattern(int x, int y)
{
    // The colours repeat every four pixels both ways, so a shift of one pixel in either direction
    // shows as a wrong colour.
    return makecol((x % 4) * 60, (y % 4) * 60, 100);
}

TEST(Weather, HeatShimmerMovesFiftyBandsOfThreeRowsLeftAndUp)
{
    Weather w(5, 0, 0);
    // Bands are three rows high and start four rows apart, which leaves one untouched row between
    // neighbours. Particles 0 and 1 are then moved to the edges to test the limits.
    for (int i = 0; i < NPARTICLES; i++)
        gfx.particles[i] = {i, 4 * i + 10, 0, 0};
    gfx.particles[0] = {0, 237, 0, 2};
    gfx.particles[1] = {0, 1, 0, -2};
    Particle later[NPARTICLES];
    memcpy(later, gfx.particles, sizeof later);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            putpixel(gfx.buffer, x, y, pattern(x, y));
    gfx.doparticles();
    EXPECT_EQ(gfx.particles[0].y, 238) << "237 + 2 is held at 238";
    EXPECT_EQ(gfx.particles[1].y, 1) << "1 - 2 is raised to 1";
    for (int i = 2; i < 50; i++)
        EXPECT_EQ(gfx.particles[i].y, 4 * i + 10) << "particle " << i << " had no drift";
    // The tick may give a used particle a new drift, so its range is checked rather than its old
    // value.
    for (int i = 0; i < 50; i++)
        EXPECT_TRUE(gfx.particles[i].dy >= -2 && gfx.particles[i].dy <= 2) << "particle " << i;
    for (int i = 50; i < NPARTICLES; i++) {
        EXPECT_EQ(gfx.particles[i].y, later[i].y) << "particle " << i << " is not used";
        EXPECT_EQ(gfx.particles[i].dy, later[i].dy) << "particle " << i << " is not used";
    }
    // Here y is 90: rows 90 to 92 land on 89 to 91, and row 92 keeps its own pixels, since the
    // next band starts at 94 and lands from 93.
    int y = 4 * 20 + 10; // one band: rows y..y+2 moved to y-1..y+1, one pixel left
    for (int row = y - 1; row <= y + 1; row++)
        for (int x = 0; x < 319; x++)
            ASSERT_EQ(getpixel(gfx.buffer, x, row), pattern(x + 1, row + 1)) << "(" << x << ", " << row << ")";
    for (int x = 0; x < 320; x++)
        ASSERT_EQ(getpixel(gfx.buffer, x, y + 2), pattern(x, y + 2)) << "between bands, x " << x;
}

TEST(Weather, NoEffectAndUnknownEffectsDrawNothing)
{
    // 0 means no effect; 6 and 99 lie past the effects 1 to 5 tested above.
    for (int fx : {0, 6, 99}) {
        Weather w(fx, 33, 44);
        gfx.doparticles();
        EXPECT_TRUE(coloured(0).size() == 320u * 240u) << "effect " << fx;
        EXPECT_EQ(gfx.particles[7].y, 44) << "effect " << fx;
    }
}

TEST(Weather, TheWipeUncoversTenColumnsATick)
{
    Weather w(0, 0, 0);
    clear_to_color(gfx.pic, makecol(0, 150, 0));
    // 32 ticks of ten columns cover the width of 320.
    transition = 32;
    for (int k = 1; k <= 32; k++) {
        gfx.dotransition();
        ASSERT_EQ(transition, 32 - k);
        int edge = 10 * k;
        // After tick k column 10k is already uncovered and the next one is not: after tick 1,
        // column 10 is clear and 11 still green. The last edge, 320, is off the picture, so 319 is
        // read instead.
        ASSERT_EQ(getpixel(gfx.pic, edge < 320 ? edge : 319, 239), mask()) << "tick " << k;
        if (edge < 319) {
            ASSERT_EQ(getpixel(gfx.pic, edge + 1, 0), makecol(0, 150, 0)) << "tick " << k;
        }
    }
    for (int x = 0; x < 320; x += 7)
        ASSERT_EQ(getpixel(gfx.pic, x, 120), mask()) << "x " << x;
}

TEST(Weather, TheFrameShowsWeatherUnderThePictureAndTheText)
{
    Weather w(1, 50, 150);
    // Falls to (100, 40), inside the text box; the next flake falls to (250, 200), inside the
    // rectangle on the picture layer.
    gfx.particles[0] = {100, 39, 0, 0};
    gfx.particles[1] = {250, 199, 0, 0};
    gfx.dobox(4, 4, 315, 84);
    rectfill(gfx.pic, 240, 190, 260, 210, makecol(0, 0, 150));
    gfx.drawn(gfx.pic, 190, 210);
    // The test never calls doparticles itself, yet expects the flakes one row lower: the weather's
    // tick has to happen while the frame is put together.
    gfx.mergelayers();
    // Reads the lower right pixel of the 2x2 block; the check at (100, 302) reads the upper left
    // one of the block for (50, 151).
    auto frame = [](int x, int y) { return getpixel(gfx.frame(), 2 * x + 1, 2 * y + 1); };
    EXPECT_EQ(frame(50, 151), white()) << "a flake in the open";
    EXPECT_EQ(getpixel(gfx.frame(), 100, 302), white()) << "every game pixel is 2x2";
    EXPECT_EQ(frame(100, 40), makecol(80, 0, 0)) << "the text box covers the flake";
    EXPECT_EQ(frame(250, 200), makecol(0, 0, 150)) << "the picture layer covers the flake";
}

} // namespace
