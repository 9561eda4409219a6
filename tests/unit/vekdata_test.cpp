// Tests of the table compiler: the byte layout of item and party records
// (DEX before WIS, ignored bytes zero, little-endian numbers), its refusals
// with file and line, and the compiled demo tables as the game reads them.
#include "state/gamevars.h"
#include "vekdata/tables.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Walks from the highest address down, so each lower byte pushes the earlier ones up by eight
// bits. For hp 300 the bytes are 2c 01: v becomes 1, then 1 << 8 | 0x2c = 300. Nothing checks at +
// size against the vector, so callers assert the table's length first.
unsigned le(const std::vector<unsigned char>& d, size_t at, int size)
{
    unsigned v = 0;
    for (int b = size - 1; b >= 0; b--)
        v = v << 8 | d[at + b];
    return v;
}

// One expected number. The offset counts from the start of the whole table, so a field of the
// second record adds one record length: 96 for items, 40 for players.
struct Offset {
    const char* field;
    size_t at;
    int size;
    unsigned want;
};

// EXPECT rather than ASSERT lets one run report every wrong field, and the label in the message
// tells which one.
void expectbytes(const char* what, const std::vector<unsigned char>& d, const Offset* offsets, size_t n)
{
    for (size_t i = 0; i < n; i++)
        EXPECT_EQ(le(d, offsets[i].at, offsets[i].size), offsets[i].want)
            << what << ": " << offsets[i].field << " at offset " << offsets[i].at;
}

} // namespace

TEST(Vekdata, ItemRecordLayout)
{
    Tablefile t;
    // The source mixes a comment, an indented line, a CRLF ending and a blank line, none of which
    // may disturb the records. parse returns 0 on success and leaves its reason in why otherwise.
    ASSERT_EQ(t.parse("items.txt", "# two items\n"
                                   "item Old Key\n"
                                   "desc A heavy iron key.\n"
                                   "desc2 It opens the old chest.\n"
                                   "nodrop 1\n"
                                   "prop1 11\n  prop2 12\r\n"
                                   "prop4 14\nprop5 15\nprop6 16\nspare 305419896\n"
                                   "\n"
                                   "item Herb\n"),
              0)
        << t.why;
    ASSERT_EQ(t.records, 2);
    // Two records of 96 bytes. This has to be an ASSERT, since the reads below index straight into
    // the vector.
    ASSERT_EQ(t.bytes.size(), 192u);
    const std::vector<unsigned char>& d = t.bytes;
    // The texts fill fixed slots: 16 bytes of name, then 32 each for desc and desc2, which ends at
    // 80 where prop1 starts. The string comparison relies on the zero byte after each text.
    EXPECT_STREQ((const char*)&d[0], "Old Key");
    EXPECT_STREQ((const char*)&d[16], "A heavy iron key.");
    EXPECT_STREQ((const char*)&d[48], "It opens the old chest.");
    // nodrop lies between prop2 and prop4, at 82. The spare value 305419896 is 0x12345678, whose
    // four bytes all differ, so a wrong byte order would show. "Old Key" and its zero end at byte
    // 7, so 8 to 11 must be padding.
    const Offset offsets[] = {
        {"prop1", 80, 1, 11},    {"prop2 (indented, CRLF)", 81, 1, 12}, {"nodrop", 82, 1, 1},
        {"prop4", 83, 1, 14},    {"prop5", 84, 1, 15},   {"prop6", 85, 1, 16},
        {"spare", 86, 4, 0x12345678}, {"ignored 90..93", 90, 4, 0}, {"ignored 94..95", 94, 2, 0},
        {"name padding", 8, 4, 0}, {"second item's nodrop default", 96 + 82, 1, 0},
        {"second item's desc empty", 96 + 16, 1, 0},
    };
    expectbytes("items", d, offsets, sizeof offsets / sizeof offsets[0]);
    EXPECT_STREQ((const char*)&d[96], "Herb");
}

