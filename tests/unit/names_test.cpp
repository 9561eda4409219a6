// The one rule for file names from content, and names made safe to print.
#include "shell/Names.h"
#include <gtest/gtest.h>
#include <string>

TEST(Names, Rule)
{
    const struct {
        const char* name;
        int maxlen;
        bool good;
    } cases[] = {
        {"TOWN.PCX", 31, true},        {"sub/T.PCX", 31, true},      {"a/b/c.XM", 31, true},
        {"a..b.XM", 31, true},         {".hidden", 31, true},        {"C:TOWN.XM", 31, true},
        {"", 31, false},               {"/etc/passwd", 31, false},   {"../TS/T.BMP", 31, false},
        {"sub/../x.pcx", 31, false},   {"sub/..", 31, false},        {"./x.pcx", 31, false},
        {"sub//x.pcx", 31, false},     {"sub/", 31, false},          {"a\\b.XM", 31, false},
        {"tab\there", 31, false},      {"esc\x1b[2J", 31, false},    {"del\x7f", 31, false},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", 31, true}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456", 31, false},
    };
    for (const auto& c : cases) {
        const char* why = namefault(c.name, c.maxlen);
        EXPECT_EQ(why == nullptr, c.good) << "\"" << c.name << "\": " << (why ? why : "accepted");
    }
}

TEST(Names, Shown)
{
    EXPECT_STREQ(shown("TOWN.XM").text, "TOWN.XM");
    EXPECT_STREQ(shown("a\x1b[2Jb").text, "a\\x1b[2Jb");
    EXPECT_STREQ(shown("\xe9t\xe9").text, "\\xe9t\\xe9");
    std::string longname(400, '\x01');
    std::string got = shown(longname.c_str()).text;
    EXPECT_LT(got.size(), sizeof(Shown::text));
    EXPECT_EQ(got.substr(got.size() - 3), "...");
}
