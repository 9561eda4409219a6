// The player's own keys and gamepad buttons: controls.ini files, each
// against what the controls then do in one walking tick, including the
// release wait and the refusals of names and numbers that mean nothing.
#include "testgame.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Each row writes its file, reads it, sets up a fresh map and runs one tick of the controls. It
// then compares the player, the mode, the release wait and whatever the reading printed.
TEST(ControlsIni, EachFileAgainstTheControls)
{
    const char* K = "[keys]\n";
    const char* G = "[gamepad]\n";
    // The player starts facing up (6), so a row expecting facing 6 and step 0 says that the key
    // did nothing to move him. Where an entry is refused, the row holds either the default key,
    // which must still work, or the refused one, which must not.
    const struct {
        const char* name;
        std::string ini; // "-": no file
        std::vector<int> keys;
        int button;  // gamepad button held (0 none)
        int waiting; // the release wait is on before the tick
        int facing, step, speed, mode, waitafter;
        const char* says; // in the one line on standard error ("" for none)
    } cases[] = {
        {"no file: the arrows", "-", {KEY_LEFT}, 0, 0, 3, 1, 2, 0, 0, ""},
        {"an empty file: the arrows", "", {KEY_DOWN}, 0, 0, 0, 1, 2, 0, 0, ""},
        {"other sections only", "[graphics]\nleft = A\n", {KEY_LEFT}, 0, 0, 3, 1, 2, 0, 0, ""},
        {"left = A: A walks left", std::string(K) + "left = A\n", {KEY_A}, 0, 0, 3, 1, 2, 0, 0, ""},
        {"left = A: the arrow does not", std::string(K) + "left = A\n", {KEY_LEFT}, 0, 0, 6, 0, 2, 0, 0, ""},
        {"lower-case names", std::string(K) + "left = a\n", {KEY_A}, 0, 0, 3, 1, 2, 0, 0, ""},
        {"two keys, the first", std::string(K) + "down = S DOWN\n", {KEY_S}, 0, 0, 0, 1, 2, 0, 0, ""},
        {"two keys, the second", std::string(K) + "down = S DOWN\n", {KEY_DOWN}, 0, 0, 0, 1, 2, 0, 0, ""},
        {"run = SPACE runs", std::string(K) + "run = SPACE\n", {KEY_SPACE}, 0, 0, 6, 0, 4, 0, 0, ""},
        {"run = SPACE: Shift walks", std::string(K) + "run = SPACE\n", {KEY_LSHIFT}, 0, 0, 6, 0, 2, 0, 0, ""},
        {"talk = SPACE talks", std::string(K) + "talk = SPACE\n", {KEY_SPACE}, 0, 0, 6, 0, 2, 2, 0, ""},
        {"talk = SPACE: Enter does not", std::string(K) + "talk = SPACE\n", {KEY_ENTER}, 0, 0, 6, 0, 2, 0, 0, ""},
        {"menu = Q opens the menu", std::string(K) + "menu = Q\n", {KEY_Q}, 0, 0, 6, 0, 2, 4, 1, ""},
        {"menu = Q: Escape does not", std::string(K) + "menu = Q\n", {KEY_ESC}, 0, 0, 6, 0, 2, 0, 0, ""},
        {"the chord with right = D", std::string(K) + "right = D\n", {KEY_TAB, KEY_J, KEY_D}, 0, 0, 9, 1, 2, 0, 0,
         ""},
        {"the release waits for the new talk key", std::string(K) + "talk = SPACE\n", {KEY_SPACE}, 0, 1, 6, 0, 2, 0,
         1, ""},
        {"and not for the old one", std::string(K) + "talk = SPACE\n", {KEY_ENTER}, 0, 1, 6, 0, 2, 0, 0, ""},
        {"the run key never holds the wait", std::string(K) + "run = SPACE\n", {KEY_SPACE}, 0, 1, 6, 0, 4, 0, 0,
         ""},
        {"an unknown name keeps the default", std::string(K) + "talk = SPCE\n", {KEY_ENTER}, 0, 0, 6, 0, 2, 2, 0,
         "controls.ini: [keys] talk: no key is called \"SPCE\"; keeping the default; the keys are: A B C"},
        {"one unknown name refuses the whole entry", std::string(K) + "left = A LFT\n", {KEY_A}, 0, 0, 6, 0, 2, 0,
         0, "no key is called \"LFT\""},
        {"a mouse button is no key", std::string(K) + "menu = MB2\n", {KEY_ESC}, 0, 0, 6, 0, 2, 4, 1,
         "no key is called \"MB2\""},
        {"a gamepad name is no key", std::string(K) + "talk = JOY_B1\n", {KEY_ENTER}, 0, 0, 6, 0, 2, 2, 0,
         "no key is called \"JOY_B1\""},
        {"too many keys", std::string(K) + "run = A B C D E F G H I\n", {KEY_A}, 0, 0, 6, 0, 2, 0, 0,
         "[keys] run: 9 keys; at most 8"},
        {"eight keys are fine", std::string(K) + "run = A B C D E F G H\n", {KEY_H}, 0, 0, 6, 0, 4, 0, 0, ""},
        {"button 1 talks by default", "", {}, 1, 0, 6, 0, 2, 2, 0, ""},
        {"talk = 4", std::string(G) + "talk = 4\n", {}, 4, 0, 6, 0, 2, 2, 0, ""},
        {"talk = 4: button 1 does not", std::string(G) + "talk = 4\n", {}, 1, 0, 6, 0, 2, 0, 0, ""},
        {"run = 9", std::string(G) + "run = 9\n", {}, 9, 0, 6, 0, 4, 0, 0, ""},
        {"menu = 40 is button 32", std::string(G) + "menu = 40\n", {}, 32, 0, 6, 0, 2, 4, 1,
         "controls.ini: [gamepad] menu = 40 is out of 1..32; 32 taken"},
        {"the release waits for the new menu button", std::string(G) + "menu = 5\n", {}, 5, 1, 6, 0, 2, 0, 1, ""},
        {"keys and buttons in one file", std::string(K) + "talk = T\n" + G + "talk = 6\n", {}, 6, 0, 6, 0, 2, 2,
         0, ""},
    };
    for (const auto& c : cases) {
        // The file of the row before must go first, or a "-" row would read it instead of finding
        // none.
        remove("controls.ini");
        if (c.ini != "-")
            writefile("controls.ini", c.ini);
        // The capture covers only the reading, so messages from the map or the tick cannot get
        // into the comparison.
        testing::internal::CaptureStderr();
        controls.read("controls.ini");
        std::string err = testing::internal::GetCapturedStderr();

        controlsmap(9, 6); // facing up at the talker, a wall to the right
        hold(c.keys);
        // Starts from an empty gamepad, so a button held in the row before is up again.
        joy[0] = JOYSTICK_INFO{};
        // The pad reports as many buttons as the library can hold, so the row that is limited to
        // button 32 has one to press.
        joy[0].num_buttons = MAX_JOYSTICK_BUTTONS;
        // Buttons are numbered from 1 in controls.ini and from 0 in the library, so button 32 is
        // index 31. The test for 0 keeps "none" from becoming index -1.
        if (c.button)
            joy[0].button[c.button - 1].b = 1;
        // The pad counts as present for this one tick only, so it has no say in anything that runs
        // afterwards.
        device.haspad = 1;
        waitkeyoff = c.waiting;
        getControls();
        device.haspad = 0;

        expectwalk(c.name, c.facing, c.step, c.speed, c.mode, c.waitafter);
        // A row without a message demands complete silence, so an unexpected complaint about a
        // good file fails too.
        if (*c.says)
            EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": said " << err;
        else
            EXPECT_EQ(err, "") << c.name;
        // Counting line ends keeps a refusal to a single line, however long its list of key names
        // is.
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": one line, not " << err;
    }
    remove("controls.ini");
    // The controls, the gamepad, the held keys and the mode are all global; left as the last row
    // set them, they would change what later tests see.
    controls = Controls();
    joy[0] = JOYSTICK_INFO{};
    hold({});
    paused = 0;
    waitkeyoff = 0;
}

// The sample installed with the docs spells out the defaults.
TEST(ControlsIni, TheSampleFileIsTheDefaults)
{
    // VEK_FIXTURES is a string literal joined to the rest when compiling, so the sample is found
    // from the fixtures directory and not from where the test runs.
    const char* sample = VEK_FIXTURES "/../../docs/controls.ini";
    testing::internal::CaptureStderr();
    controls.read(sample);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << sample;
    Controls defaults;
    // Every key slot is compared, the unused ones included, so a key too many in the sample fails
    // as surely as a missing one. The order of the keys within a control counts too.
    for (int c = 0; c < CONTROLS; c++) {
        for (int k = 0; k < CONTROLKEYS; k++)
            EXPECT_EQ(controls.keys[c][k], defaults.keys[c][k]) << "control " << c << ", key " << k;
        EXPECT_EQ(controls.button[c], defaults.button[c]) << "control " << c;
    }
    controls = Controls();
}

} // namespace