TEST(Vekdata, PlayerRecordLayoutWithDexBeforeWis)
{
    Tablefile t;
    // wis is written before dex here, yet dex must land at 17 and wis at 18: the record's order is
    // fixed and does not follow the source. 65535 is the largest value a two-byte field takes.
    ASSERT_EQ(t.parse("players.txt", "player Aren\nstr 14\nwis 4\ndex 9\nhp 300\nmaxhp 301\nmp 2\nmaxmp 65535\n"
                                     "lv 3\nsprite 1\nspare 7\nprop1 1\nprop2 2\nprop3 3\nprop4 4\n"
                                     "player Mira\n"),
              0)
        << t.why;
    ASSERT_EQ(t.records, 2);
    ASSERT_EQ(t.bytes.size(), 80u);
    const std::vector<unsigned char>& d = t.bytes;
    // Fields are packed without alignment, so hp begins at the odd offset 19 and the numbers are
    // put together bytewise. The data ends at 36, and three zero bytes fill the record to 40.
    const Offset offsets[] = {
        {"str", 16, 1, 14},  {"dex", 17, 1, 9},     {"wis", 18, 1, 4},     {"hp", 19, 2, 300},
        {"maxhp", 21, 2, 301}, {"mp", 23, 2, 2},    {"maxmp", 25, 2, 65535}, {"lv", 27, 1, 3},
        {"sprite", 28, 1, 1}, {"spare", 29, 4, 7},  {"prop1", 33, 1, 1},   {"prop2", 34, 1, 2},
        {"prop3", 35, 1, 3}, {"prop4", 36, 1, 4},   {"ignored", 37, 3, 0},
        // A block that sets nothing takes the defaults of a new party member.
        {"default str", 40 + 16, 1, 10}, {"default dex", 40 + 17, 1, 6}, {"default wis", 40 + 18, 1, 5},
        {"default hp", 40 + 19, 2, 20}, {"default maxhp", 40 + 21, 2, 20}, {"default mp", 40 + 23, 2, 0},
        {"default lv", 40 + 27, 1, 1}, {"default sprite", 40 + 28, 1, 1},
    };
    expectbytes("players", d, offsets, sizeof offsets / sizeof offsets[0]);
    EXPECT_STREQ((const char*)&d[0], "Aren");
    EXPECT_STREQ((const char*)&d[40], "Mira");
}

TEST(Vekdata, BadSourcesAreRefusedWithFileAndLine)
{
    // why holds the part of the message that must appear; the real message may go on after it.
    struct Case {
        const char* name;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"unknown field", "item Potion\ncolour red\n", "t.txt:2: unknown item field \"colour\""},
        {"player field in an item", "item Potion\nstr 3\n", "t.txt:2: unknown item field \"str\""},
        {"item name of 16 bytes", "item Sixteen-letters!\n", "t.txt:1: item is 16 bytes long; at most 15 fit"},
        {"item name of 15 bytes fits, desc of 32 does not", "item Fifteen-letters\ndesc 12345678901234567890123456789012\n",
         "t.txt:2: desc is 32 bytes long; at most 31 fit"},
        {"desc2 too long", "item A\n\n\ndesc2 123456789012345678901234567890123\n", "t.txt:4: desc2 is 33 bytes long"},
        {"player name too long", "player Sixteen-letters!\n", "t.txt:1: player is 16 bytes long"},
        {"byte over 255", "player Aren\nstr 256\n", "t.txt:2: str must be a number from 0 to 255, not \"256\""},
        {"word over 65535", "player Aren\nhp 65536\n", "t.txt:2: hp must be a number from 0 to 65535, not \"65536\""},
        {"spare over 32 bits", "item A\nspare 4294967296\n", "t.txt:2: spare must be a number from 0 to 4294967295"},
        {"negative", "player Aren\nlv -1\n", "t.txt:2: lv must be a number from 0 to 255, not \"-1\""},
        {"not a number", "item A\nnodrop yes\n", "t.txt:2: nodrop must be a number from 0 to 255, not \"yes\""},
        {"number with junk", "item A\nnodrop 1x\n", "t.txt:2: nodrop must be a number"},
        {"number without value", "item A\nnodrop\n", "t.txt:2: nodrop needs a value"},
        {"field before any record", "# items\ndesc Lost\n", "t.txt:2: \"desc\" before the first record"},
        {"record without a name", "item\n", "t.txt:1: item needs a name"},
        {"field set twice", "item A\ndesc one\ndesc two\n", "t.txt:3: desc is set twice in this item"},
        {"name defined twice", "item A\nitem B\n\nitem A\n", "t.txt:4: item \"A\" is already defined at line 1"},
        {"kinds mixed", "item A\nplayer Aren\n", "t.txt:2: a player among items"},
        {"no records", "# nothing\n\n", "t.txt: no records"},
    };
    for (const Case& c : cases) {
        // A fresh Tablefile for each case keeps one refusal's message and bytes out of the next.
        Tablefile t;
        EXPECT_EQ(t.parse("t.txt", c.text), 1) << c.name << " was accepted";
        EXPECT_NE(t.why.find(c.why), std::string::npos) << c.name << ": got \"" << t.why << "\", want \"" << c.why << "\"";
        EXPECT_TRUE(t.bytes.empty()) << c.name << ": a refused table keeps bytes";
    }
    Tablefile many;
    std::string text;
    for (int i = 0; i < 256; i++)
        text += "item I" + std::to_string(i) + "\n";
    EXPECT_EQ(many.parse("t.txt", text), 1) << "256 items do not fit 8-bit inventory slots";
    EXPECT_NE(many.why.find("t.txt:256: more than 255 items"), std::string::npos) << many.why;
}

