// Script words and numbers: how the reader splits a file into words (plain,
// quoted, cut at 39 characters, the end of a file read as "=EOF=") and what
// a word is worth as a number (literals, special words, variables, names).
#include "scriptgame_test.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Random.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Writes the text as a map script, opens it through the reader the game uses and collects exactly
// n words. The reader is asked for n words even when the file ends earlier, so a case can list
// "=EOF=" twice to check that reading on past the end repeats it. The reset before drops what an
// earlier script left; the reset after closes the file.
std::vector<std::string> words(const std::string& file, size_t n)
{
    writefile("MAPS/W.TXT", file);
    resetscript();
    scripting.getfile("W.TXT");
    std::vector<std::string> got;
    for (size_t i = 0; i < n; i++) {
        scripting.grabword();
        got.push_back(scripting.word);
    }
    resetscript();
    return got;
}

// Brackets keep an empty word, or one with spaces or line breaks inside, visible in a failure
// message.
std::string show(const std::vector<std::string>& w)
{
    std::string t;
    for (const std::string& s : w)
        t += "[" + s + "]";
    return t;
}

// The length of each expected list decides how many words are read. In the case of 45 x's, the
// first 39 come back and the other 6 are dropped, since the next word read is "y" and not
// "xxxxxx".
TEST(ScriptWords, TheReaderSplitsAFileIntoWords)
{
    const std::string x39(39, 'x'), q39(39, 'q');
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> words;
    } cases[] = {
        {"space, line feed and carriage return separate", "a b\nc\r\nd  \n\n", {"a", "b", "c", "d", "=EOF="}},
        {"a tab is part of a word", "a\tb c ", {"a\tb", "c", "=EOF="}},
        {"a quoted word keeps its spaces", "|Hello there| x ", {"Hello there", "x", "=EOF="}},
        {"a quoted word keeps its line break", "|a\r\nb| ", {"a\r\nb", "=EOF="}},
        {"|| is the empty word", "|| x ", {"", "x", "=EOF="}},
        {"a bar inside a plain word is a character", "ab|cd ef ", {"ab|cd", "ef", "=EOF="}},
        {"the character after a closing bar is not consumed", "|a|b c ", {"a", "b", "c"}},
        {"39 characters fit", x39 + " y ", {x39, "y", "=EOF="}},
        {"a longer word is cut and its rest read", std::string(45, 'x') + " y ", {x39, "y", "=EOF="}},
        {"a longer quoted word too", "|" + std::string(50, 'q') + "| z ", {q39, "z", "=EOF="}},
        {"a file without =EOF= ends as if it had one", "a", {"a", "=EOF=", "=EOF="}},
        {"=EOF= without a separator", "a =EOF=", {"a", "=EOF=", "=EOF="}},
        {"an unclosed quote ends at the end of the file", "|abc", {"abc", "=EOF=", "=EOF="}},
        {"an empty file", "", {"=EOF=", "=EOF="}},
        {"only separators", " \r\n \n", {"=EOF="}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = words(c.file, c.words.size());
        EXPECT_EQ(got, c.words) << c.name << ": got " << show(got) << ", wanted " << show(c.words);
    }
}

