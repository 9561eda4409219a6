// Questions and values in texts: "ask" and "insist" played tick by tick with
// the keyboard, the mouse and the gamepad through input scripts, the answer
// in its variable, the box as a text's box; "$name" words in texts.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class Ask : public ::testing::Test {
protected:
    void TearDown() override
    {
        endinput();
        paused = 0;
        resetscript();
        gfx.clearover();
        gfx.boxh = 0;
        gui.cleargui();
    }
    void play(const std::string& text) { playinput(text); }
    // Runs ticks with nothing held until the question waits for its answer;
    // returns how many it took.
    int untilasked()
    {
        int t = 0;
        while (scripting.state != Scripting::askwait && paused == 3 && t < 100) {
            runticks(1);
            t++;
        }
        return t;
    }
};

// The answers of "Which one?" Red Green Blue, each on its line under the
// question: the middle of answer n's line (from 1).
int answery(int n)
{
    return TEXTBOXY + 4 + 10 * n + 4;
}

TEST_F(Ask, EveryWayOfAnswering)
{
    std::string y1 = std::to_string(answery(1)), y3 = std::to_string(answery(3));
    const struct {
        const char* name;
        int insist;
        std::string input;
        int answer;
    } cases[] = {
        {"Enter takes the answer the pointer starts on", 0, "1 ENTER", 1},
        {"down, then Enter", 0, "1 DOWN\n1\n1 ENTER", 2},
        {"a held key acts once", 0, "6 DOWN\n1\n1 ENTER", 2},
        {"up from the first is the last", 0, "1 UP\n1\n1 ENTER", 3},
        {"right and left step as down and up", 0, "1 RIGHT\n1\n1 RIGHT\n1\n1 LEFT\n1\n1 ENTER", 2},
        {"a click on the third", 0, "mouse 100 " + y3 + "\n1 MB1", 3},
        {"a click beside them takes nothing; held and moved onto one, it does", 0,
         "mouse 100 200\n2 MB1\nmouse 100 " + y1 + "\n1 MB1", 1},
        {"the stick and button 1", 0, "1 JOY_DOWN\n1\n1 JOY_B1", 2},
        {"the d-pad", 0, "1 JOY_PAD_DOWN\n1\n1 JOY_PAD_DOWN\n1\n1 JOY_B1", 3},
        {"Escape gives 0", 0, "1 ESC", 0},
        {"the right button gives 0", 0, "1 MB2", 0},
        {"button 2 gives 0", 0, "1 JOY_B2", 0},
        {"insist: Escape does nothing", 1, "1 ESC\n1\n1 ENTER", 1},
        {"insist: the right button and button 2 do nothing", 1, "1 MB2\n1\n1 JOY_B2\n1\n1 DOWN\n1\n1 ENTER", 2},
    };
    for (const auto& c : cases) {
        startsection(std::string(c.insist ? "insist" : "ask") +
                     " pick { Which one? } Red Green Blue stop int after pick");
        untilasked();
        ASSERT_EQ(scripting.state, Scripting::askwait) << c.name;
        play(c.input);
        int t = 0;
        while (paused == 3 && t++ < 40)
            runticks(1);
        std::string want = "pick=" + std::to_string(c.answer) + " after=" + std::to_string(c.answer);
        EXPECT_EQ(vartext(), want) << c.name;
        EXPECT_EQ(paused, 0) << c.name;
        EXPECT_TRUE(gui.areas.empty()) << c.name << ": the answers' click areas are gone";
        TearDown();
    }
}

// The first pixel of the pointer's sprite that is not the mask colour.
int pointerpixel(int* dx, int* dy)
{
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            int c = getpixel(gfx.sprites.pic, 16 + x, y);
            if (c != makecol(255, 0, 255)) {
                *dx = x;
                *dy = y;
                return c;
            }
        }
    return -1;
}

// Tick by tick: the box opens as a text's, writes the question's words and
// then each answer one a tick, waits with the pointer on the first answer,
// and after the choice closes as a text's box does.
TEST_F(Ask, TheQuestionTickByTick)
{
    startsection("ask pick { Which one? } Red Green stop int after pick");
    std::string boxes;
    for (int t = 0; t < 14; t++) {
        runticks(1);
        boxes += std::to_string(gfx.boxh) + (scripting.state == Scripting::askwait ? "w" : "") + " ";
    }
    // tick 1 reads "ask", 2-8 open, 9 "{", 10-11 the words, 12 "}", 13-14 the answers
    EXPECT_EQ(boxes, "0 12 24 36 48 60 72 80 80 80 80 80 80 80 ");
    EXPECT_EQ(gui.areas.size(), 2u);
    runticks(1); // "stop"
    EXPECT_EQ(scripting.state, Scripting::askwait);
    const Clickarea& first = gui.areas[0];
    EXPECT_EQ(mouse_x, first.x1 + (first.x2 - first.x1) / 2) << "the pointer starts on the first answer";
    EXPECT_EQ(mouse_y, first.y1 + (first.y2 - first.y1) / 2);
    EXPECT_LT(first.y1, answery(1));
    EXPECT_GT(first.y2, answery(1));
    runticks(1);
    int dx, dy, c = pointerpixel(&dx, &dy);
    ASSERT_NE(c, -1);
    EXPECT_EQ(getpixel(gfx.lastpicture(), mouse_x + dx, mouse_y + dy), c) << "the pointer shows over the answers";
    EXPECT_EQ(vartext(), "") << "no answer yet";
    runticks(5);
    EXPECT_EQ(vartext(), "") << "the question waits";
    runticks(1, {KEY_ENTER});
    EXPECT_EQ(vartext(), "pick=1") << "the answer is there at once";
    std::string closing;
    for (int t = 0; t < 8; t++) {
        runticks(1);
        closing += std::to_string(gfx.boxh) + " ";
    }
    EXPECT_EQ(closing, "68 56 44 32 20 8 0 0 ");
    EXPECT_EQ(vartext(), "pick=1 after=1") << "the script runs on after the box has closed";
    EXPECT_EQ(paused, 0);
}

