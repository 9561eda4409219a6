// The walking world: steps and their timing, collision and reservations,
// arrivals (trail marks, touch scripts), talking, and the drawing order.
#include "testgame.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

// An open 30x20 field walled at its border, the player at (5, 5).
Mapfile field()
{
    Mapfile m;
    // Cells 1 to 30 by 1 to 20 stay open; the rest of the grid is wall, not just a ring around the
    // field.
    for (int y = 0; y < MAPH; y++)
        for (int x = 0; x < MAPW; x++)
            m.collision[y * MAPW + x] = x < 1 || x > 30 || y < 1 || y > 20;
    // Added first, so the player is entity 0. Entities a test adds afterwards are numbered from 1
    // in the order of their add calls.
    m.add("player", 5, 5);
    return m;
}

Mapent& ent(int i) { return map.entities[i]; }

int updates_until_arrival(Mapent& e)
{
    int n = 0;
    // The cap ends the loop for an entity that never arrives. The slowest moving speed, 1, needs
    // 16 updates, far below it.
    while (e.step && n < 100) {
        e.update();
        n++;
    }
    return n;
}

TEST(Steps, TakeAsManyUpdatesAsTheSpeedNeedsToCoverSixteenPixels)
{
    // The count is 16 / speed rounded up: speed 3 needs 6 updates although they add up to 18
    // pixels, and speed 40 needs one. The overshoot is dropped, as the offset must be 0 on
    // arrival.
    const struct {
        int speed, updates;
    } cases[] = {{1, 16}, {2, 8}, {3, 6}, {4, 4}, {5, 4}, {8, 2}, {16, 1}, {40, 1}};
    for (auto c : cases) {
        field().write("T.VEK");
        freshmap("T.VEK");
        ent(0).speed = c.speed;
        // The argument 1 asks for the collision check; 0 forces the step past walls.
        ent(0).moveright(1);
        EXPECT_EQ(updates_until_arrival(ent(0)), c.updates) << "speed " << c.speed;
        EXPECT_EQ(ent(0).xpos, 6) << "speed " << c.speed;
        EXPECT_EQ(ent(0).xoff, 0) << "speed " << c.speed;
    }
}

TEST(Steps, EachDirectionMovesItsOffsetAndEndsOnTheNextCell)
{
    const struct {
        void (Mapent::*move)(int);
        int facing, x, y, xoff, yoff;
    } cases[] = {
        {&Mapent::movedown, 0, 5, 6, 0, 2},
        {&Mapent::moveleft, 3, 4, 5, -2, 0},
        {&Mapent::moveup, 6, 5, 4, 0, -2},
        {&Mapent::moveright, 9, 6, 5, 2, 0},
    };
    for (auto c : cases) {
        field().write("T.VEK");
        freshmap("T.VEK");
        (ent(0).*c.move)(1);
        EXPECT_EQ(ent(0).facing, c.facing);
        // One update at the speed the player is loaded with moves it 2 pixels, which is where the
        // offsets in the table come from.
        ent(0).update();
        EXPECT_EQ(ent(0).xoff, c.xoff) << "facing " << c.facing;
        EXPECT_EQ(ent(0).yoff, c.yoff) << "facing " << c.facing;
        EXPECT_EQ(ent(0).xpos, 5) << "the cell changes only on arrival";
        updates_until_arrival(ent(0));
        EXPECT_EQ(ent(0).xpos, c.x) << "facing " << c.facing;
        EXPECT_EQ(ent(0).ypos, c.y) << "facing " << c.facing;
    }
}

TEST(Steps, AMoveDuringAStepIsIgnoredEntirely)
{
    field().write("T.VEK");
    freshmap("T.VEK");
    ent(0).moveright(1);
    ent(0).update();
    // Forced, so that a collision cannot be the reason for the refusal; the step under way is. Not
    // even the facing may change.
    ent(0).moveup(0);
    EXPECT_EQ(ent(0).facing, 9);
    updates_until_arrival(ent(0));
    EXPECT_EQ(ent(0).xpos, 6);
    EXPECT_EQ(ent(0).ypos, 5);
}

TEST(Steps, SpeedZeroNeverArrives)
{
    field().write("T.VEK");
    freshmap("T.VEK");
    ent(0).speed = 0;
    ent(0).moveright(1);
    // 100 is the helper's cap, meaning that the step was still going on.
    EXPECT_EQ(updates_until_arrival(ent(0)), 100);
    EXPECT_EQ(ent(0).xpos, 5);
}