// Places in the script are byte offsets of the file: a word read again
// from a place (as loops and jumps do, also beyond the words the reader
// keeps) is the word the file holds there, and a place inside a word reads
// the rest of it.
TEST(ScriptWords, AWordReadAgainFromAPlaceIsTheFilesWordThere)
{
    // Every seventh word, from 0 on, is quoted and holds spaces ("|two words 7| "); the others are
    // plain ("w8 "). Both kinds must therefore survive being read again.
    std::string file;
    for (int i = 0; i < 3000; i++)
        file += (i % 7 ? "w" : "|two words ") + std::to_string(i) + (i % 7 ? " " : "| ");
    writefile("MAPS/W.TXT", file);
    resetscript();
    scripting.getfile("W.TXT");
    std::vector<size_t> places;
    std::vector<std::string> first;
    for (int i = 0; i < 3000; i++) {
        // The place is taken before the word is read, so it may point at separators that the next
        // read skips.
        places.push_back(scripting.tell());
        scripting.grabword();
        first.push_back(scripting.word);
    }
    // Round 0 goes forward from word 0 to 2999, round 1 backward from 2999 to 0, so that each seek
    // of the second round after its first goes to an earlier place.
    for (int round = 0; round < 2; round++)
        for (int i = round ? 2999 : 0; round ? i >= 0 : i < 3000; i += round ? -1 : 1) {
            scripting.seek(places[i]);
            scripting.grabword();
            ASSERT_EQ(scripting.word, first[i]) << "word " << i << " read again, round " << round;
            // A word read again must also leave the reader where the first reading left it. The
            // last word, "w2999 ", is plain and takes its separator with it, so its end is the
            // file's size.
            size_t after = i + 1 < 3000 ? places[i + 1] : file.size();
            ASSERT_EQ(scripting.tell(), after) << "where word " << i << " ends";
        }
    // Word 7 is quoted, and the space after its closing bar is not consumed, so places[8] is that
    // space. Adding 2 passes the space and the "w" and lands on the "8".
    scripting.seek(places[8] + 2);
    scripting.grabword();
    EXPECT_STREQ(scripting.word, "8") << "from inside \"w8\"";
    scripting.seek(file.size() + 10);
    scripting.grabword();
    EXPECT_STREQ(scripting.word, "=EOF=") << "past the end";
    resetscript();
}

// After a failed open the reader must still answer: each read gives "=EOF=", so whoever reads
// words finds an end, and runon is still the 1 that resetscript set.
TEST(ScriptWords, AMissingFileReadsAsTheEndAndSaysSo)
{
    resetscript();
    testing::internal::CaptureStderr();
    scripting.getfile("NOSUCH.TXT");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("MAPS/NOSUCH.TXT: cannot open the script file"), std::string::npos) << err;
    for (int i = 0; i < 3; i++) {
        scripting.grabword();
        EXPECT_STREQ(scripting.word, "=EOF=") << "read " << i;
    }
    EXPECT_EQ(scripting.runon, 1);
    resetscript();
}

// The name is turned down for its path, and isopen shows that no file was opened on the way.
TEST(ScriptWords, AScriptNameWithAPathIsRefused)
{
    resetscript();
    testing::internal::CaptureStderr();
    scripting.getfile("../TEST.TXT");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"../TEST.TXT\" refused"), std::string::npos) << err;
    EXPECT_FALSE(scripting.isopen);
    resetscript();
}

// The value of the first word of `text` (the words after it are there for
// "_RANDOM_"), and what `word` holds afterwards.
int number(const std::string& text, std::string* after = nullptr)
{
    writefile("MAPS/N.TXT", text + " =EOF=\n");
    resetscript();
    scripting.getfile("N.TXT");
    // getnumber works on the word already read, so one must be grabbed first; for "_RANDOM_" it
    // reads the two words after it by itself.
    scripting.grabword();
    int v = scripting.getnumber();
    // Copied before the reset, which empties the word.
    if (after)
        *after = scripting.word;
    resetscript();
    return v;
}

// Numbers are evaluated against this map and these variables.
void numbermap()
{
    Mapfile m;
    // Indices follow the order of adding: player 0, guard 1, the twins 2 and 3, shadow 4. The
    // expected values in the table rest on this order.
    m.add("player", 7, 8);
    m.add("guard", 3, -4);
    m.add("twin", 5, 5);
    m.add("twin", 6, 6);
    m.add("shadow", 1, 2);
    m.write("N.VEK");
    freshmap("N.VEK");
    gamevars.vars.clear();
    Scriptvars v{};
    strcpy(v.name, "shadow");
    v.value = 42;
    gamevars.vars.push_back(v);
    strcpy(v.name, "hp");
    v.value = -3;
    gamevars.vars.push_back(v);
    v.value = 9; // a second "hp": the last one counts
    gamevars.vars.push_back(v);
    // Makes "guard" the running entity, so "_SELF_" is 1, "_SELFX_" 3 and "_SELFY_" -4.
    scriptme = 1;
}