// The box of a question looks as a text's: the same bands and frame down a
// column that no word reaches.
TEST_F(Ask, TheBoxKeepsItsLook)
{
    auto column = [] {
        std::vector<int> c;
        for (int y = 0; y < 100; y++)
            c.push_back(getpixel(gfx.overlay, 300, y));
        return c;
    };
    startsection("text { A } int done 1");
    runticks(10);
    std::vector<int> text = column();
    TearDown();
    startsection("ask pick { A } B C stop");
    untilasked();
    EXPECT_EQ(column(), text);
}

TEST_F(Ask, WhatTheScriptSays)
{
    const struct {
        const char* name;
        const char* body;
        std::string input;
        const char* vars;
    } cases[] = {
        {"the variable that exists takes the answer", "int pick 7 ask pick { Q } A B stop", "1 DOWN\n1\n1 ENTER",
         "pick=2"},
        {"no answers: 0 at once", "ask pick { Q } stop int after 1", "", "pick=0 after=1"},
        {"insist with no answers: 0 at once", "insist pick { Q } stop", "", "pick=0"},
        {"a fifth answer is not shown", "ask pick { Q } A B C D E stop", "1 UP\n1\n1 ENTER", "pick=4"},
        {"a quoted answer", "ask |the pick| { Q } |Yes, please| |No, thanks| stop", "1 DOWN\n1\n1 ENTER",
         "the pick=2"},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        untilasked();
        play(c.input);
        int t = 0;
        while (paused == 3 && t++ < 40)
            runticks(1);
        EXPECT_EQ(vartext(), c.vars) << c.name;
        TearDown();
    }
    startsection("text { Hi } ask pick { Q } A B stop");
    for (int t = 0; t < 60; t++)
        runticks(1, {KEY_ENTER});
    EXPECT_EQ(scripting.state, Scripting::askwait) << "still asking while Enter is held";
    runticks(1);
    runticks(1, {KEY_ENTER});
    EXPECT_EQ(vartext(), "pick=1") << "released and pressed again, it chooses";
}

TEST_F(Ask, AScriptThatEndsInsideAQuestionTakesItsAnswersAway)
{
    startsection("ask pick { Q } A B");
    int t = 0;
    while (paused == 3 && t++ < 40)
        runticks(1);
    EXPECT_EQ(paused, 0) << "the script ends at the end of the file";
    EXPECT_TRUE(gui.areas.empty());
    EXPECT_EQ(gfx.boxh, 0);
}

// "$name" words: the rules, then what a text box writes.
TEST(ScriptTextValues, MarkedWordsShowValuesAndCounts)
{
    const struct {
        const char* word;
        const char* shown;
    } cases[] = {
        {"$gold", "12"},
        {"$gold.", "12."},
        {"$gold,", "12,"},
        {"$goldfish", "3"},     // the longest name wins
        {"$goldf", "12f"},
        {"$neg", "-40"},
        {"$Bread", "2"},        // an item's count
        {"$Herb", "0"},         // an item not held
        {"$Old Key!", "1!"},    // a quoted word, a name with a space
        {"$Bread2", "22"},
        {"$nothing", "$nothing"}, // no such name: as written
        {"$", "$"},
        {"$$gold", "$gold"},    // a "$" written as "$$"
        {"$$", "$"},
        {"a$gold", "a$gold"},   // the mark is only at a word's start
        {"gold", "gold"},
    };
    startsection("int gold 12 int goldfish 3 int neg -40 int g -2000000000 giveitem Bread giveitem Bread giveitem |Old Key|");
    runticks(1);
    for (const auto& c : cases) {
        strcpy(scripting.word, c.word);
        scripting.expand();
        EXPECT_STREQ(scripting.word, c.shown) << c.word;
    }
    strcpy(scripting.word, "$g-------------------------------------");
    scripting.expand();
    EXPECT_EQ(strlen(scripting.word), 39u) << "cut to the 39 characters of a word";
    resetscript();
}

TEST(ScriptTextValues, ATextWritesTheValueWhereTheWordIs)
{
    auto box = [] {
        std::vector<int> p;
        for (int y = TEXTBOXY; y < TEXTBOXY + 30; y++)
            for (int x = TEXTBOXX; x < TEXTBOXX + TEXTBOXW; x++)
                p.push_back(getpixel(gfx.overlay, x, y));
        return p;
    };
    startsection("int gold 12 text { You have $gold coins. }");
    runticks(14);
    std::vector<int> marked = box();
    resetscript();
    gfx.clearover();
    gfx.boxh = 0;
    startsection("text { You have 12 coins. }");
    runticks(14);
    EXPECT_EQ(box(), marked);
    resetscript();
    gfx.clearover();
    gfx.boxh = 0;
}

} // namespace