TEST(Collision, ABlockedMoveTurnsTowardsTheWallAndStays)
{
    Mapfile m = field();
    m.collision[5 * MAPW + 6] = 1;
    m.write("T.VEK");
    freshmap("T.VEK");
    ent(0).moveright(1);
    EXPECT_EQ(ent(0).facing, 9);
    EXPECT_EQ(ent(0).step, 0);
}

TEST(Collision, AForcedStepEntersAWallAndLeavesItsValueAlone)
{
    Mapfile m = field();
    m.collision[5 * MAPW + 6] = 1;
    m.write("T.VEK");
    freshmap("T.VEK");
    ent(0).moveright(0);
    updates_until_arrival(ent(0));
    EXPECT_EQ(ent(0).xpos, 6);
    // A reservation is cleared to 0 on arrival, but a wall that was entered by force must still be
    // a wall afterwards.
    EXPECT_EQ(map.collision[5 * MAPW + 6], 1);
}

TEST(Collision, AForcedStepNeverLeavesTheGrid)
{
    Mapfile m;
    // The lower left corner: left and down both lead off the grid, up does not. Even a forced step
    // has to respect this, since the target cell is used as an index.
    m.add("player", 0, 127);
    m.write("T.VEK");
    freshmap("T.VEK");
    ent(0).moveleft(0);
    EXPECT_EQ(ent(0).step, 0) << "column -1 is not on the grid";
    ent(0).movedown(0);
    EXPECT_EQ(ent(0).step, 0) << "row 128 is not on the grid";
    ent(0).moveup(0);
    EXPECT_EQ(ent(0).step, 1) << "row 126 is on the grid";
}

TEST(Collision, TheBorderAndOuterCellsAreNeverFreeForACheckedStep)
{
    Mapfile m;
    m.add("player", 5, 5);
    m.write("T.VEK");
    freshmap("T.VEK");
    // No walls are set in this map, so the blocking comes from the position itself. Without a
    // range check, x 200 would index a cell in a later row.
    const int cells[][2] = {{0, 5}, {127, 5}, {5, 0}, {5, 127}, {-1, 5}, {200, 5}};
    for (auto c : cells)
        EXPECT_EQ(map.testcollide(c[0], c[1]), 1) << c[0] << "," << c[1];
    EXPECT_EQ(map.testcollide(1, 1), 0);
    EXPECT_EQ(map.testcollide(126, 126), 0);
}

TEST(Collision, AStepReservesItsCellUntilItArrives)
{
    Mapfile m = field();
    m.add("walker", 7, 5, 3);
    m.write("T.VEK");
    freshmap("T.VEK");
    ent(0).moveright(1);
    // 2 marks a cell reserved by a step under way, as opposed to 1 for a wall. It is set when the
    // step begins, while the player still counts as standing on (5, 5).
    EXPECT_EQ(map.collision[5 * MAPW + 6], 2);
    ent(1).moveleft(1);
    EXPECT_EQ(ent(1).step, 0) << "the second to ask for a reserved cell is blocked";
    updates_until_arrival(ent(0));
    // The reservation ends with the arrival; from then on it is the standing entity, not the grid,
    // that blocks the cell.
    EXPECT_EQ(map.collision[5 * MAPW + 6], 0);
}

TEST(Collision, OnlySolidOneActiveEntitiesBlock)
{
    const struct {
        int solid, active, blocks;
    } cases[] = {{1, 1, 1}, {0, 1, 0}, {2, 1, 0}, {1, 0, 0}};
    for (auto c : cases) {
        Mapfile m = field();
        // After the cell come sprite, solid, touch, wander, active and facing.
        m.add("other", 6, 5, 3, c.solid, 0, 0, c.active);
        m.write("T.VEK");
        freshmap("T.VEK");
        EXPECT_EQ(map.testcollide(6, 5), c.blocks) << "solid " << c.solid << " active " << c.active;
    }
}

