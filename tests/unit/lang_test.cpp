// The PO reader, case by case (what gettext keeps and leaves out, and each
// fault with its line), the code pages, the languages a locale names, and
// every word the menu draws through tr being in the translators' list.
#include "testgame.h"
#include "gui/menusys.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <gtest/gtest.h>

namespace {

std::string entries(const std::string& po, std::string* why = nullptr)
{
    std::vector<Poentry> got;
    std::string fault;
    // The length goes along with the pointer, so a NUL inside the text reaches the reader and does
    // not end the input early.
    readpo((const unsigned char*)po.data(), po.size(), "t.po", got, fault);
    if (why)
        *why = fault;
    std::string out;
    for (const Poentry& e : got)
        out += (e.ctxt.empty() ? "" : e.ctxt + "|") + e.id + "=" + e.str + "@" + std::to_string(e.line) + ";";
    return out;
}

TEST(Po, EntriesAsGettextKeepsThem)
{
    const struct {
        const char* name;
        const char* po;
        const char* wanted;
    } cases[] = {
        {"plain", "msgid \"a\"\nmsgstr \"b\"\n", "a=b@1;"},
        {"header left out", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n",
         "a=b@4;"},
        {"strings over lines", "msgid \"\"\n\"a \"\n\"b\"\nmsgstr \"\"\n\"c\"\n  \"d\"\n", "a b=cd@1;"},
        {"escapes", "msgid \"q\\\"\\\\\\t\\n\\101\\x42\"\nmsgstr \"x\"\n", "q\"\\\t\nAB=x@1;"},
        {"context", "msgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"b\"\n", "menu|a=b@2;"},
        {"one msgid in two contexts", "msgctxt \"x\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgid \"a\"\nmsgstr \"c\"\n",
         "x|a=b@2;a=c@4;"},
        {"plural: msgstr[0]", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"bs\"\n", "a=b@1;"},
        {"fuzzy left out", "#, fuzzy, c-format\nmsgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\nmsgstr \"d\"\n", "c=d@4;"},
        {"untranslated left out", "msgid \"a\"\nmsgstr \"\"\n", ""},
        {"obsolete left out", "#~ msgid \"a\"\n#~ msgstr \"b\"\n", ""},
        {"comments and CRLF", "# x\r\n#: MAPS/A.TXT:3\r\n#. y\r\nmsgid \"a\"\r\nmsgstr \"b\"\r\n", "a=b@4;"},
        {"a byte-order mark", "\xef\xbb\xbfmsgid \"a\"\nmsgstr \"b\"\n", "a=b@1;"},
        {"UTF-8 kept", "msgid \"a\"\nmsgstr \"\xc3\xbc\"\n", "a=\xc3\xbc@1;"},
        {"no header: UTF-8", "msgid \"a\"\nmsgstr \"b\"\n\n\n", "a=b@1;"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(entries(c.po, &why), c.wanted) << c.name;
        // Leaving an entry out is no fault. Without this check the cases that want "" would also
        // pass on a text the reader refused.
        EXPECT_EQ(why, "") << c.name;
    }
}

TEST(Po, FaultsNamedWithTheirLine)
{
    // po is a std::string here for two cases: the NUL case gives its length, since a plain literal
    // would end at the NUL, and the huge line is built from 70000 characters to pass the limit of
    // 65536.
    const struct {
        const char* name;
        std::string po;
        const char* wanted;
    } cases[] = {
        {"bad escape", "msgid \"a\"\nmsgstr \"\\q\"\n", "t.po:2: unknown escape \"\\q\""},
        {"escape at the end", "msgid \"a\\", "t.po:1: unknown escape \"\\\""},
        {"unterminated", "msgid \"a\"\nmsgstr \"b\n", "t.po:2: the string has no closing double quote"},
        {"not UTF-8", "msgid \"a\"\n\nmsgstr \"\xfc\"\n", "t.po:3: the text is not UTF-8"},
        {"overlong UTF-8", "msgid \"\xc0\xaf\"\n", "t.po:1: the text is not UTF-8"},
        {"NUL", std::string("msgid \"a\"\nmsgstr \"b\0\"\n", 21), "t.po:2: the text holds a NUL byte"},
        {"huge line", "msgid \"a\"\nmsgstr \"" + std::string(70000, 'x') + "\"\n", "t.po:2: the line is longer than 65536 bytes"},
        {"no msgstr", "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n", "t.po:1: the entry has no msgstr"},
        {"no msgstr at the end", "msgid \"a\"\n", "t.po:1: the entry has no msgstr"},
        {"two msgstr", "msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", "t.po:3: a second msgstr for one msgid"},
        {"a msgid twice", "msgid \"a\"\nmsgstr \"b\"\n#, fuzzy\nmsgid \"a\"\nmsgstr \"c\"\n",
         "t.po:4: a second entry for this msgid (the first is at line 1)"},
        {"a second header", "msgid \"\"\nmsgstr \"x\"\nmsgid \"\"\nmsgstr \"y\"\n",
         "t.po:3: a second entry for this msgid (the first is at line 1)"},
        {"plural with msgstr", "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr \"c\"\n",
         "t.po:3: a plural entry's translations are msgstr[0], msgstr[1] ..., not msgstr"},
        {"unknown keyword", "msgid \"a\"\nmsgtext \"b\"\n", "t.po:2: \"msgtext\" is not expected here"},
        {"stray string", "\"a\"\n", "t.po:1: a string with no msgid or msgstr before it"},
        {"no quotes", "msgid a\n", "t.po:1: a string in double quotes was expected"},
        {"text after the string", "msgid \"a\" b\n", "t.po:1: text after the string's closing double quote"},
        {"octal beyond a byte", "msgid \"\\777\"\n", "t.po:1: the octal escape is beyond 255"},
        {"charset", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         "t.po:1: the header names the charset \"ISO-8859-1\": only UTF-8 PO files are read"},
        {"template's charset", "\n\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=CHARSET\\n\"\n",
         "t.po:3: the header names the charset \"CHARSET\": only UTF-8 PO files are read"},
    };
    for (const auto& c : cases) {
        std::string why;
        // One fault voids the whole file: neither the good entry appended here nor one before the
        // fault may come back. size() is that of the flattened string, so 0 means no entries.
        EXPECT_EQ(entries(c.po + "msgid \"z\"\nmsgstr \"y\"\n", &why).size(), 0u) << c.name;
        // The message comes from a second read without the appended entry, which can change it:
        // after the text that ends in a backslash, the m of the next msgid would become the
        // escaped character.
        entries(c.po, &why);
        EXPECT_EQ(why, c.wanted) << c.name;
    }
}

TEST(Po, CodePages)
{
    // lost is the code point the page has no place for, or 0. A lost character becomes one
    // question mark however many bytes it had, as the four of U+1F600 show. The euro sign is lost
    // in LATIN1 but is byte a4 in LATIN9, where U+00A4 is lost in turn.
    const struct {
        const char* utf8;
        int page;
        const char* bytes;
        long lost;
    } cases[] = {
        {"Gr\xc3\xbc\xc3\x9f", LATIN1, "Gr\xfc\xdf", 0},
        {"\xc3\xbf", LATIN1, "\xff", 0},
        {"\xe2\x82\xac 5", LATIN1, "? 5", 0x20ac},
        {"\xe2\x82\xac 5", LATIN9, "\xa4 5", 0},
        {"\xc2\xa4", LATIN9, "?", 0xa4},
        {"\xc5\x93uvre \xc5\x81", LATIN9, "\xbduvre ?", 0x141},
        {"\xf0\x9f\x98\x80!", LATIN1, "?!", 0x1f600},
    };
    for (const auto& c : cases) {
        long lost;
        EXPECT_EQ(tocodepage(c.utf8, c.page, &lost), c.bytes) << c.utf8;
        EXPECT_EQ(lost, c.lost) << c.utf8;
        // The way back is tried only when nothing was lost: a question mark no longer says which
        // character it replaced.
        if (!c.lost) {
            EXPECT_EQ(toutf8(c.bytes, c.page), c.utf8) << c.utf8;
        }
    }
    const struct {
        const char* name;
        int page;
    } names[] = {{"ISO-8859-1", LATIN1}, {"latin1", LATIN1}, {"iso-8859-15", LATIN9}, {"Latin9", LATIN9},
                 {"UTF-8", -1},          {"cp1252", -1},     {"", -1}};
    for (const auto& n : names)
        EXPECT_EQ(codepagenamed(n.name), n.page) << n.name;
}

TEST(Po, LanguagesALocaleNames)
{
    // The list runs from the closest match to the broadest, without the code set. For
    // ca_ES.UTF-8@valencia the territory is given up before the modifier, so ca@valencia comes
    // ahead of ca_ES.
    const struct {
        const char* locale;
        std::vector<std::string> langs;
    } cases[] = {
        {"de_DE.UTF-8", {"de_DE", "de"}},
        {"de", {"de"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"ca_ES.UTF-8@valencia", {"ca_ES@valencia", "ca@valencia", "ca_ES", "ca"}},
        {"C", {}},
        {"POSIX", {}},
        {"C.UTF-8", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localelangs(c.locale), c.langs) << (c.locale ? c.locale : "(none)");
}

// The language switched while the game runs, as an options screen does: the
// demo's German from then on, back to the game's words, and a language the
// game has none of leaves its own words.
TEST(Po, TheLanguageSwitchedWhilePlaying)
{
    testdir();
    // The rows run in order on one lang, so a row starts from what the row before it left. zz
    // follows de: its English words show that a refused code also drops the German already loaded.
    const struct {
        const char* code;
        int result;
        const char *menu, *item;
    } cases[] = {
        {"de", 0, "Weiter", "Alter Schl\xfcssel"},
        {"", 0, "Continue", "Old Key"},
        {"de", 0, "Weiter", "Alter Schl\xfcssel"},
        {"zz", 1, "Continue", "Old Key"},
        {"../de", 1, "Continue", "Old Key"},
        {"C", 1, "Continue", "Old Key"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lang.setlang(c.code), c.result) << c.code;
        EXPECT_STREQ(tr("Continue"), c.menu) << c.code;
        EXPECT_STREQ(tr(gamevars.items[4].name), c.item) << c.code;
        EXPECT_STREQ(lang.code, c.result ? "" : c.code) << c.code;
    }
    // lang is global: whichever row ends the table, what runs later in this process finds the
    // game's own words.
    lang.setlang("");
}

// Every literal the menu and the map's loading note pass to tr is in the
// list the translators' template is made from.
TEST(Po, EveryMenuWordIsInTheTemplate)
{
    std::set<std::string> listed;
    for (int k = 0; menuwords[k]; k++)
        listed.insert(menuwords[k]);
    // Four shapes of source text are matched: tr with a literal, tr choosing between two literals,
    // a table row with a literal among numbers, and a literal or "" after a question mark. A call
    // written in another shape goes unseen and needs an alternative of its own here.
    std::regex call("tr\\(\"([^\"]*)\"\\)|tr\\(exists\\(menusys.filename\\) \\? \"([^\"]*)\" : \"([^\"]*)\"\\)|"
                    "\\{[0-9, ]+, \"([^\"]*)\", [0-9]+, [0-9]+\\}|\\? \"([^\"]*)\" : \"\"");
    int found = 0;
    for (const char* file : {"src/gui/menusys.cpp", "src/map/Map.cpp"}) {
        std::ifstream in(std::string(VEK_FIXTURES) + "/../../" + file);
        std::string text(std::istreambuf_iterator<char>(in), {});
        // A file that cannot be read gives an empty text, in which the loop below would find
        // nothing to complain of.
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
            for (size_t g = 1; g < m->size(); g++)
                if ((*m)[g].matched) {
                    found++;
                    EXPECT_TRUE(listed.count((*m)[g].str())) << file << ": \"" << (*m)[g].str() << "\" is not in menuwords";
                }
    }
    // Guards the pattern itself, which would otherwise pass in silence once the sources no longer
    // fit it. Uses are counted, not distinct words, so this is a lower bound and no proof that a
    // listed word is still drawn.
    EXPECT_GE(found, (int)listed.size()) << "words the scan found";
}

} // namespace
