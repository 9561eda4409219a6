// Conditions beyond "equals": comparisons of a variable with a number or
// another variable, blocks on the items the party holds, and the number word
// _HELD_ for the count of an item, each played within the script's first tick.
#include "scriptgame_test.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <gtest/gtest.h>

namespace {

// Every body is the inside of one section, and the block under test leaves a marker variable such
// as ran or two. A skipped block shows as a marker missing from the result, and an "int after 1"
// behind it proves that the skip stopped at the closing bracket.
TEST(ScriptConditions, ComparisonsAndItemsRunOrSkipTheirBlocks)
{
    const struct {
        const char* name;
        const char* body;
        // The full list of variables left, in the order they were made, so a variable too many
        // fails the case as well as a wrong value. "ifhas Herb 2" and "ifhas Herb 3" with two
        // Herbs held must leave two=1 and no three.
        const char* vars;
    } cases[] = {
        {"ifless runs below", "int x 2 ifless x 3 [ int ran 1 ]", "x=2 ran=1"},
        {"ifless skips at the number", "int x 3 ifless x 3 [ int ran 1 ] int after 1", "x=3 after=1"},
        {"ifless with a negative number", "int x -5 ifless x -4 [ int ran 1 ]", "x=-5 ran=1"},
        {"ifmore runs above", "int x 4 ifmore x 3 [ int ran 1 ]", "x=4 ran=1"},
        {"ifmore skips at the number", "int x 3 ifmore x 3 [ int ran 1 ] int after 1", "x=3 after=1"},
        {"ifnotequal runs on another value", "int x 4 ifnotequal x 3 [ int ran 1 ]", "x=4 ran=1"},
        {"ifnotequal skips on the value", "int x 3 ifnotequal x 3 [ int ran 1 ] int after 1", "x=3 after=1"},
        {"another variable as the number", "int gold 5 int price 7 ifless gold price [ int poor 1 ]",
         "gold=5 price=7 poor=1"},
        {"a missing variable skips every comparison",
         "ifless x 9 [ int a 1 ] ifmore x -9 [ int b 1 ] ifnotequal x 0 [ int c 1 ] int after 1", "after=1"},
        {"the number is worked out also for a missing variable",
         "ifless x _RANDOM_ 1 5 [ int a 1 ] int after 1", "after=1"},
        {"ifhas runs for an item held", "giveitem Herb ifhas Herb [ int ran 1 ]", "ran=1"},
        {"ifhas skips for an item not held", "giveitem Herb ifhas Bread [ int ran 1 ] int after 1", "after=1"},
        {"ifhas with a number wants at least that many",
         "giveitem Herb giveitem Herb ifhas Herb 2 [ int two 1 ] ifhas Herb 3 [ int three 1 ]", "two=1"},
        {"ifhasnot runs for an item not held", "ifhasnot |Old Key| [ int ran 1 ]", "ran=1"},
        {"ifhasnot skips for an item held", "giveitem |Old Key| ifhasnot |Old Key| [ int ran 1 ] int after 1",
         "after=1"},
        {"ifhasnot with a number runs below it", "giveitem Herb ifhasnot Herb 2 [ int few 1 ]", "few=1"},
        {"ifhas with a variable as the number", "int want 2 giveitem Herb ifhas Herb want [ int ran 1 ]",
         "want=2"},
        {"_HELD_ counts an item", "giveitem Bread giveitem Bread giveitem Bread int n _HELD_ Bread", "n=3"},
        {"_HELD_ of an item not held is 0", "int n 5 set n _HELD_ Bread", "n=0"},
        {"_HELD_ stored and compared",
         "int need 2 giveitem Bread int h _HELD_ Bread ifless h need [ int short 1 ] ifless need _HELD_ Bread [ "
         "int no 1 ]",
         "need=2 h=1 short=1"},
        {"_HELD_ after taking", "giveitem Herb giveitem Herb takeitem Herb int n _HELD_ Herb", "n=1"},
        {"blocks of the new conditions do not nest either",
         "int x 1 ifmore x 0 [ ifless x 0 [ int a 1 ] int b 1 ]", "x=1 b=1"},
        {"break in a running block ends the script", "int x 1 ifless x 2 [ break ] int after 1", "x=1"},
    };
    // The exact comparison needs every case to start without the variables and items of the one
    // before. A Herb left over would turn "ifhasnot Herb 2" false after one giveitem.
    for (const auto& c : cases) {
        startsection(c.body);
        runticks(1);
        EXPECT_EQ(vartext(), c.vars) << c.name;
        // A running script holds paused at 3, and 0 means it has ended, so a condition that waited
        // for a tick would fail here even with the right variables.
        EXPECT_EQ(paused, 0) << c.name << ": the script should have ended in its first tick";
    }
}

TEST(ScriptConditions, AnItemTheTableLacksIsNeverHeldAndSaysSo)
{
    // One unknown name goes through the three ways of asking: ifhas skips, ifhasnot runs, and
    // _HELD_ gives 0 without ending the script.
    startsection("ifhas Nothing [ int a 1 ] ifhasnot Nothing [ int b 1 ] int n _HELD_ Nothing");
    testing::internal::CaptureStderr();
    runticks(1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vartext(), "b=1 n=0");
    EXPECT_NE(err.find("no item \"Nothing\" in the item table; counted as none held"), std::string::npos) << err;
}

TEST(ScriptConditions, AnItemInTwoSlotsCountsBoth)
{
    // Opening the script runs none of its words, so the inventory can still be filled by hand
    // below, before the tick that reads it.
    startsection("int n _HELD_ Herb ifhas Herb 5 [ int five 1 ]");
    int herb = 0;
    // The search begins at 1, which leaves 0 free to mean that the table has no Herb; the
    // assertion then stops the test before the slots are filled.
    for (int i = 1; i < (int)gamevars.items.size(); i++)
        if (strcmp(gamevars.items[i].name, "Herb") == 0)
            herb = i;
    ASSERT_GT(herb, 0);
    // Slots 0 and 3 are apart on purpose of the count: invcount holds one less than the number of
    // items, so 1 and 2 make 2 + 3 = 5, just enough for "ifhas Herb 5".
    gamevars.inventory[0] = gamevars.inventory[3] = herb;
    gamevars.invcount[0] = 1; // two
    gamevars.invcount[3] = 2; // three
    runticks(1);
    EXPECT_EQ(vartext(), "n=5 five=1");
}

} // namespace