TEST(Arrival, TheTrailTileRemembersTheFirstStepOntoIt)
{
    const struct {
        void (Mapent::*move)(int);
        int x, y, tile;
    } cases[] = {
        {&Mapent::movedown, 5, 6, 249},
        {&Mapent::moveleft, 4, 5, 250},
        {&Mapent::moveup, 5, 4, 251},
        {&Mapent::moveright, 6, 5, 252},
    };
    for (auto c : cases) {
        Mapfile m = field();
        // 248 is the unmarked trail tile. The mark follows from the facing as 249 + facing / 3:
        // down 0 gives 249, left 3 gives 250, up 6 gives 251 and right 9 gives 252.
        m.ground[c.y * MAPW + c.x] = 248;
        m.write("T.VEK");
        freshmap("T.VEK");
        (ent(0).*c.move)(1);
        updates_until_arrival(ent(0));
        EXPECT_EQ(map.ground[c.y * MAPW + c.x], c.tile);
    }
    // A marked tile keeps its first mark.
    map.ground[5 * MAPW + 5] = 250;
    // The last case left the player on (6, 5), so this step leads back to (5, 5).
    ent(0).moveleft(1);
    updates_until_arrival(ent(0));
    EXPECT_EQ(map.ground[5 * MAPW + 5], 250);
}

TEST(Triggers, SteppingOntoATouchEntityStartsItsScriptTheSameTick)
{
    Mapfile m = field();
    m.add("plate", 6, 5, 0, 0, 1);
    m.write("T.VEK");
    freshmap("T.VEK");
    // Holding shift makes the player run at speed 4, which needs 16 / 4 = 4 updates. The step
    // already moves in this tick, so the three ticks below complete it.
    runticks(1, {KEY_RIGHT, KEY_LSHIFT});
    EXPECT_EQ(ent(0).speed, 4);
    runticks(3, {KEY_LSHIFT});
    EXPECT_EQ(paused, 3) << "mode 2 becomes 3 in the tick of the arrival";
    // scriptme holds the index of the entity whose script runs; the plate is entity 1.
    EXPECT_EQ(scriptme, 1);
    EXPECT_EQ(ent(0).speed, 2) << "a script never starts with the player running";
    EXPECT_STREQ(section, "plate");
}

TEST(Triggers, NothingStartsOutsideWalkingModeOrForOthers)
{
    Mapfile m = field();
    m.add("plate", 6, 5, 0, 0, 1);
    m.add("plate2", 8, 6, 0, 0, 1);
    m.add("walker", 8, 5, 3);
    m.write("T.VEK");
    freshmap("T.VEK");
    paused = 3; // a scripted move of the player
    // Forced, like a step made by a script, onto the first plate at (6, 5). In mode 3 the arrival
    // must not start a second script.
    ent(0).moveright(0);
    updates_until_arrival(ent(0));
    EXPECT_EQ(paused, 3);
    paused = 0;
    // Entity 3 is the walker, which goes from (8, 5) to the second plate at (8, 6).
    ent(3).movedown(1); // an entity other than the player onto a touch cell
    updates_until_arrival(ent(3));
    EXPECT_EQ(paused, 0);
}

TEST(Triggers, FindEntityPicksTheHighestStandingActiveMatch)
{
    Mapfile m = field();
    m.add("a", 6, 5, 3, 1, 1);
    m.add("b", 6, 5, 3, 2, 1);
    // Entity 3 has the highest index on the cell but is inactive, so the search must pass over it
    // and settle on 2.
    m.add("off", 6, 5, 3, 1, 1, 0, 0);
    m.add("mute", 7, 5, 3, 0, 0);
    m.write("T.VEK");
    freshmap("T.VEK");
    // With a third argument of 1 the search is for someone to talk to, and takes solid 1 or 2 but
    // not 0; with 0 it is for a touch script. A result of 0 means nobody, which works because
    // entity 0 is the player.
    EXPECT_EQ(map.findentity(6, 5, 1), 2);
    EXPECT_EQ(map.findentity(6, 5, 0), 2);
    EXPECT_EQ(map.findentity(7, 5, 1), 0) << "solid 0 cannot be talked to";
    EXPECT_EQ(map.findentity(5, 5, 1), 0) << "the player is never found";
    ent(2).step = 1;
    EXPECT_EQ(map.findentity(6, 5, 1), 1) << "a stepping entity is not found";
}

TEST(Talking, AWandererTurnsToFaceThePlayer)
{
    const struct {
        // The player stands on each side of the npc at (6, 5), facing it. The npc's new facing is
        // the opposite one, (facing + 6) % 12: 0 gives 6, 9 gives 3.
        int px, py, facing, turned;
    } cases[] = {{6, 4, 0, 6}, {7, 5, 3, 9}, {6, 6, 6, 0}, {5, 5, 9, 3}};
    for (int wanders = 0; wanders < 2; wanders++)
        for (auto c : cases) {
            Mapfile m;
            m.add("player", c.px, c.py, 1, 1, 0, 0, 1, 0);
            m.add("npc", 6, 5, 3, 1, 0, wanders, 1, 3);
            m.write("T.VEK");
            freshmap("T.VEK");
            ent(0).facing = c.facing;
            map.clicked();
            // Talking sets mode 2; no tick runs here, so it does not go on to 3 as in the touch
            // test.
            EXPECT_EQ(paused, 2);
            EXPECT_EQ(scriptme, 1);
            // An npc that does not wander keeps the facing 3 it was loaded with.
            EXPECT_EQ(ent(1).facing, wanders ? c.turned : 3) << "player facing " << c.facing;
        }
}

