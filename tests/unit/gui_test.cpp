// The click areas: what one poll of waitclick returns for the pointer and the
// held keys and buttons, how the arrow keys walk the pointer from area to
// area, where the pointer lands, and the select sound of a choice.
#include "testgame.h"
#include "gui/vekgui.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// Two areas that overlap where 40 < x < 50 and 20 < y < 30.
void twoareas()
{
    // makearea() moves the pointer to the first area made, so a test sets mouse_x and mouse_y
    // after this call. waitkeyoff is cleared because a poll that acted in the row before leaves it
    // at 1.
    gui.cleargui();
    gui.makearea(10, 10, 50, 30, 5);
    gui.makearea(40, 20, 80, 60, 7);
    waitkeyoff = 0;
}

struct Point {
    int x, y;
};

Point centre(const Clickarea& a)
{
    // Halving the width before adding x1 rounds towards x1: -7 to 0 gives -7 + 3 = -4, where
    // halving the sum would give -3. The tests use this to predict where the pointer lands.
    return {a.x1 + (a.x2 - a.x1) / 2, a.y1 + (a.y2 - a.y1) / 2};
}

class Gui : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Keys, waitkeyoff and the areas are globals shared by the tests. GoogleTest runs this
        // after a failed or skipped test too, so nothing stays held for the next one.
        hold({});
        waitkeyoff = 0;
        gui.cleargui();
    }
};

TEST_F(Gui, OnePollChoosesBacksOrDoesNothing)
{
    // buttons are Allegro's mouse_b bits: 1 left, 2 right, 3 both. result is the number given to
    // makearea(), -1 for back or 0 for nothing, and in these rows waitkeyoff becomes 1 exactly
    // when result is not 0. Edges lie outside: the area from 10 to 50 takes x 11 to 49.
    const struct {
        const char* name;
        int x, y;
        std::vector<int> keys;
        int buttons, result, waitkeyoff;
    } cases[] = {
        {"nothing held", 20, 20, {}, 0, 0, 0},
        {"click on the left edge", 10, 20, {}, 1, 0, 0},
        {"click one pixel inside the left edge", 11, 20, {}, 1, 5, 1},
        {"click on the top edge", 20, 10, {}, 1, 0, 0},
        {"click one pixel inside the top edge", 20, 11, {}, 1, 5, 1},
        {"click on the right edge", 50, 15, {}, 1, 0, 0},
        {"click one pixel inside the right edge", 49, 15, {}, 1, 5, 1},
        {"click on the bottom edge", 20, 30, {}, 1, 0, 0},
        {"click one pixel inside the bottom edge", 20, 29, {}, 1, 5, 1},
        {"where they overlap the first made wins", 45, 25, {}, 1, 5, 1},
        {"Enter in the second area", 60, 50, {KEY_ENTER}, 0, 7, 1},
        {"a click beside every area is not taken", 200, 200, {}, 1, 0, 0},
        {"Enter beside every area is not taken", 0, 0, {KEY_ENTER}, 0, 0, 0},
        {"Escape inside an area is back", 20, 20, {KEY_ESC}, 0, -1, 1},
        {"the right button inside an area is back", 20, 20, {}, 2, -1, 1},
        {"Escape with Enter is back", 20, 20, {KEY_ESC, KEY_ENTER}, 0, -1, 1},
        {"both buttons: back", 20, 20, {}, 3, -1, 1},
    };
    for (const auto& c : cases) {
        twoareas();
        mouse_x = c.x;
        mouse_y = c.y;
        hold(c.keys, c.buttons);
        // Polled once and kept, since a second call would meet the waitkeyoff that this one may
        // set.
        int got = gui.waitclick();
        EXPECT_EQ(got, c.result) << c.name << ": waitclick gave " << got << ", expected " << c.result;
        EXPECT_EQ(waitkeyoff, c.waitkeyoff)
            << c.name << ": waitkeyoff " << waitkeyoff << ", expected " << c.waitkeyoff;
    }
}

TEST_F(Gui, AClickBesideTheAreasChoosesOnceThePointerSlidesIn)
{
    twoareas();
    mouse_x = 200;
    mouse_y = 200;
    hold({}, 1);
    EXPECT_EQ(gui.waitclick(), 0) << "click beside the areas";
    EXPECT_EQ(waitkeyoff, 0) << "a click that chose nothing must not wait for the release";
    // (60, 50) lies in the second area alone. The button has not been let go, so the choice
    // depends on the first poll having left waitkeyoff at 0.
    mouse_x = 60;
    mouse_y = 50;
    int got = gui.waitclick();
    EXPECT_EQ(got, 7) << "the button still down, pointer moved into the second area: got " << got;
}

