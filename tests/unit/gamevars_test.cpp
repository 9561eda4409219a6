// The party and item tables as read from their files, giving and taking
// items in the 20-slot inventory, and finding script variables by name.
#include "testgame.h"
#include "state/gamevars.h"
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

// A file that cannot be opened comes back as an empty string, with no failure reported.
std::string readall(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts table files in place for one test, and the demo's tables and the
// inventory as they were back afterwards.
struct Tables {
    // Read as the object is constructed, so a Tables must exist before its test writes either
    // file.
    std::string items = readall("gamedata/items.dat"), players = readall("gamedata/players.dat");
    // A copy of the whole state, from which only the inventory and its counts are put back; the
    // tables are read again from the restored files.
    Gamevars saved = gamevars;
    ~Tables()
    {
        // The files go back first, since readtables() takes its values from them; the other order
        // would leave the test's tables loaded for later tests.
        writefile("gamedata/items.dat", items);
        writefile("gamedata/players.dat", players);
        gamevars.readtables();
        memcpy(gamevars.inventory, saved.inventory, INVSLOTS);
        memcpy(gamevars.invcount, saved.invcount, INVSLOTS);
    }
};

// One 96-byte item record. The text goes in without a NUL, so the zero fill is what ends it; name
// must stay under 16 bytes, where the first description line starts.
std::string itemrecord(const char* name, int nodrop)
{
    std::string r(96, '\0');
    memcpy(&r[0], name, strlen(name));
    memcpy(&r[16], "first line", 10);
    r[82] = nodrop;
    // The spare number, low byte first: these four bytes read back as 0x12345678.
    r[86] = 0x78, r[87] = 0x56, r[88] = 0x34, r[89] = 0x12;
    return r;
}

// One 40-byte party record, with the name in the first 16 bytes and a byte for each of the three
// abilities.
std::string memberrecord(const char* name, int str, int dex, int wis, int hp, int sprite)
{
    std::string r(40, '\0');
    memcpy(&r[0], name, strlen(name));
    r[16] = str, r[17] = dex, r[18] = wis;
    // hp takes two bytes, low byte first: 300 is stored as 44 and 1, since 1 * 256 + 44 = 300.
    r[19] = hp & 255, r[20] = hp >> 8;
    r[28] = sprite;
    return r;
}

TEST(Tables, EveryWholeRecordIsReadOnceAfterTheEmptySlotEntry)
{
    Tables keep;
    writefile("gamedata/items.dat", itemrecord("Potion", 0) + itemrecord("Key", 1));
    writefile("gamedata/players.dat", memberrecord("Aren", 12, 7, 3, 300, 1));
    gamevars.readtables();
    // Two records give three entries, because entry 0 is the empty slot and does not come from the
    // file. The first record is therefore item 1, and "Key" item 2.
    ASSERT_EQ(gamevars.items.size(), 3u);
    EXPECT_STREQ(gamevars.items[0].name, "-");
    EXPECT_STREQ(gamevars.items[0].desc, "Empty Inventory Slot");
    EXPECT_EQ(gamevars.items[0].nodrop, 1);
    EXPECT_STREQ(gamevars.items[2].name, "Key");
    EXPECT_STREQ(gamevars.items[2].desc, "first line");
    EXPECT_EQ(gamevars.items[2].nodrop, 1);
    EXPECT_EQ(gamevars.items[2].spare, 0x12345678u);
    ASSERT_EQ(gamevars.party.size(), 1u) << "one record is one member";
    const Player& p = gamevars.party[0];
    EXPECT_STREQ(p.name, "Aren");
    EXPECT_EQ(p.str, 12);
    EXPECT_EQ(p.dex, 7) << "DEX comes before WIS in the file";
    EXPECT_EQ(p.wis, 3);
    EXPECT_EQ(p.hp, 300);
    EXPECT_EQ(p.maxhp, 0);
}

TEST(Tables, ARecordCutShortKeepsThePreviousValuesForWhatIsMissing)
{
    Tables keep;
    std::string second = memberrecord("Mira", 4, 9, 14, 0x0203, 2);
    // Twenty bytes reach up to offset 19, the low byte of hp. The high byte at 20 and the sprite
    // at 28 are missing, so they keep what the record before them held.
    writefile("gamedata/players.dat", memberrecord("Aren", 12, 7, 3, 0x0a0b, 1) + second.substr(0, 20));
    gamevars.readtables();
    ASSERT_EQ(gamevars.party.size(), 2u);
    const Player& p = gamevars.party[1];
    EXPECT_STREQ(p.name, "Mira");
    EXPECT_EQ(p.wis, 14);
    // 0x03 comes from the second record and 0x0a from the first one's 0x0a0b.
    EXPECT_EQ(p.hp, 0x0a03) << "the low byte from the file, the high byte kept";
    EXPECT_EQ(p.sprite, 1);
}

TEST(Tables, MissingOrEmptyFilesLeaveTheEmptySlotAndOneDefaultMember)
{
    Tables keep;
    // The first pass has empty files, the second none at all; both must give the same tables. The
    // destructor of keep writes the files again.
    for (int missing = 0; missing < 2; missing++) {
        if (missing) {
            remove("gamedata/items.dat");
            remove("gamedata/players.dat");
        } else {
            writefile("gamedata/items.dat", "");
            writefile("gamedata/players.dat", "");
        }
        gamevars.readtables();
        EXPECT_EQ(gamevars.items.size(), 1u);
        ASSERT_EQ(gamevars.party.size(), 1u);
        EXPECT_STREQ(gamevars.party[0].name, "Player");
        EXPECT_EQ(gamevars.party[0].sprite, 1);
    }
}

TEST(Tables, TextFieldsWithoutTheirNulEndWithinTheField)
{
    Tables keep;
    std::string r = itemrecord("", 0);
    // Fills the name (16 bytes) and both description lines (32 each) to the last byte, leaving no
    // NUL in any of them. Each must then lose its last character to one, giving 15, 31 and 31.
    memset(&r[0], 'N', 80);
    writefile("gamedata/items.dat", r);
    gamevars.readtables();
    ASSERT_EQ(gamevars.items.size(), 2u);
    EXPECT_EQ(strlen(gamevars.items[1].name), 15u);
    EXPECT_EQ(strlen(gamevars.items[1].desc), 31u);
    EXPECT_EQ(strlen(gamevars.items[1].desc2), 31u);
}

// Inventory cases run on a table of five items.
struct Inventory : ::testing::Test {
    // As a member it is constructed before SetUp() writes the table, and destroyed after the test
    // body has finished.
    Tables keep;
    void SetUp() override
    {
        std::string t;
        for (const char* n : {"A", "B", "C", "D", "E"})
            t += itemrecord(n, 0);
        writefile("gamedata/items.dat", t);
        gamevars.readtables();
        // Item 0 marks an empty slot, so zeroing empties all of them. A through E are items 1 to
        // 5.
        memset(gamevars.inventory, 0, INVSLOTS);
        memset(gamevars.invcount, 0, INVSLOTS);
    }
};

TEST_F(Inventory, GivingAddsToTheSlotThatHoldsTheItemElseTheFirstEmpty)
{
    gamevars.inventory[0] = 0;
    // The count is still 0 here, which means one copy: invcount holds the copies beyond the first.
    // Taking another makes it 1.
    gamevars.inventory[3] = 2;
    gamevars.grabitem(2);
    EXPECT_EQ(gamevars.invcount[3], 1) << "a later slot that holds it, though slot 0 is empty";
    gamevars.grabitem(4);
    EXPECT_EQ(gamevars.inventory[0], 4);
    EXPECT_EQ(gamevars.invcount[0], 0);
}

TEST_F(Inventory, DroppingTakesOneCopyAndEmptiesTheSlotInPlace)
{
    gamevars.grabitem(1);
    gamevars.grabitem(3);
    gamevars.grabitem(3);
    gamevars.grabitem(3);
    // Three copies were a count of 2, so this leaves 1. Item 1 has a count of 0, and dropping it
    // empties its slot.
    gamevars.dropitem(3);
    EXPECT_EQ(gamevars.invcount[1], 1);
    gamevars.dropitem(1);
    EXPECT_EQ(gamevars.inventory[0], 0);
    EXPECT_EQ(gamevars.inventory[1], 3) << "nothing moves up";
    gamevars.dropitem(5);
    EXPECT_EQ(gamevars.inventory[1], 3) << "an item not held changes nothing";
    gamevars.grabitem(5);
    EXPECT_EQ(gamevars.inventory[0], 5) << "the next new item fills the first empty slot";
}

TEST_F(Inventory, WhatCannotBeHeldIsNotTaken)
{
    // The table's last item is 5, so 6 is the first number past it; 256 and 1000 do not fit in a
    // byte.
    const int refused[] = {0, -1, 6, 256, 1000};
    for (int item : refused) {
        gamevars.grabitem(item);
        for (int s = 0; s < INVSLOTS; s++)
            ASSERT_EQ(gamevars.inventory[s], 0) << "item " << item;
    }
    gamevars.grabitem(1);
    // With the one above, 301 copies are offered. The count must stop at 255, where a byte left to
    // wrap would show 44.
    for (int i = 0; i < 300; i++)
        gamevars.grabitem(1);
    EXPECT_EQ(gamevars.invcount[0], 255) << "a slot holds at most 256 copies";
}

TEST_F(Inventory, ATwentyFirstDifferentItemIsLost)
{
    std::string t;
    // All 21 are in the table, so the last is turned away for want of a slot and not for its
    // number. Item i lands in slot i - 1, and none is overwritten.
    for (int i = 1; i <= 21; i++)
        t += itemrecord(("I" + std::to_string(i)).c_str(), 0);
    writefile("gamedata/items.dat", t);
    gamevars.readtables();
    for (int i = 1; i <= 21; i++)
        gamevars.grabitem(i);
    for (int s = 0; s < INVSLOTS; s++)
        EXPECT_EQ(gamevars.inventory[s], s + 1);
}

} // namespace