TEST(ScriptWords, TheValueOfAWord)
{
    // One call serves the whole table, because number() resets the reader but leaves the map, the
    // variables and scriptme alone. "_RANDOM_ shadow 4" gives 4 because "shadow" read as a literal
    // has no digits and counts as 0, not as the variable's 42.
    numbermap();
    const struct {
        const char* name;
        const char* text;
        int value;
    } cases[] = {
        {"digits, then anything", "12abc", 12},
        {"a minus sign", "-7", -7},
        {"a plus sign", "+3", 3},
        {"leading zeros", "007", 7},
        {"zero", "0", 0},
        {"no digits", "abc", 0},
        {"the player's column", "_PLAYERX_", 7},
        {"the player's row", "_PLAYERY_", 8},
        {"the running entity", "_SELF_", 1},
        {"its column", "_SELFX_", 3},
        {"its row, with its sign", "_SELFY_", -4},
        {"an entity's name gives its index", "guard", 1},
        {"two of a name: the higher index", "twin", 3},
        {"a variable shadows an entity", "shadow", 42},
        {"two variables of a name: the last", "hp", 9},
        {"a name of nothing is 0, the player", "gaurd", 0},
        {"names are case-sensitive", "Guard", 0},
        {"_RANDOM_ with n 0 gives the base", "_RANDOM_ 0 7", 7},
        {"_RANDOM_ reads its words as literals", "_RANDOM_ shadow 4", 4},
        {"_RANDOM_ with n 1", "_RANDOM_ 1 -5", -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number(c.text), c.value) << c.name << " (" << c.text << ")";
}

// The result is the base plus the remainder of a draw by n, so "3 10" gives 10 to 12. The base is
// the last word read and is what the reader holds afterwards.
TEST(ScriptWords, RandomDrawsFromItsRangeAndLeavesItsLastWord)
{
    numbermap();
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 300; i++) {
        std::string after;
        int v = number("_RANDOM_ 3 10", &after);
        ASSERT_TRUE(v >= 10 && v <= 12) << "draw " << i << " gave " << v;
        ASSERT_EQ(after, "10") << "draw " << i;
        seen[v - 10]++;
    }
    for (int k = 0; k < 3; k++)
        EXPECT_GT(seen[k], 0) << "value " << 10 + k << " never drawn in 300";
    // In C++ a remainder takes its sign from the dividend, so a draw that is not negative, divided
    // by -4, leaves 0 to 3.
    for (int i = 0; i < 50; i++) {
        int v = number("_RANDOM_ -4 0");
        ASSERT_TRUE(v >= 0 && v <= 3) << "the remainder of a truncating division by -4, got " << v;
    }
}

TEST(ScriptWords, RandomTakesOneDrawWhateverItsRange)
{
    numbermap();
    // Whatever the range, the draw after it is the second of the sequence
    // from where it began: each _RANDOM_ takes exactly one.
    for (const char* n : {"0", "1", "-4", "7", "2147483647"}) {
        // A copy of the generator is run ahead, so looking up the second draw does not move the
        // one the script uses.
        Random ahead = randoms;
        ahead.next();
        int want = ahead.next();
        number(std::string("_RANDOM_ ") + n + " 0");
        // With base 0 and the largest int as n, the result is the draw itself as long as it is
        // below n, which makes it comparable with the number looked up.
        EXPECT_EQ(number("_RANDOM_ 2147483647 0"), want) << "the draw after \"_RANDOM_ " << n << " 0\"";
    }
    EXPECT_EQ(number("_RANDOM_ 0 5"), 5) << "n 0 still gives the base";
}

// A word is looked up among the variables before it is read as digits, so a variable may be named
// "0" and change what that literal means.
TEST(ScriptWords, AVariableNamedZeroGivesTheWordZeroItsValue)
{
    numbermap();
    EXPECT_EQ(number("0"), 0) << "before the variable";
    startsection("int 0 5");
    runticks(1);
    EXPECT_EQ(vartext(), "0=5");
    EXPECT_EQ(number("0"), 5) << "the word 0 after \"int 0 5\"";
    // Left in place, the variable would turn every later "0" into 5.
    gamevars.vars.clear();
}

TEST(ScriptWords, SelfOutsideTheMapIsZeroWithAMessage)
{
    numbermap();
    // The map has entities 0 to 4, so 40 is past its end.
    scriptme = 40;
    testing::internal::CaptureStderr();
    EXPECT_EQ(number("_SELFX_"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("names entity 40"), std::string::npos) << err;
    scriptme = 0;
}

} // namespace