TEST(Talking, NothingInFrontChangesNothing)
{
    field().write("T.VEK");
    freshmap("T.VEK");
    // A leftover value, to show that a click with nobody in front resets it to 0.
    scriptme = 7;
    map.clicked();
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(scriptme, 0);
}

TEST(Wandering, OnlyActiveWanderersStepAndOnlyInWalkingMode)
{
    Mapfile m = field();
    m.add("wanderer", 10, 10, 3, 1, 0, 1);
    m.add("sleeper", 14, 10, 3, 1, 0, 1, 0);
    m.entities[0].wander = 1; // the player never wanders, whatever the file says
    m.write("T.VEK");
    freshmap("T.VEK");
    // Copies, not references, so they keep the starting cells while the entities move.
    Mapent start1 = ent(1), start2 = ent(2);
    paused = 3;
    for (int i = 0; i < 400; i++)
        map.update();
    EXPECT_EQ(ent(1).xpos, start1.xpos);
    EXPECT_EQ(ent(1).ypos, start1.ypos);
    paused = 0;
    int moved = 0;
    for (int i = 0; i < 2000; i++) {
        map.update();
        // Collected over all updates, because a wanderer may have walked back to its start by the
        // last one.
        moved |= ent(1).xpos != start1.xpos || ent(1).ypos != start1.ypos;
    }
    EXPECT_TRUE(moved) << "a wanderer steps about once a second";
    EXPECT_EQ(ent(2).xpos, start2.xpos);
    EXPECT_EQ(ent(0).xpos, 5);
    EXPECT_EQ(ent(0).ypos, 5);
}

TEST(Drawing, TheOrderFollowsTheTileRowsAndKeepsTiesStable)
{
    Mapfile m = field();
    m.add("low", 3, 9);
    m.add("high", 4, 2);
    m.add("same", 6, 5);
    m.write("T.VEK");
    freshmap("T.VEK");
    // Loading leaves the order as in the file; the first update sorts it.
    EXPECT_EQ(map.draworder, (std::vector<int>{0, 1, 2, 3}));
    map.update();
    // The rows are 5, 9, 2 and 5, so entity 2 comes first and 1 last. Entities 0 and 3 share row 5
    // and keep their order.
    EXPECT_EQ(map.draworder, (std::vector<int>{2, 0, 3, 1}));
    map.update();
    EXPECT_EQ(map.draworder, (std::vector<int>{2, 0, 3, 1})) << "a sorted order stays as it is";
}

// The drawing order after a tick, worked out as the game's design states it:
// a selection sort by tile row, swapping in the first smallest row found.
std::vector<int> selectionsorted(std::vector<int> order)
{
    int n = order.size();
    for (int i = 0; i < n; i++) {
        int a = i, best = ent(order[i]).ypos;
        // The strict comparison picks the first of equal rows. The swap can still reorder equals:
        // rows 1, 2, 2, 1 in order 0, 1, 2, 3 end as 0, 3, 2, 1, because bringing 3 forward sends
        // 1 behind 2. The game's sort has to give this same result, so a stable sort would not do.
        for (int j = i; j < n; j++)
            if (ent(order[j]).ypos < best) {
                a = j;
                best = ent(order[j]).ypos;
            }
        std::swap(order[i], order[a]);
    }
    return order;
}

// Rows and a starting order, the same on every run.
struct Lcg {
    unsigned v;
    int next(int n)
    {
        // Unsigned arithmetic wraps on overflow, as the generator needs. The result is taken from
        // the upper bits, since the low bits of such a generator repeat after short cycles; n must
        // be above 0.
        v = v * 1103515245u + 12345u;
        return (int)((v >> 16) % (unsigned)n);
    }
};