// The variables' index against the plain search it stands for: the last
// variable of a name, in the order they were made, through many made,
// erased (also of names held twice, as a save may hold them) and replaced
// whole.
TEST(Variables, TheIndexFindsWhatASearchOfTheListFinds)
{
    std::vector<Scriptvars> plain;
    Varlist vars;
    // Runs on to the end without stopping at a match, so that the last variable of a name wins.
    auto search = [&](const char* name) {
        int found = -1;
        for (int i = 0; i < (int)plain.size(); i++)
            if (strcmp(plain[i].name, name) == 0)
                found = i;
        return found;
    };
    auto make = [](const std::string& name, int value) {
        Scriptvars v{};
        snprintf(v.name, sizeof v.name, "%s", name.c_str());
        v.value = value;
        return v;
    };
    // A fixed seed, so a failure at some round comes back at the same round.
    std::mt19937 draw(7);
    // Only 1000 names, while the list grows by about 0.3 a round to some 1800 variables: many
    // names are held more than once.
    auto name = [&] { return "v" + std::to_string(draw() % 1000); };
    for (int round = 0; round < 6000; round++) {
        int what = draw() % 10;
        if (what < 6) {
            Scriptvars v = make(name(), round);
            plain.push_back(v);
            vars.push_back(v);
        } else if (what < 9 && !plain.empty()) {
            int at = draw() % plain.size();
            plain.erase(plain.begin() + at);
            // plain is already one shorter here, so the difference is the number that followed the
            // erased one: erasing at 3 of 10 moves 9 - 3 = 6.
            EXPECT_EQ(vars.erase(at), plain.size() - at) << "the variables moved up by erasing " << at;
        } else if (round % 2000 == 9) {
            vars = plain;
        }
        // A name drawn afresh, which may or may not be held, so misses are compared as well as
        // finds after each change.
        std::string n = name();
        ASSERT_EQ(vars.find(n.c_str()), search(n.c_str())) << "round " << round << ", " << n;
    }
    // Stops the test on a difference, since the loop below indexes vars by the size of plain.
    ASSERT_EQ(vars.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i++) {
        EXPECT_STREQ(vars[i].name, plain[i].name) << "the order, at " << i;
        EXPECT_EQ(vars[i].value, plain[i].value) << "at " << i;
        EXPECT_EQ(vars.find(plain[i].name), search(plain[i].name)) << plain[i].name;
    }
    // Names that were never made: the drawn ones run from v0 to v999.
    for (const std::string& n : {std::string(), std::string("v"), std::string("v30000"), std::string(39, 'x')})
        EXPECT_EQ(vars.find(n.c_str()), -1) << "\"" << n << "\"";
}