TEST_F(Gui, ArrowKeysWalkTheAreasRoundAndRound)
{
    // presses holds one list of keys per press, and the keys in one list are down together.
    // current is the index of an area, not its number: three downs go 0, 1, 2, 0, and two ups go
    // 0, 2, 1.
    const struct {
        const char* name;
        std::vector<std::vector<int>> presses;
        int current;
    } cases[] = {
        {"up on the first goes to the last", {{KEY_UP}}, 2},
        {"left on the first goes to the last", {{KEY_LEFT}}, 2},
        {"down goes to the next", {{KEY_DOWN}}, 1},
        {"right goes to the next", {{KEY_RIGHT}}, 1},
        {"down on the last goes to the first", {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}}, 0},
        {"up and down together stay", {{KEY_UP, KEY_DOWN}}, 0},
        {"left and right together after a step stay", {{KEY_DOWN}, {KEY_LEFT, KEY_RIGHT}}, 1},
        {"up twice", {{KEY_UP}, {KEY_UP}}, 1},
    };
    for (const auto& c : cases) {
        // Each row starts on area 0: the first makearea() after cleargui() sets current back,
        // whatever the row before left there.
        gui.cleargui();
        gui.makearea(0, 0, 20, 20, 1);
        gui.makearea(30, 0, 51, 21, 2);
        gui.makearea(0, 100, 100, 140, 3);
        for (const auto& keys : c.presses) {
            waitkeyoff = 0; // released between the presses
            hold(keys);
            int got = gui.waitclick();
            EXPECT_EQ(got, 0) << c.name << ": an arrow key chooses nothing, got " << got;
            // Expected for opposite keys that cancel out as well, although current does not move.
            EXPECT_EQ(waitkeyoff, 1) << c.name << ": an arrow key must wait for its release";
        }
        Point p = centre(gui.areas[c.current]);
        EXPECT_EQ(gui.current, c.current) << c.name << ": current " << gui.current << ", expected " << c.current;
        EXPECT_EQ((int)mouse_x, p.x) << c.name << ": pointer x " << mouse_x << ", expected " << p.x;
        EXPECT_EQ((int)mouse_y, p.y) << c.name << ": pointer y " << mouse_y << ", expected " << p.y;
    }
}

TEST_F(Gui, ThePointerLandsOnTheCentreOfTheRightArea)
{
    const struct {
        const char* name;
        int x1, y1, x2, y2, x, y;
    } centres[] = {
        {"main menu row", 5, 5, 65, 15, 35, 10},
        {"odd sizes round down", 0, 0, 7, 9, 3, 4},
        {"negative corner rounds toward zero", -7, -7, 0, 0, -4, -4},
    };
    for (const auto& c : centres) {
        gui.cleargui();
        gui.makearea(c.x1, c.y1, c.x2, c.y2, 1);
        gui.makearea(200, 200, 300, 230, 2); // made last, but the pointer stays on the first
        EXPECT_EQ(gui.current, 0) << c.name;
        EXPECT_EQ((int)mouse_x, c.x) << c.name << ": pointer x " << mouse_x << ", expected " << c.x;
        EXPECT_EQ((int)mouse_y, c.y) << c.name << ": pointer y " << mouse_y << ", expected " << c.y;
    }

    // The index wraps over three areas: 3 becomes 0 and 7 becomes 1. -1 has to become 2, which %
    // alone does not give, as -1 % 3 is -1 in C++.
    const struct {
        const char* name;
        int n, current;
    } starts[] = {
        {"a row", 1, 1}, {"the last", 2, 2}, {"one past the last is the first", 3, 0},
        {"far past wraps", 7, 1}, {"-1 is the last", -1, 2},
    };
    for (const auto& s : starts) {
        gui.cleargui();
        for (int i = 0; i < 3; i++)
            gui.makearea(100, 10 * i, 200, 10 * i + 10, i + 1);
        gui.starthere(s.n);
        // The three areas share x 100 to 200, so y alone, 5, 15 or 25, tells them apart.
        Point p = centre(gui.areas[s.current]);
        EXPECT_EQ(gui.current, s.current) << "starthere " << s.name << ": current " << gui.current;
        EXPECT_EQ((int)mouse_y, p.y) << "starthere " << s.name << ": pointer y " << mouse_y << ", expected " << p.y;
    }

    // current is 2 here, from the last row, and stays 2 with no areas left, so it is no valid
    // index when placemouse() is called below.
    int before = gui.current;
    gui.cleargui();
    EXPECT_EQ(gui.current, before) << "cleargui keeps current";
    mouse_x = 123;
    mouse_y = 45;
    gui.placemouse();
    EXPECT_EQ(mouse_x * 1000 + mouse_y, 123045) << "with no areas the pointer stays where it is";
}

// The effect loaded last is a new sample each time one is played.
TEST_F(Gui, OnlyAChoicePlaysTheSelectSound)
{
    if (soundsys.disabled)
        GTEST_SKIP() << "sound is off in this run";
    const struct {
        const char* name;
        std::vector<int> keys;
        int buttons, plays;
    } cases[] = {
        {"a click in an area", {}, 1, 1},
        {"Enter in an area", {KEY_ENTER}, 0, 1},
        {"back", {KEY_ESC}, 0, 0},
        {"the right button", {}, 2, 0},
        {"an arrow key", {KEY_DOWN}, 0, 0},
        {"nothing", {}, 0, 0},
    };
    for (const auto& c : cases) {
        twoareas();
        mouse_x = 20;
        mouse_y = 20;
        hold(c.keys, c.buttons);
        // Taken before the poll, because a choice replaces the sample; a changed pointer is the
        // sign of a sound. (20, 20) lies in the first area only.
        SAMPLE* before = soundsys.sample;
        gui.waitclick();
        int played = soundsys.sample != before;
        EXPECT_EQ(played, c.plays) << c.name << ": played " << played << ", expected " << c.plays;
    }
}

} // namespace
