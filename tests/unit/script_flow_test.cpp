// Script flow: finding the section, conditions and their single-level
// blocks, loops, jumps and the end of a script, and the timing of steps
// against the tick: same-tick bursts, delays, the text box, move blocks.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include "shell/Device.h"
#include <algorithm>
#include <cstring>
#include <allegro.h>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

namespace {

// The closing brace added here ends whatever section is open last. A body can therefore close "a"
// itself and open another, as "jump b } object b { int s _SELF_" does, and must leave that second
// one unclosed.
std::string onesection(const std::string& body)
{
    return "object a {\n" + body + "\n}\n=EOF=\n";
}

// Scripts that never wait: each runs whole within the first tick of its
// steps; what it leaves is its variables.
TEST(ScriptFlow, ScriptsThatNeverWaitRunWithinOneTick)
{
    // The file is given whole, so a case can also put sections before "a", leave out a closing
    // brace or have no section "a". An empty vars means that the script must leave no variable
    // behind.
    const struct {
        const char* name;
        std::string file;
        const char* vars;
    } cases[] = {
        {"commands run in order", onesection("int x 1 int y 2 inc x 5"), "x=6 y=2"},
        {"free words and brackets pass", onesection("hello [ { int x 1 ] there"), "x=1"},
        {"int keeps the first value", onesection("int x 5 int x 7"), "x=5"},
        {"inc by a negative number lowers", onesection("int x 5 inc x -1"), "x=4"},
        {"set changes a value", onesection("int x 5 set x 9"), "x=9"},
        {"a number may be a variable", onesection("int x 5 int y x inc y x"), "x=5 y=10"},
        {"set on a missing variable does nothing", onesection("set x 3 if x [ int ran 1 ]"), ""},
        {"set on a missing variable does not evaluate its number",
         onesection("set x _RANDOM_ int y 2"), "y=2"},
        {"erase moves the later ones up", onesection("int a 1 int b 2 int c 3 erase b"), "a=1 c=3"},
        {"erase then ifnot runs the block", onesection("int x 1 erase x ifnot x [ int ran 1 ]"), "ran=1"},
        {"if without number tests existence", onesection("int x 0 if x [ int ran 1 ]"), "x=0 ran=1"},
        {"if on a missing variable skips", onesection("if x [ int ran 1 ] int after 1"), "after=1"},
        {"if with a number on a missing variable skips", onesection("if x 5 [ int ran 1 ]"), ""},
        {"if with the same number runs", onesection("int x 5 if x 5 [ int ran 1 ]"), "x=5 ran=1"},
        {"if with another number skips", onesection("int x 5 if x 6 [ int ran 1 ] int after 1"), "x=5 after=1"},
        {"ifnot on a missing variable runs", onesection("ifnot x [ int ran 1 ]"), "ran=1"},
        {"ifnot ignores a number", onesection("int x 5 ifnot x 6 [ int ran 1 ] int after 1"), "x=5 after=1"},
        {"a skipped block passes command words", onesection("if x [ int a 1 jump b delay 9 ] int c 1"), "c=1"},
        {"an outer false block runs what follows the inner ]",
         onesection("if x [ int a1 1 if y [ int a2 1 ] int a3 1 ] int a4 1"), "a3=1 a4=1"},
        {"an inner false block in a running one", onesection("int x 1 if x [ if y [ int a2 1 ] int a3 1 ]"),
         "x=1 a3=1"},
        {"} in a running block ends the script", onesection("int x 1 if x [ } ] int after 1"), "x=1"},
        {"break in a running block ends the script", onesection("int x 1 if x [ break ] int after 1"), "x=1"},
        {"} in a skipped block passes", onesection("if x [ } break ] int after 1"), "after=1"},
        {"a ] outside a block changes nothing", onesection("] int x 1"), "x=1"},
        {"loopback 2 runs the stretch three times", onesection("int n 0 loop inc n 1 loopback 2"), "n=3"},
        {"loopback 0 runs it once", onesection("int n 0 loop inc n 1 loopback 0"), "n=1"},
        {"a negative count runs it once", onesection("int n 0 loop inc n 1 loopback -3"), "n=1"},
        {"a second loop counts from 0 again",
         onesection("int n 0 loop inc n 1 loopback 1 int m 0 loop inc m 1 loopback 1"), "n=2 m=2"},
        {"the count is read at every pass", onesection("int n 0 int c 5 loop inc n 1 set c 1 loopback c"),
         "n=2 c=1"},
        {"a loop inside a loop moves the mark",
         onesection("int n 0 int m 0 loop inc n 1 loop inc m 1 loopback 2"), "n=1 m=3"},
        {"loopback without loop goes back to the file's start",
         onesection("int n 0 inc n 1 loopback 2"), "n=3"},
        {"the section is found among others",
         "object b { int wrong 1 }\nobject a { int right 1 }\nobject c { int wrong 2 }\n=EOF=\n", "right=1"},
        {"a section without } runs into the next",
         "object a { int x 1\nobject b { int y 2 }\nobject c { int z 3 }\n=EOF=\n", "x=1 y=2"},
        {"a missing section ends the script with no effect", "object b { int x 1 }\n=EOF=\n", ""},
        {"jump goes to another section", onesection("int x 1 jump other int no 1 } object other { int y 2"),
         "x=1 y=2"},
        {"jump to a missing section ends at =EOF=", onesection("int x 1 jump nowhere int no 1"), "x=1"},
        {"_SELF_ after a jump is still the talker", onesection("jump b } object b { int s _SELF_ int bx b"),
         "s=1 bx=2"},
        {"jump keeps the loop's mark and count",
         onesection("int n 0 loop inc n 1 jump b } object b { loopback 2 int done 1"), "n=3 done=1"},
        {"object inside an earlier text is taken for a section",
         "object b { text { Take this object a } int wrong 1 }\nobject a { int right 1 }\n=EOF=\n", ""},
        {"a quoted object is an object too", "object b { text { |object| a } }\nobject a { int right 1 }\n=EOF=\n",
         ""},
        {"the words of a command are not section names", "object b { jump a }\nobject a { int right 1 }\n=EOF=\n",
         "right=1"},
    };
    // Besides the variables, each case checks what the interpreter keeps between scripts. A loop
    // count, a skip or an open file left over would change how the next script runs, however right
    // the result of this one was.
    for (const auto& c : cases) {
        startscript(c.file);
        runticks(1);
        EXPECT_EQ(vartext(), c.vars) << c.name;
        EXPECT_EQ(paused, 0) << c.name << ": the script should have ended in its first tick";
        // An ended script goes back to looking for its section, with the loop count at 0, also
        // when it ended by a jump to a missing section or inside a running block.
        EXPECT_EQ(scripting.state, Scripting::seekobject) << c.name;
        EXPECT_EQ(scripting.loopcount, 0) << c.name;
        EXPECT_EQ(scripting.runon, 1) << c.name;
        EXPECT_FALSE(scripting.isopen) << c.name << ": the file stays open";
    }
}

// Read in binary and whole, so the script gets the bytes as they are on disk. A file that cannot
// be opened gives an empty string, which the caller has to test for.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VEK_FIXTURES) + "/scripts/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A script that never waits would hold the game inside one tick for ever:
// the tick's steps end at the bound, the game goes on, and the script
// resumes in the next tick where it was, with one line for the whole run.
TEST(ScriptFlow, AScriptThatNeverWaitsGivesBackEveryTickAndGoesOn)
{
    for (const char* name : {"runaway_jump.txt", "runaway_loop.txt"}) {
        std::string file = fixture(name);
        ASSERT_FALSE(file.empty()) << name << ": no fixture";
        startscript(file);
        testing::internal::CaptureStderr();
        // Taken before the tick so that the count can show the tick was completed, and not merely
        // that runticks came back.
        int before = device.ticks;
        runticks(1);
        EXPECT_EQ(paused, 3) << name << ": the script runs on after its first tick";
        EXPECT_EQ(device.ticks, before + 1) << name << ": the tick ended";
        std::string vars = vartext();
        // The second tick lies inside the same capture, because the message must come once for the
        // whole run and not once for each tick that hits the bound.
        runticks(1);
        EXPECT_EQ(paused, 3) << name << ": the script runs on after two ticks";
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": one line for the run, got: " << err;
        EXPECT_NE(err.find("MAPS/TEST.TXT: section \"a\" ran 1000000 steps"), std::string::npos) << name << ": " << err;
        // A fixture that makes no variable has nothing to count, so for it the checks above are
        // the whole test.
        if (!vars.empty()) {
            // 3 steps a round (inc, its variable, loopback); the first tick's
            // 1,000,000 steps begin with "object", "a", "{", "int", "n", "loop".
            EXPECT_EQ(vars, "n=333331") << name << ": after the first tick";
            // Both ticks together have 2,000,000 steps, less the 6 at the start: 1,999,994 / 3 is
            // 666,664 rounds and 2 steps over. Those two are "inc" and its variable, so n is
            // already one higher. A restart at the section or at the loop's mark would give
            // another number.
            EXPECT_EQ(vartext(), "n=666665") << name << ": after the second tick, it went on where it was";
        }
        // The script is still running here. It is dropped by hand, or the next fixture would start
        // on top of it.
        resetscript();
        paused = 0;
    }
}

// An "erase" moves every variable after the erased one up a place: that
// work counts against the tick's bound of steps, one step a variable moved,
// so a save with many variables cannot make a tick of erases last.
TEST(ScriptFlow, AnEraseCountsTheVariablesItMovesAgainstTheBound)
{
    // v0 is the first variable, which makes its erase the dearest one: all 100,000 behind it move.
    // The loop count is far beyond what a tick allows, so the bound and not the loop ends the
    // tick.
    startsection("erase v0 loop inc n 1 loopback 2000000000");
    // v0 to v99999 and one more, which is renamed to n below. n stands last and has to start at 0
    // for its value to equal the number of rounds.
    std::vector<Scriptvars> many(100001);
    for (size_t i = 0; i < many.size(); i++)
        snprintf(many[i].name, sizeof many[i].name, "v%zu", i);
    strcpy(many.back().name, "n");
    // The variables go in directly and not by "int" lines, whose steps would count against the
    // bound too and spoil the sum. This has to happen before the tick that runs the erase.
    gamevars.vars = many;
    testing::internal::CaptureStderr();
    runticks(1);
    testing::internal::GetCapturedStderr();
    // With v0 gone, n moves from place 100,000 to 99,999. The tick has 1,000,000 - 6 - 100,000 =
    // 899,994 steps left for the loop, which is 299,998 rounds with nothing over; without the
    // erase's cost it would be 333,331.
    ASSERT_EQ(gamevars.vars.size(), 100000u) << "v0 erased";
    EXPECT_STREQ(gamevars.vars[0].name, "v1") << "the others moved up, in their order";
    // "object a { erase v0 loop" are 6 steps, the erase's 100,000 moved
    // variables count 100,000 more, and each round is 3 steps.
    EXPECT_EQ(gamevars.vars[99999].value, (1000000 - 6 - 100000) / 3) << "n after the first tick";
    resetscript();
    paused = 0;
}

// A word looked up among the map's entities costs with their number: on a
// map of 16,000 it counts 1,000 steps more against the tick's bound.
TEST(ScriptFlow, ALookUpAmongManyEntitiesCountsAgainstTheBound)
{
    Mapfile m;
    m.add("player", 10, 10);
    m.add("a", 12, 10, 3);
    // The player, "a" and these 15,997 make 15,999 entities, and the marker below is the 16,000th.
    // They share cells, which does not matter, as the test is about their number.
    for (int i = 2; i < 15999; i++)
        m.add(("x" + std::to_string(i)).c_str(), 20 + i % 50, 20 + i / 50 % 50, 0, 0);
    // Added last, so that a search from the front has to pass all the others. The word "mark"
    // stands for the entity's number, 15999, and each round adds that to n.
    int mark = m.add("mark", 5, 5, 0, 0);
    m.write("MANY.VEK");
    resetscript();
    writefile("MAPS/TEST.TXT", "object a {\n int n 0 loop inc n mark loopback 2000000000\n}\n=EOF=\n");
    freshmap("MANY.VEK");
    gamevars.vars.clear();
    scriptme = 1;
    paused = 2;
    // This tick opens the script and runs none of its words. The next one is the tick that is
    // measured, and the capture around it keeps the message about the bound out of the test's
    // output.
    runticks(1);
    testing::internal::CaptureStderr();
    runticks(1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(gamevars.vars.size(), 1u);
    // "object a { int n 0 loop" are 6 steps; a round is 3 steps and the
    // 1,000 that looking up "mark" counts.
    int rounds = gamevars.vars[0].value / mark;
    // 999,994 steps at 1,003 a round make 997 rounds, and the range leaves some room around that.
    // If the look-up cost nothing, there would be more than 300,000 rounds.
    EXPECT_GE(rounds, 990) << "rounds in the first tick";
    EXPECT_LE(rounds, 1000) << "rounds in the first tick";
    resetscript();
    paused = 0;
}

// Many variables, made by "int" lines: each is made once, in the order of
// the lines (a second "int" of a name keeps the first value), and every
// command finds the one it names.
TEST(ScriptFlow, ManyVariablesKeepTheirOrderAndAreFoundByName)
{
    // v0 holds 1, v1 holds 2 and so on, each value one above its number, so a look-up that lands
    // on a neighbour shows in the value.
    std::string body;
    for (int i = 0; i < 100000; i++)
        body += "int v" + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    // One command of each kind against the long list. The second "int v5" must not change the 6
    // that is there, and the two conditions make yes and gone behind all the others.
    body += "int v5 70 set v99999 -3 inc v0 10 erase v7 if v8 9 [ int yes 1 ] ifnot v7 [ int gone 1 ]";
    startsection(body);
    runticks(1);
    // The script fits in one tick: an "int" line is 2 steps, which makes 200,000, and erasing v7
    // counts the 99,992 variables behind it, about 300,000 of the 1,000,000 in all.
    EXPECT_EQ(paused, 0) << "the script ended in its tick";
    // 100,000 made, one erased and two added by the blocks.
    ASSERT_EQ(gamevars.vars.size(), 100001u);
    // The places are those after the erase: v8 has moved from 8 to 7 and v99999 from 99,999 to
    // 99,998, while v0 and v5 stand before the gap and stay.
    const struct {
        size_t at;
        const char* name;
        int value;
    } want[] = {{0, "v0", 11}, {5, "v5", 6}, {7, "v8", 9}, {99998, "v99999", -3}, {99999, "yes", 1}, {100000, "gone", 1}};
    for (const auto& w : want) {
        EXPECT_STREQ(gamevars.vars[w.at].name, w.name) << "at " << w.at;
        EXPECT_EQ(gamevars.vars[w.at].value, w.value) << w.name;
        // The look-up by name has to follow the move as well; one that remembered the old place
        // would give 8 for v8.
        EXPECT_EQ(scripting.findvar(w.name), (int)w.at) << w.name;
    }
    EXPECT_EQ(scripting.findvar("v7"), -1) << "erased";
}

// A script that waits between long runs is never cut: the count of steps
// starts again at every wait.
TEST(ScriptFlow, LongRunsBetweenWaitsAreNotCut)
{
    // "loopback 299999" runs its stretch 300,000 times, 900,000 steps, which stays under the bound
    // of 1,000,000. The two loops together are 1,800,000, so a count carried over the delay would
    // cut the second one and print the message.
    startsection("int n 0 loop inc n 1 loopback 299999 delay 1 int m 0 loop inc m 1 loopback 299999");
    testing::internal::CaptureStderr();
    runticks(3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vartext(), "n=300000 m=300000");
    EXPECT_EQ(paused, 0) << "the script ended";
    EXPECT_EQ(err, "");
}

// runword takes one step and returns 0 while the script goes on. 1 stands for an end by brace or
// break and -1 for the end of the file, with or without =EOF=.
TEST(ScriptFlow, RunwordReportsHowTheScriptEnded)
{
    const struct {
        const char* name;
        std::string file;
        int result;
    } cases[] = {
        {"at }", onesection("int x 1"), 1},
        {"at break", onesection("break"), 1},
        {"at =EOF= of a missing section", "object b { }\n=EOF=\n", -1},
        {"at the end of a file without =EOF=", "object a { int x 1", -1},
    };
    for (const auto& c : cases) {
        startscript(c.file);
        int r = 0, steps = 0;
        // The cap on the steps turns a script that never reports its end into a failed case
        // instead of a test that hangs.
        while (r == 0 && steps < 100) {
            r = scripting.runword(::section);
            steps++;
        }
        EXPECT_EQ(r, c.result) << c.name << " after " << steps << " steps";
        // runword was called without a tick around it, so the game's mode is put back by hand.
        paused = 0;
    }
}

// The skipped block has no closing bracket, so the file ends while words are still being passed
// over. If that skipping outlived the script, the next one would lose its words up to some later
// bracket.
TEST(ScriptFlow, TheEndOfAScriptClearsASkippedBlock)
{
    startscript("object a { if nope [ int x 1 \n=EOF=\n");
    runticks(1);
    ASSERT_EQ(paused, 0);
    EXPECT_EQ(scripting.ifstate, 0) << "ended at =EOF= while skipping";
    // The second script is started step by step, with no reset between the two, since a reset
    // would hide a skip left over from the first.
    writefile("MAPS/TEST.TXT", onesection("int y 1"));
    scriptme = 1;
    paused = 2;
    // Two ticks: one opens the file and one runs it.
    runticks(2);
    EXPECT_EQ(vartext(), "y=1") << "the next script skipped its first command";
}

TEST(ScriptFlow, TheScriptStartsTheTickAfterTheTalk)
{
    // The tick that opens the script has been played by the time startsection returns, so the
    // checks below see the file open and its section chosen, but no word run.
    startsection("int x 1");
    EXPECT_EQ(vartext(), "") << "no step in the tick that opens the file";
    EXPECT_STREQ(::section, "a");
    runticks(1);
    EXPECT_EQ(vartext(), "x=1");
}

// The steps of a waiting command, tick by tick: what the interpreter and
// the text box hold after each tick.
struct Tick {
    const char* what;
    // What hold counts depends on the state: the ticks left in a delay, or the phase of a text
    // box. boxh is the height of the box in pixels, 0 when there is none.
    int state, hold, boxh;
    const char* vars;
    // The expected value of paused: 3 while the script runs, 0 from the tick in which it ends.
    int mode;
};

// Plays on from where the script stands, so several calls in a row make one timeline and the keys
// can change between them. The keys are down in every tick of a call.
void timeline(const char* name, const std::vector<Tick>& ticks, std::vector<int> keys = {})
{
    for (size_t t = 0; t < ticks.size(); t++) {
        runticks(1, keys);
        const Tick& k = ticks[t];
        std::string at = std::string(name) + ", tick " + std::to_string(t + 1) + " (" + k.what + ")";
        // Compared by name, so that a failure prints the names of the states instead of two
        // numbers.
        EXPECT_STREQ(Scripting::statenames[scripting.state], Scripting::statenames[k.state]) << at;
        EXPECT_EQ(scripting.hold, k.hold) << at;
        EXPECT_EQ(gfx.boxh, k.boxh) << at;
        EXPECT_EQ(vartext(), k.vars) << at;
        EXPECT_EQ(paused, k.mode) << at;
    }
}

// The tick that reads the command sets hold to the full number, and each later tick takes one off.
// When it reaches 0 the script goes on in that same tick, so "delay 4" read in tick 1 runs the
// next command in tick 5.
TEST(ScriptFlow, DelayWaitsItsTicks)
{
    const int S = Scripting::seekobject, D = Scripting::delaywait;
    startsection("int before 1 delay 4 int after 1");
    timeline("delay 4", {
                            {"delay read", D, 4, 0, "before=1", 3},
                            {"", D, 3, 0, "before=1", 3},
                            {"", D, 2, 0, "before=1", 3},
                            {"", D, 1, 0, "before=1", 3},
                            {"the next command runs 4 ticks on", S, 0, 0, "before=1 after=1", 0},
                        });
    startsection("delay 40 int after 1");
    // The long delay pins both sides of the edge: nothing after 40 ticks, the variable after 41. A
    // wait one tick short or long fails one of the two.
    runticks(40);
    EXPECT_EQ(vartext(), "") << "delay 40 after 40 ticks";
    runticks(1);
    EXPECT_EQ(vartext(), "after=1") << "delay 40 after 41 ticks (40 from the one that read it)";
}

// Waiting for Enter is a state of its own, with hold staying at 1 instead of counting down.
TEST(ScriptFlow, DelayZeroWaitsForEnter)
{
    const int E = Scripting::enterwait, S = Scripting::seekobject;
    startsection("delay 0 int after 1");
    timeline("delay 0", {{"delay read", E, 1, 0, "", 3}, {"no key", E, 1, 0, "", 3}});
    timeline("delay 0 with Enter", {{"Enter", S, 0, 0, "after=1", 0}}, {KEY_ENTER});
    // The tick that reads the command does not look at the key, even when it is down. The next
    // tick takes a key still held as an answer, without asking for a new press.
    startsection("delay 0 int after 1");
    timeline("delay 0 with Enter held all along",
             {{"delay read", E, 1, 0, "", 3}, {"the very next tick", S, 0, 0, "after=1", 0}}, {KEY_ENTER});
}

// Negative numbers are told apart from 0, which would wait for Enter. The command reports itself
// and the script goes on within the tick.
TEST(ScriptFlow, ANegativeDelayDoesNotWait)
{
    startsection("delay -5 int after 1");
    testing::internal::CaptureStderr();
    runticks(1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vartext(), "after=1");
    EXPECT_EQ(paused, 0);
    EXPECT_NE(err.find("MAPS/TEST.TXT: \"delay -5\""), std::string::npos) << err;
}

TEST(ScriptFlow, ATextOpensWritesWaitsAndCloses)
{
    const int B = Scripting::textbody, E = Scripting::textend, S = Scripting::seekobject;
    // The box grows by 12 pixels a tick: six ticks make 72, and the seventh stops at the full 80
    // instead of 84. Only then does hold drop to 0 and the body begin, so a text costs eight ticks
    // before its opening brace is read.
    startsection("text { Hello there } int after 1");
    timeline("opening", {
                            {"text read", B, 1, 0, "", 3},
                            {"open 1", B, 1, 12, "", 3},
                            {"open 2", B, 1, 24, "", 3},
                            {"open 3", B, 1, 36, "", 3},
                            {"open 4", B, 1, 48, "", 3},
                            {"open 5", B, 1, 60, "", 3},
                            {"open 6", B, 1, 72, "", 3},
                            {"open 7: full", B, 0, 80, "", 3},
                            {"the {", B, 0, 80, "", 3},
                        });
    EXPECT_EQ(scripting.wordlen, 0) << "the { draws nothing";
    int x0 = gfx.textx;
    // The pen waits at the left margin until the first word. The brace took a tick of its own but
    // must not have moved it.
    EXPECT_EQ(x0, TEXTBOXX + 6);
    runticks(1);
    EXPECT_EQ(scripting.wordlen, 5) << "Hello";
    EXPECT_GT(gfx.textx, x0) << "one word a tick";
    int x1 = gfx.textx;
    runticks(1);
    EXPECT_GT(gfx.textx, x1) << "there";
    // hold is 3 while the full box waits for Enter and 1 while it shrinks. Six steps of 12 take 80
    // down to 8, the seventh stops at 0 with hold at 2, and the script runs on one tick later.
    timeline("waiting", {{"the } ends the body", E, 3, 80, "", 3}, {"no Enter", E, 3, 80, "", 3}});
    timeline("Enter", {{"Enter", E, 1, 80, "", 3}}, {KEY_ENTER});
    timeline("closing", {
                            {"close 1", E, 1, 68, "", 3},
                            {"close 2", E, 1, 56, "", 3},
                            {"close 3", E, 1, 44, "", 3},
                            {"close 4", E, 1, 32, "", 3},
                            {"close 5", E, 1, 20, "", 3},
                            {"close 6", E, 1, 8, "", 3},
                            {"close 7: gone", E, 2, 0, "", 3},
                            {"the script runs on", S, 0, 0, "after=1", 0},
                        });
}

TEST(ScriptFlow, EnterHeldWhenATextEndsGivesNoPause)
{
    const int B = Scripting::textbody, E = Scripting::textend;
    startsection("text { }");
    // One tick to read the command and seven to open the box, all with Enter down, which neither
    // speeds up the opening nor skips the body.
    runticks(8, {KEY_ENTER});
    timeline("held", {
                         {"the {", B, 0, 80, "", 3},
                         {"the }", E, 3, 80, "", 3},
                         {"Enter seen the tick after", E, 1, 80, "", 3},
                         {"the first closing step", E, 1, 68, "", 3},
                     },
             {KEY_ENTER});
}

TEST(ScriptFlow, ATextBodyWritesCommandWordsAndEndsAtItsBrace)
{
    startsection("text { jump delay break int } int after 1");
    // One tick reads "text", seven open the box, and six take the words from the opening brace to
    // the closing one. The words jump, delay, break and int would act if they were read as
    // commands.
    runticks(1 + 7 + 6, {});
    EXPECT_EQ(scripting.state, Scripting::textend) << "the body's words were written";
    EXPECT_EQ(vartext(), "");
    runticks(1, {KEY_ENTER});
    // Seven ticks close the box and the eighth runs the rest of the script.
    runticks(8);
    EXPECT_EQ(vartext(), "after=1") << "the } of the body ended the text, not the script";
    EXPECT_EQ(paused, 0);
}

TEST(ScriptFlow, AScriptThatEndsInsideATextTakesItsBox)
{
    startscript("object a { text { no closing brace");
    // The last five ticks are the opening brace, the three words and the end of the file. The box
    // goes in that same tick, without waiting for Enter and without the closing steps.
    runticks(1 + 7 + 5);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(gfx.boxh, 0);
    // Magenta is Allegro's transparent colour in this depth, so a pixel of it shows the map below
    // the text layer.
    EXPECT_EQ(getpixel(gfx.overlay, 100, 50), makecol(255, 0, 255)) << "the box is gone from the text layer";
    startsection("text { }");
    // Reading the command and the first opening step: 12 means that the new box grew from 0 and
    // took over no height from the lost one.
    runticks(2);
    EXPECT_EQ(gfx.boxh, 12) << "the next text opens a new box";
    // This text is still opening, so its script has to be dropped before the next test.
    resetscript();
}

TEST(ScriptFlow, AMoveBlockResumesTheTickItsLastStepEnds)
{
    const int M = Scripting::movewait, S = Scripting::seekobject;
    // The words up to "stop" are read together, and the steps start a tick later. Naming "a" a
    // second time while it has a step to do adds no second step.
    startsection("move a left a left b up stop int after 1");
    std::vector<Tick> ticks;
    ticks.push_back({"the whole block in one tick", M, 1, 0, "", 3});
    for (int i = 2; i <= 8; i++)
        ticks.push_back({"stepping", M, 1, 0, "", 3});
    timeline("move", ticks);
    // Seven steps of 2 pixels have been walked, and the offset is 14 of the 16 pixels of a cell.
    // The eighth, in the next tick, completes the step, and the script goes on in that tick.
    EXPECT_EQ(map.entities[1].xoff, -14);
    EXPECT_EQ(map.entities[2].yoff, -14) << "both walk together";
    timeline("move", {{"the steps end and the script runs on", S, 0, 0, "after=1", 0}});
    EXPECT_EQ(map.entities[1].xpos, 11) << "a named twice steps once";
    EXPECT_EQ(map.entities[2].ypos, 11);
}

// The wait looks at the entities of the map and not just at those the block named, and its length
// comes from their speed: 16 pixels at 4 a tick are 4 ticks.
TEST(ScriptFlow, AMoveBlockWaits)
{
    const struct {
        const char* name;
        const char* body;
        int ticks;   // from the tick that reads "stop" to the one that runs on
        int prepare; // speed of "a", or 0: "b" is already stepping
    } cases[] = {
        {"move then stop costs one tick", "move stop int after 1", 1, 2},
        {"a step at speed 4 takes 4 ticks", "move a right stop int after 1", 4, 4},
        {"it waits for an entity it did not move", "move stop int after 1", 7, 0},
        {"an unknown direction is consumed", "move a sideways stop int after 1", 1, 2},
        {"moves ignore walls and entities", "move a left stop move a left stop int after 1", 16, 2},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        if (c.prepare)
            map.entities[1].speed = c.prepare;
        else
            map.entities[2].moveup(0);
        // A wall on cell 11, 10, between "a" at 12 and the player at 10. Cells are stored row by
        // row, so the row counts MAPW each.
        map.collision[10 * MAPW + 11] = 1;
        // The first of these ticks reads the block, so the script has waited one tick fewer than
        // the number run, and the single tick below is the one that must let it go on.
        runticks(c.ticks);
        EXPECT_EQ(vartext(), "") << c.name << ": after " << c.ticks - 1 << " ticks of waiting";
        EXPECT_EQ(paused, 3) << c.name;
        runticks(1);
        EXPECT_EQ(vartext(), "after=1") << c.name << ": after " << c.ticks << " ticks of waiting";
        EXPECT_EQ(paused, 0) << c.name;
    }
    // Read from the map of the last case, two steps to the left from 12, so the case with the wall
    // has to stay at the end of the table.
    EXPECT_EQ(map.entities[1].xpos, 10) << "a walked through the wall onto the player's cell";
}

} // namespace
