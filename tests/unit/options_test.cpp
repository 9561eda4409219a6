// The options screen in the menu's machinery, played through input scripts:
// where it opens and where going back leads, its rows where the player
// chooses the screen mode and where the page does (the web), and that the
// keys stay as they were when the wait for a new one is left with Escape.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "script/Vekscrpt.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

enum { OPTIONS = 12, PRESSKEY = 13 };

class Options : public ::testing::Test {
protected:
    std::string before;
    int had, choosemode;
    void SetUp() override
    {
        choosemode = device.choosemode;
        // Every change is written: into a settings folder of the test's own.
        const char* b = getenv("XDG_CONFIG_HOME");
        had = b != nullptr;
        before = b ? b : "";
        setenv("XDG_CONFIG_HOME", (testdir() + "/options-config").c_str(), 1);
        Mapfile m;
        m.add("hero", 10, 10);
        m.write("OPTIONS.VEK");
        freshmap("OPTIONS.VEK");
    }
    void TearDown() override
    {
        controls = Controls();
        device.choosemode = choosemode;
        freshmap("OPTIONS.VEK");
        system(("rm -rf '" + testdir() + "/options-config'").c_str());
        if (had)
            setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

TEST_F(Options, ItOpensFromWalkingAndTheMenuAndGoesBackThere)
{
    const struct {
        const char* name;
        std::string input;
        int mode, screen;
    } cases[] = {
        {"F2 while walking", "1 F2\n1\n", 4, OPTIONS},
        {"the pad's Start while walking", "1 JOY_B8\n1\n", 4, OPTIONS},
        {"Escape goes back to walking", "1 F2\n1\n1 ESC\n1\n", 0, 0},
        {"F2 again goes back too", "1 F2\n1\n1 F2\n1\n", 0, 0},
        {"the right button goes back", "1 F2\n1\n1 MB2\n1\n", 0, 0},
        {"F2 over the menu", "1 ESC\n1\n1 F2\n1\n", 4, OPTIONS},
        {"F2 over the inventory", "1 ESC\n1\n1 DOWN\n1\n1 DOWN\n1\n1 ENTER\n1\n1 F2\n1\n", 4, OPTIONS},
        {"back from over the menu: the main menu", "1 ESC\n1\n1 F2\n1\n1 ESC\n1\n", 4, 1},
    };
    for (const auto& c : cases) {
        freshmap("OPTIONS.VEK");
        playscript(c.input);
        EXPECT_EQ(paused, c.mode) << c.name;
        if (c.mode == 4) {
            EXPECT_EQ(menusys.curscreen, c.screen) << c.name;
        }
    }
}

TEST_F(Options, NotWhileAScriptRuns)
{
    scriptmap();
    startsection("text { hello there }");
    playscript("20\n1 F2\n1\n1 JOY_B8\n1\n");
    EXPECT_EQ(paused, 3) << "the text still waits for Enter";
    EXPECT_EQ(scripting.state, Scripting::textend);
    resetscript();
    gfx.clearover();
    gfx.boxh = 0;
}

// A row each setting (seven, less the screen mode and scale where the page
// decides them), then each control's key and, but the directions, its button,
// and the language (the demo has a translation).
TEST_F(Options, TheScreenRowsOnlyWhereThePlayerChoosesTheMode)
{
    for (int choose : {1, 0}) {
        freshmap("OPTIONS.VEK");
        device.choosemode = choose;
        playscript("1 F2\n1\n");
        int settings = 0, language = 0;
        for (const Clickarea& a : gui.areas) {
            settings += a.id < 100;
            language += a.id == 300;
        }
        EXPECT_EQ(settings, choose ? 7 : 5) << "choosemode " << choose;
        EXPECT_EQ(language, 1) << "choosemode " << choose;
        EXPECT_EQ((int)gui.areas.size(), settings + CONTROLS + (CONTROLS - 4) + language) << "choosemode " << choose;
    }
}

TEST_F(Options, EscapeLeavesTheKeyAsItWas)
{
    // The up key's row: down past the seven settings.
    std::string down;
    for (int i = 0; i < 7; i++)
        down += "1 DOWN\n1\n";
    playscript("1 F2\n1\n" + down + "1 ENTER\n1\n");
    ASSERT_EQ(menusys.curscreen, PRESSKEY);
    playscript("1 ESC\n1\n");
    EXPECT_EQ(menusys.curscreen, OPTIONS);
    EXPECT_EQ(controls.keytext(CTL_UP), "UP");
    playscript("1 ENTER\n1\n1 UP\n1\n");
    EXPECT_EQ(controls.keytext(CTL_UP), "UP") << "the key it had, pressed again";
    playscript("1 ENTER\n1\n1 DOWN\n1\n");
    EXPECT_EQ(controls.keytext(CTL_UP), "DOWN") << "another control's key moves over";
    EXPECT_EQ(controls.keytext(CTL_DOWN), "UP") << "and the control left with none takes the old one";
}

} // namespace
