// The player's settings that change how the game plays, tick by tick: the
// text speed (a word a tick as ever, four, or the whole box at once, for a
// text's body and a question's alike) and running held or toggled.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Controls.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

struct Cleanup {
    ~Cleanup()
    {
        textspeed = 0;
        controls = Controls();
        paused = 0;
        resetscript();
        gfx.clearover();
        gfx.boxh = 0;
        gui.cleargui();
        key[KEY_LSHIFT] = 0;
    }
};

TEST(Playersettings, TheTextSpeedWritesThatManyWordsATick)
{
    const std::string body = "text { one two three four five six seven eight nine ten }";
    const struct {
        const char* name;
        int speed;
        std::string body;
        int ticks; // from the script's start to the box waiting for Enter
    } cases[] = {
        // 9 ticks before the first word (the step reaching "text", the box
        // opening, "{"), then the words and the closing "}"
        {"a word a tick, as ever", 0, body, 9 + 10 + 1},
        {"four words a tick, the last two with the closing brace", 1, body, 9 + 3},
        {"the whole box at once", 2, body, 9 + 1},
        {"a question's words too", 2, "ask pick { one two three four five } a b stop", 9 + 1},
    };
    for (const auto& c : cases) {
        Cleanup after;
        textspeed = c.speed;
        startsection(c.body);
        int t = 0;
        while (t < 100 && scripting.state != Scripting::askanswers &&
               !(scripting.state == Scripting::textend && scripting.hold == 3)) {
            runticks(1);
            t++;
        }
        EXPECT_EQ(t, c.ticks) << c.name;
        EXPECT_EQ(gfx.texty > TEXTBOXY + 4 || gfx.textx > TEXTBOXX + 6, true) << c.name << ": words were written";
    }
}

TEST(Playersettings, RunningHeldOrToggled)
{
    const struct {
        const char* name;
        int toggle;
        std::vector<int> held; // the run key held (1) or not at each walking tick
        std::vector<int> speed;
    } cases[] = {
        {"held: runs while held", 0, {1, 1, 0, 1, 0}, {4, 4, 2, 4, 2}},
        {"toggled: a press turns it on, the next off", 1, {1, 1, 0, 0, 1, 0, 0}, {4, 4, 4, 4, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        Cleanup after;
        controlsmap(10, 0);
        controls.runtoggle = c.toggle;
        for (size_t i = 0; i < c.held.size(); i++) {
            key[KEY_LSHIFT] = (char)c.held[i];
            getControls();
            EXPECT_EQ(map.entities[0].speed, c.speed[i]) << c.name << ", tick " << i;
        }
    }
}

} // namespace