TEST(Drawing, TheOrderIsExactlyTheSelectionSortsWhateverTheRows)
{
    struct Case {
        std::string name;
        std::vector<int> rows, order;
    };
    // rows[i] is the tile row of entity i; order is the drawing order before the tick.
    std::vector<Case> cases = {
        {"sorted", {1, 2, 2, 3}, {0, 1, 2, 3}},
        {"a swap carries one past its equal", {1, 2, 2, 1}, {0, 1, 2, 3}},
        {"reversed", {5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}},
        {"one row, any order", {3, 3, 3, 3}, {3, 1, 0, 2}},
        {"the ends of the row range", {0, 127, -128, 5, -1}, {4, 3, 2, 1, 0}},
        {"one out of place at the end", {2, 3, 4, 5, 6, 1}, {0, 1, 2, 3, 4, 5}},
        {"the player alone", {7}, {0}},
    };
    Lcg r{7};
    for (int c = 0; c < 12; c++) {
        Case k{"mixed rows " + std::to_string(c), {}, {}};
        // 2 to 301 entities share at most 12 rows, so the larger cases are full of ties, where
        // sorting methods differ.
        int n = 2 + r.next(300), rows = 1 + r.next(12);
        for (int i = 0; i < n; i++) {
            k.rows.push_back(r.next(rows));
            k.order.push_back(i);
        }
        // The test on c shuffles the order in odd cases only; even ones start in index order.
        for (int i = n - 1; i > 0 && c % 2; i--)
            std::swap(k.order[i], k.order[r.next(i + 1)]);
        cases.push_back(k);
    }
    for (const Case& c : cases) {
        Mapfile m = field();
        // Starts at 1 because field() already added the player as entity 0. The others neither
        // block nor wander, so the update leaves their rows alone.
        for (size_t i = 1; i < c.rows.size(); i++)
            m.add("e", 2, 2, 1, 0);
        m.write("T.VEK");
        freshmap("T.VEK");
        // Rows are set after loading, so values off the map, such as -128, can be tested too.
        for (size_t i = 0; i < c.rows.size(); i++)
            ent(i).ypos = c.rows[i];
        map.draworder = c.order;
        std::vector<int> want = selectionsorted(c.order);
        map.update();
        EXPECT_EQ(map.draworder, want) << c.name;
    }
}

TEST(Drawing, WanderersKeepTheOrderTheSelectionSortGivesTickByTick)
{
    Mapfile m = field();
    Lcg r{11};
    // 1 to 30 and 1 to 20 keep each wanderer inside the walls; every third one is solid.
    for (int i = 0; i < 300; i++)
        m.add("w", 1 + r.next(30), 1 + r.next(20), 1, i % 3 == 0, 0, 1);
    m.write("T.VEK");
    freshmap("T.VEK");
    int changed = 0;
    for (int t = 0; t < 150; t++) {
        // The sort starts from the previous tick's order, which decides how ties fall, so it must
        // be kept before the update. The expected order is then worked out with the rows after the
        // move.
        std::vector<int> before = map.draworder;
        map.update(); // the entities move, then the order is sorted from the last one
        changed += map.draworder != before;
        ASSERT_EQ(map.draworder, selectionsorted(before)) << "tick " << t;
    }
    // If rows hardly changed, the comparison above would pass without testing anything.
    EXPECT_GT(changed, 10) << "rows changed on too few ticks to test the sort";
}

TEST(Drawing, AMapOfTwentyThousandEntitiesKeepsItsOrderSorted)
{
    Mapfile m = field();
    Lcg r{5};
    // Entities made with an odd i wander, so rows keep changing between ticks.
    for (int i = 0; i < 20000; i++)
        m.add("many", 1 + r.next(30), 1 + r.next(20), 1, 0, 0, i % 2);
    m.write("MANY.VEK");
    freshmap("MANY.VEK");
    for (int t = 0; t < 40; t++) {
        runticks(1);
        // Counts how often each entity occurs in the order; a count other than 1 means one was
        // lost or doubled.
        std::vector<int> seen(map.entities.size(), 0);
        for (size_t k = 0; k < map.draworder.size(); k++) {
            seen[map.draworder[k]]++;
            if (k) {
                // Checks neighbours instead of calling selectionsorted, which would take some 200
                // million comparisons a tick for 20001 entities. The order among ties is therefore
                // not checked here.
                ASSERT_LE(ent(map.draworder[k - 1]).ypos, ent(map.draworder[k]).ypos)
                    << "tick " << t << ", place " << k;
            }
        }
        ASSERT_EQ(std::count(seen.begin(), seen.end(), 1), (long)seen.size()) << "tick " << t << ": not each entity once";
    }
}

} // namespace
