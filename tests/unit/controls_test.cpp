// The walking controls: which held keys do what in one tick, the priority
// among them, running, the walk-through chord and the release wait.
#include "testgame.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// The player at (10, 10) facing down, a wall to its right, a talker above.
void setup()
{
    // The arguments are the player's row and his facing. From row 10 he is one step short of the
    // talker, which the test of Enter during a step relies on.
    controlsmap(10, 0);
}

TEST(Controls, OneTickOfHeldKeys)
{
    // Facing is 0 down, 3 left, 6 up and 9 right; speed is 2 walking and 4 running; mode is the
    // value of paused after the tick. The buttons are the mouse's.
    const struct {
        const char* name;
        std::vector<int> keys;
        int buttons, facing, step, speed, mode;
    } cases[] = {
        {"nothing", {}, 0, 0, 0, 2, 0},
        {"left and right: left", {KEY_LEFT, KEY_RIGHT}, 0, 3, 1, 2, 0},
        {"up and down: up", {KEY_UP, KEY_DOWN}, 0, 6, 1, 2, 0},
        {"left and up: left", {KEY_UP, KEY_LEFT}, 0, 3, 1, 2, 0},
        {"down", {KEY_DOWN}, 0, 0, 1, 2, 0},
        {"shift alone runs on the spot", {KEY_RSHIFT}, 0, 0, 0, 4, 0},
        {"shift and a direction", {KEY_LSHIFT, KEY_UP}, 0, 6, 1, 4, 0},
        {"into the wall: turn only", {KEY_RIGHT}, 0, 9, 0, 2, 0},
        {"the chord walks through", {KEY_TAB, KEY_J, KEY_RIGHT}, 0, 9, 1, 2, 0},
        {"tab alone does not", {KEY_TAB, KEY_RIGHT}, 0, 9, 0, 2, 0},
        {"escape opens the menu", {KEY_ESC, KEY_LEFT}, 0, 0, 0, 2, 4},
        {"the right button opens the menu", {}, 2, 0, 0, 2, 4},
        {"the left button does nothing", {}, 1, 0, 0, 2, 0},
        {"escape before enter", {KEY_ESC, KEY_ENTER}, 0, 0, 0, 2, 4},
    };
    for (const auto& c : cases) {
        setup();
        hold(c.keys, c.buttons);
        getControls();
        // The release wait is expected exactly when the menu opened, so that the key that opened
        // it is not taken again while still held.
        expectwalk(c.name, c.facing, c.step, c.speed, c.mode, c.mode == 4);
    }
    // The held keys are global and would carry over into the next test.
    hold({});
}

TEST(Controls, EnterTalksToWhatThePlayerFaces)
{
    setup();
    map.entities[0].facing = 6;
    map.entities[0].ypos = 9;
    // Up is held as well, so a step would begin if talking did not come first.
    hold({KEY_ENTER, KEY_UP});
    getControls();
    EXPECT_EQ(paused, 2);
    EXPECT_EQ(scriptme, 1);
    EXPECT_EQ(map.entities[0].step, 0) << "talking takes the tick";
    hold({});
}

TEST(Controls, EnterDuringAStepWaitsForTheArrival)
{
    setup();
    map.entities[0].ypos = 10;
    hold({KEY_UP});
    getControls();
    hold({KEY_ENTER, KEY_UP});
    // A walking step takes eight updates. Seven pass here with Enter held and must not start the
    // talk; the eighth, after the loop, completes the step.
    for (int i = 0; i < 7; i++) {
        getControls();
        map.update();
        ASSERT_EQ(paused, 0) << "tick " << i;
    }
    map.update();
    ASSERT_EQ(map.entities[0].step, 0);
    getControls();
    EXPECT_EQ(paused, 2) << "the talk comes before the next step";
    hold({});
}

TEST(Controls, NothingActsOutsideWalkingMode)
{
    for (int mode : {2, 3, 4}) {
        setup();
        paused = mode;
        hold({KEY_LEFT, KEY_LSHIFT});
        getControls();
        EXPECT_EQ(map.entities[0].step, 0) << "mode " << mode;
        // Shift is held too, so an unchanged speed shows that running is ignored as well.
        EXPECT_EQ(map.entities[0].speed, 2) << "mode " << mode;
    }
    paused = 0;
    hold({});
}

TEST(Controls, TheReleaseWaitEndsWhenEveryControlIsUp)
{
    setup();
    waitkeyoff = 1;
    // The rows run in order on one wait that is never set again, so the row that ends it must stay
    // last.
    const struct {
        std::vector<int> keys;
        int buttons, stillwaiting;
    } steps[] = {
        {{KEY_ENTER}, 0, 1}, {{KEY_DOWN}, 0, 1}, {{}, 1, 1}, {{}, 2, 1},
        {{KEY_LSHIFT, KEY_TAB, KEY_J}, 0, 0}, // these do not count
    };
    for (const auto& s : steps) {
        hold(s.keys, s.buttons);
        getControls();
        EXPECT_EQ(waitkeyoff, s.stillwaiting);
        if (s.stillwaiting) {
            EXPECT_EQ(map.entities[0].step, 0);
            EXPECT_EQ(paused, 0);
        }
    }
    hold({});
}

} // namespace
