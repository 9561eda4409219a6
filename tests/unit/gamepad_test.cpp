// The gamepad through the device layer: input scripts that hold stick
// directions and buttons, read into joy[0] before each tick as the real pad
// is, and what the walking controls, the menu and the text box make of them.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class Gamepad : public ::testing::Test {
protected:
    // The player at (10, 9) facing up at the talker, a wall to its right.
    void SetUp() override { controlsmap(9, 6); }
    void TearDown() override
    {
        endinput();
        paused = 0;
        gfx.clearover();
    }
    void play(const std::string& text) { playinput(text); }
};

TEST_F(Gamepad, OneTickOfHeldSticksAndButtons)
{
    const struct {
        const char* script;
        int facing, step, speed, mode;
    } cases[] = {
        {"1", 6, 0, 2, 0},
        {"1 JOY_LEFT", 3, 1, 2, 0},
        {"1 JOY_DOWN", 0, 1, 2, 0},
        {"1 JOY_PAD_LEFT", 3, 1, 2, 0},
        {"1 JOY_PAD_DOWN", 0, 1, 2, 0},
        {"1 JOY_RIGHT", 9, 0, 2, 0},                // into the wall: turn only
        {"1 TAB J JOY_PAD_RIGHT", 9, 1, 2, 0},      // the walk-through chord
        {"1 JOY_RIGHT JOY_PAD_LEFT", 3, 1, 2, 0},   // left before right, as with keys
        {"1 JOY_PAD_UP JOY_DOWN", 6, 0, 2, 0},      // up before down: the talker blocks it
        {"1 JOY_B3", 6, 0, 4, 0},                   // run, on the spot
        {"1 JOY_B3 JOY_LEFT", 3, 1, 4, 0},
        {"1 JOY_B1", 6, 0, 2, 2},                   // talk to the talker
        {"1 JOY_B2 JOY_B1 JOY_LEFT", 6, 0, 2, 4},   // the menu first
        {"1 JOY_B4 JOY_B12 JOY_B32", 6, 0, 2, 0},   // other buttons do nothing
        {"1 LEFT JOY_B3", 3, 1, 4, 0},              // keys and pad together
    };
    for (const auto& c : cases) {
        SetUp();
        play(c.script);
        device.input();
        getControls();
        expectwalk(c.script, c.facing, c.step, c.speed, c.mode, c.mode == 4);
    }
}

// Pads differ in how many axes they have, paired into sticks by the
// library: the first stick always walks, and the last, where pads of 2, 4,
// 6 and 8 axes put the d-pad; the sticks between never do, nor does a
// one-axis throttle, nor an axis that rests at its far negative end when the
// pad is found (a trigger, which reads as held).
TEST_F(Gamepad, WhichSticksWalk)
{
    const struct {
        int sticks, held, axes, resting, walks;
    } cases[] = {
        {1, 0, 2, 0, 1}, {2, 0, 2, 0, 1}, {2, 1, 2, 0, 1}, {3, 2, 2, 0, 1}, {3, 1, 2, 0, 0},
        {4, 1, 2, 0, 0}, {4, 2, 2, 0, 0}, {4, 3, 2, 0, 1}, {5, 3, 2, 0, 0}, {5, 4, 2, 0, 1},
        {5, 4, 1, 0, 0}, {1, 0, 1, 0, 0}, {3, 2, 2, 1, 0}, {1, 0, 2, 1, 0}, {4, 3, 2, 1, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        play("1");
        device.input();
        joy[0].num_sticks = c.sticks;
        joy[0].stick[c.held].num_axis = c.axes;
        JOYSTICK_AXIS_INFO& held = joy[0].stick[c.held].axis[0];
        held.pos = c.resting ? -127 : 0;
        device.padfound();
        held.d1 = 1;
        held.pos = -127;
        getControls();
        EXPECT_EQ(map.entities[0].step, c.walks) << c.sticks << " sticks, stick " << c.held + 1 << " of " << c.axes
                                                 << " axes held left" << (c.resting ? ", resting there" : "");
        device.padresting = 0;
    }
    SetUp();
    play("1 JOY_LEFT JOY_B2");
    device.input();
    device.haspad = 0;
    getControls();
    EXPECT_EQ(map.entities[0].step, 0) << "without a gamepad joy[] is not read";
    EXPECT_EQ(paused, 0) << "without a gamepad joy[] is not read";
}

// Tick by tick: the menu opened and worked with the pad; a held button or
// direction acts once and holds the release wait, the run button does not.
TEST_F(Gamepad, TheMenuWithTheReleaseRules)
{
    play("1 JOY_B2\n"         // 1: the menu opens
         "3 JOY_B2\n"         // 2-4: still held: waiting
         "2 JOY_B3\n"         // 5-6: run does not hold the wait
         "3 JOY_DOWN\n"       // 7-9: the pointer moves by one area
         "1\n"                // 10
         "2 JOY_PAD_RIGHT\n"  // 11-12: and by one more on the next press
         "1\n"                // 13
         "1 JOY_B1\n"         // 14: choose the third area, Inventory
         "1\n"                // 15
         "1 JOY_B2\n"         // 16: back to the main menu
         "1\n"                // 17
         "1 JOY_B2\n");       // 18: back out of the menu
    std::string wait, pointer, screen;
    for (int t = 0; t < 18; t++) {
        vektick();
        wait += char('0' + waitkeyoff);
        pointer += char('0' + gui.current);
        screen += paused != 4 ? '-' : menusys.curscreen == 11 ? 'I' : char('0' + menusys.curscreen);
    }
    EXPECT_EQ(wait, "111100111011010101");
    EXPECT_EQ(pointer.substr(0, 13), "0000001111222");
    EXPECT_EQ(screen, "1111111111111II11-");
}

TEST_F(Gamepad, TheTalkButtonEndsAWaitForEnter)
{
    startsection("delay 0 int after 1");
    play("3 JOY_B2 JOY_B3 JOY_LEFT\n1 JOY_B1\n");
    runticks(3);
    EXPECT_EQ(vartext(), "") << "other buttons and the stick do not end the wait";
    runticks(1);
    EXPECT_EQ(vartext(), "after=1") << "button 1 ends it";
    resetscript();
}

TEST_F(Gamepad, ScriptLinesNameTheButtons)
{
    const struct {
        const char* line;
        int ok;
    } cases[] = {
        {"1 JOY_B1", 1}, {"1 JOY_B32", 1}, {"1 JOY_B33", 0}, {"1 JOY_B0", 0},   {"1 JOY_B01", 0},
        {"1 JOY_B", 0},  {"1 JOY_B1X", 0}, {"1 JOY_UPX", 0}, {"1 joy_up", 0}, {"1 JOY_PAD_UP MB1", 1},
    };
    for (const auto& c : cases) {
        writefile("pad.txt", c.line);
        device.script.clear();
        testing::internal::CaptureStderr();
        int bad = device.readscript((testdir() + "/pad.txt").c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bad, !c.ok) << c.line << ": " << err;
        EXPECT_EQ(err.find("unknown key name") != std::string::npos, !c.ok) << c.line << ": " << err;
    }
}

} // namespace