// The program itself: the refusal is one line, and a word of the table that
// holds terminal codes is printed escaped.
TEST(Vekdata, TheProgramPrintsTheTablesWordsEscaped)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path scratch = fs::temp_directory_path() / ("vekdata_words_" + std::to_string(getpid()));
    fs::create_directories(scratch);
    std::string dir = scratch.string(), src = dir + "/t.txt", err = dir + "/err.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the program starts.
    std::ofstream(src, std::ios::binary) << "item A\n\x1b]0;owned\a\x1b[2J 5\n";
    int status = system((std::string(VEK_RUN VEK_BUILD_DIR) + "/vekdata " + src + " " + dir + "/t.dat 2>" + err).c_str());
    std::ifstream in(err, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    // The whole of stderr is compared, so a second line would fail too. Only the control bytes
    // 0x1b and 0x07 turn into escapes; the printable characters around them stay.
    EXPECT_EQ(said, "vekdata: " + src + ":2: unknown item field \"\\x1b]0;owned\\x07\\x1b[2J\"\n");
    fs::remove_all(scratch);
}

// The demo tables as built into data/gamedata, read by the game's own reader.
TEST(Vekdata, DemoTablesReadBackInTheGame)
{
    fs::path scratch = fs::temp_directory_path() / ("vekdata_" + std::to_string(getpid()));
    fs::create_directories(scratch / "gamedata");
    // Each source is compiled afresh into the scratch directory for the game to read, and the same
    // bytes are compared with the .dat already built. A missing .dat reads as empty and fails the
    // comparison.
    for (const char* name : {"items", "players"}) {
        Tablefile t;
        std::string source = std::string(VEK_DEMO_DIR) + "/gamedata/" + name + ".txt";
        ASSERT_EQ(t.compile(source.c_str()), 0) << t.why;
        ASSERT_EQ(t.write((scratch / "gamedata" / (std::string(name) + ".dat")).c_str()), 0) << t.why;
        std::ifstream built(std::string(VEK_DEMO_DIR) + "/gamedata/" + name + ".dat", std::ios::binary);
        std::vector<unsigned char> onfile((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(onfile == t.bytes) << "data/gamedata/" << name << ".dat is not built from " << source;
    }
    fs::path was = fs::current_path();
    // readtables takes no path, so the test moves into the scratch directory, which holds
    // gamedata. The working directory belongs to the whole process, so it is put back before the
    // directory is removed.
    fs::current_path(scratch);
    Gamevars g;
    g.readtables();
    fs::current_path(was);
    fs::remove_all(scratch);

    ASSERT_GE(g.items.size(), 11u);
    // Entry 0 is the "-" record, so the search below starts at 1.
    EXPECT_STREQ(g.items[0].name, "-");
    struct Item {
        const char* name;
        int nodrop;
    };
    const Item wanted[] = {{"Potion", 0}, {"Old Key", 1}, {"Letter", 1}, {"Crystal", 1}, {"Silver Coin", 0}};
    for (const Item& w : wanted) {
        size_t i = 1;
        while (i < g.items.size() && strcmp(g.items[i].name, w.name))
            i++;
        // The loop stops at size() when the name is absent, so this must end the test before
        // items[i] is read.
        ASSERT_LT(i, g.items.size()) << w.name << " is not in the item table";
        EXPECT_EQ(g.items[i].nodrop, w.nodrop) << w.name;
        // Looking on from the first match is enough to find a duplicate, as the search already
        // passed over everything before it.
        for (size_t j = i + 1; j < g.items.size(); j++)
            EXPECT_STRNE(g.items[j].name, w.name) << w.name << " appears twice in the item table";
    }
    // Stops the test unless both members exist, since party[0] and party[1] are read next.
    ASSERT_EQ(g.party.size(), 2u) << "the party is the hero and the mage, each once";
    EXPECT_EQ(g.party[0].sprite, 1);
    EXPECT_EQ(g.party[1].sprite, 2);
    EXPECT_NE(g.party[0].dex, g.party[1].dex);
    EXPECT_NE(g.party[0].wis, g.party[1].wis);
}
