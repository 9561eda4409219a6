// veklint on small games: one broken script for each problem it reports,
// each giving exactly that one report, at its line and column; a clean
// script giving none; and the maps and script files it cannot read.
#include "testgame.h"
#include "veklint/lint.h"
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string lintdir()
{
    return testdir() + "/lintgame";
}

void put(const std::string& name, const std::string& content)
{
    std::ofstream out(lintdir() + "/" + name, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << name;
}

std::string bytes(const Mapfile& m)
{
    std::vector<unsigned char> b = m.bytes();
    return std::string(b.begin(), b.end());
}

// A game of two maps: TEST.VEK (the player, "guard" to talk to, "door" to
// step on, the marker "mark") with the script under test, and OTHER.VEK
// with its arrival marker "arrive"; two items, a picture, a song, the font.
void lintgame(const std::string& script)
{
    std::string cmd = "rm -rf '" + lintdir() + "' && mkdir -p '" + lintdir() + "'/MAPS '" + lintdir() +
                      "'/gamedata '" + lintdir() + "'/GFX '" + lintdir() + "'/MUSIC '" + lintdir() + "'/gfx && cp '" +
                      testdir() + "/gfx/myfont.dat' '" + lintdir() + "/gfx/'";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    Mapfile test;
    test.add("player", 5, 5);
    test.add("guard", 6, 5, 6);
    test.add("door", 7, 5, 0, 0, 1);
    test.add("mark", 8, 5, 0, 0);
    put("MAPS/TEST.VEK", bytes(test));
    Mapfile other;
    strcpy(other.scriptname, "OTHER.TXT");
    other.add("player", 5, 5);
    other.add("arrive", 9, 9, 0, 0);
    put("MAPS/OTHER.VEK", bytes(other));
    put("MAPS/OTHER.TXT", "=EOF=\n");
    put("MAPS/TEST.TXT", script);
    std::string items = std::string("Old Key").append(89, '\0') + std::string("Bread").append(91, '\0');
    put("gamedata/items.dat", items);
    put("GFX/PIC.PCX", "a picture");
    put("MUSIC/SONG.XM", "a song");
}

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VEK_FIXTURES) + "/lint/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "fixture " << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each report as text, with the game folder left out of its file name.
std::vector<std::string> lint(int* errors = nullptr)
{
    Lint l;
    int e = l.game(lintdir());
    if (errors)
        *errors = e;
    std::vector<std::string> got;
    for (const Lintreport& r : l.reports) {
        std::string t = r.text();
        got.push_back(t.rfind(lintdir() + "/", 0) == 0 ? t.substr(lintdir().size() + 1) : t);
    }
    return got;
}

// A report against its wanted text, where "#" stands for a number (the
// lines a text needs depend on the font's widths).
int matches(const std::string& got, const std::string& want)
{
    size_t g = 0;
    for (size_t w = 0; w < want.size(); w++) {
        if (want[w] != '#') {
            if (g >= got.size() || got[g++] != want[w])
                return 0;
            continue;
        }
        size_t digits = g;
        while (g < got.size() && isdigit((unsigned char)got[g]))
            g++;
        if (g == digits)
            return 0;
    }
    return g == got.size();
}

std::string lines(const std::vector<std::string>& v)
{
    std::string t;
    for (const std::string& s : v)
        t += "\n  " + s;
    return v.empty() ? "(nothing)" : t;
}

TEST(Veklint, ACleanScriptGivesNoReport)
{
    lintgame(fixture("clean.TXT"));
    std::vector<std::string> got = lint();
    EXPECT_TRUE(got.empty()) << "clean.TXT:" << lines(got);
}

TEST(Veklint, EachProblemIsReportedWhereItIs)
{
    const struct {
        const char* fixture;
        const char* report;
    } cases[] = {
        {"noeof.TXT", "MAPS/TEST.TXT:2:42: error: the file does not end with \"=EOF=\""},
        {"eofnobreak.TXT", "MAPS/TEST.TXT:3:1: error: \"=EOF=\" must be followed by a line break"},
        {"aftereof.TXT", "MAPS/TEST.TXT:4:1: warning: everything after the first \"=EOF=\" is never read"},
        {"longword.TXT", "MAPS/TEST.TXT:1:29: warning: a word of 49 characters: only its first 39 are read"},
        {"unclosedquote.TXT",
         "MAPS/TEST.TXT:3:1: error: this quoted word has no closing \"|\": it runs to the end of the file"},
        {"objectintext.TXT", "MAPS/TEST.TXT:1:33: error: \"object\" inside a text: the section scan takes it for "
                             "a section start and the next word for a section name"},
        {"quotedobject.TXT", "MAPS/TEST.TXT:1:32: error: a quoted \"object\" still starts a section for the "
                             "section scan, which takes the next word for a section name"},
        {"objectargument.TXT", "MAPS/TEST.TXT:1:20: error: \"object\" as a variable's name: the section scan takes "
                               "it for a section start and the next word for a section name"},
        {"jumpmissing.TXT",
         "MAPS/TEST.TXT:1:21: error: jump to \"sentry\": TEST.TXT has no such section; the script ends"},
        {"nosection.TXT", "MAPS/TEST.TXT:2:1: warning: no section \"guard\" for entity 1 of TEST.VEK, which can be "
                          "talked to: nothing will happen"},
        {"neverrun.TXT", "MAPS/TEST.TXT:3:1: warning: section \"ghost\" is never run: no entity that can be talked "
                         "to or touched has this name and no jump leads here"},
        {"twosections.TXT", "MAPS/TEST.TXT:3:1: warning: a second section \"guard\": the one at line 1 is always "
                            "the one found"},
        {"runsinto.TXT",
         "MAPS/TEST.TXT:2:1: warning: section \"guard\" has no closing \"}\": it runs on into section \"door\""},
        {"changemapnomap.TXT",
         "MAPS/TEST.TXT:2:25: error: changemap to \"CASTLE.VEK\": there is no map file MAPS/CASTLE.VEK"},
        {"changemapnoentity.TXT",
         "MAPS/TEST.TXT:2:35: error: changemap to OTHER.VEK: that map has no entity \"gate\"; the player is not "
         "placed"},
        {"changemappath.TXT", "MAPS/TEST.TXT:2:25: error: changemap to \"../OTHER.VEK\": the game refuses the name "
                              "(name has a \".\" or \"..\" part)"},
        {"loadpicmissing.TXT",
         "MAPS/TEST.TXT:1:24: error: loadpic \"WANTED.PCX\": there is no picture GFX/WANTED.PCX"},
        {"loadpickind.TXT",
         "MAPS/TEST.TXT:1:24: error: loadpic \"WANTED.TGA\": only .pcx and .bmp pictures are loaded"},
        {"changemusicmissing.TXT",
         "MAPS/TEST.TXT:1:28: error: changemusic to \"MARCH.XM\": there is no song MUSIC/MARCH.XM"},
        {"giveitemunknown.TXT",
         "MAPS/TEST.TXT:1:25: error: giveitem \"Gold Key\": no such item in gamedata/items.dat"},
        {"takeitemunknown.TXT", "MAPS/TEST.TXT:1:25: error: takeitem \"oldkey\": no such item in gamedata/items.dat"},
        {"vartested.TXT", "MAPS/TEST.TXT:1:19: error: variable \"paid\" is tested here, but no script creates it "
                          "with \"int\""},
        {"varchanged.TXT", "MAPS/TEST.TXT:1:20: error: variable \"coins\" is changed here, but no script creates "
                           "it with \"int\""},
        {"textnoclose.TXT",
         "MAPS/TEST.TXT:2:15: error: this text has no closing \"}\": it runs to the end of the file"},
        {"textoverflow.TXT",
         "MAPS/TEST.TXT:1:16: warning: this text needs # lines and runs out of the bottom of its box, which "
         "holds #"},
        {"movenostop.TXT",
         "MAPS/TEST.TXT:1:16: error: this move block has no \"stop\": \"text\" would be taken for an entity"},
        {"movedirection.TXT", "MAPS/TEST.TXT:1:27: warning: \"west\" is no direction (left, right, up, down): this "
                              "step does nothing"},
        {"misspelt.TXT", "MAPS/TEST.TXT:1:21: warning: move \"gaurd\": no entity of TEST.VEK and no variable has "
                         "this name, so it means entity 0, the player"},
        {"entitynumber.TXT",
         "MAPS/TEST.TXT:1:24: warning: turnoff entity 9: TEST.VEK has no entity of that number; nothing is done"},
        {"negativedelay.TXT", "MAPS/TEST.TXT:1:22: warning: a negative delay does not wait at all"},
        {"zerospeed.TXT",
         "MAPS/TEST.TXT:1:34: warning: a speed of 0 is raised to 1, the least that finishes a step"},
        {"weather.TXT", "MAPS/TEST.TXT:1:24: warning: weather 7 draws nothing: the effects are 0 (none) to 5"},
        {"randomwords.TXT", "MAPS/TEST.TXT:1:34: warning: the two words after _RANDOM_ are read as plain "
                            "numbers: \"sides\" is 0"},
    };
    for (const auto& c : cases) {
        lintgame(fixture(c.fixture));
        int errors;
        std::vector<std::string> got = lint(&errors);
        EXPECT_TRUE(got.size() == 1 && matches(got[0], c.report))
            << c.fixture << ": got" << lines(got) << "\nwanted" << lines({c.report});
        EXPECT_EQ(errors, strstr(c.report, ": error: ") != nullptr) << c.fixture;
    }
}

TEST(Veklint, MapsAndScriptFilesItCannotRead)
{
    const struct {
        const char* name;
        const char* map;  // the bytes of MAPS/BAD.VEK, or empty for a map with this one field
        char (Mapfile::*field)[16];
        const char* value;
        const char* report;
    } cases[] = {
        {"a map cut short", "short", nullptr, "", "MAPS/BAD.VEK:1:1: error: the game refuses this map: it is shorter "
                                                  "than a map file's header"},
        {"a missing script file", "", &Mapfile::scriptname, "NOSUCH.TXT",
         "MAPS/BAD.VEK:1:1: error: its script file \"NOSUCH.TXT\" cannot be read: every script of this map ends at "
         "once"},
        {"a script file by an absolute name", "", &Mapfile::scriptname, "/etc/passwd",
         "MAPS/BAD.VEK:1:1: error: the game refuses this map: its script file \"/etc/passwd\" is refused (absolute "
         "name)"},
        {"a tile sheet outside the game", "", &Mapfile::tilename, "../../x.pcx",
         "MAPS/BAD.VEK:1:1: error: the game refuses this map: its tile sheet \"../../x.pcx\" is refused (name has a "
         "\".\" or \"..\" part)"},
        {"a background with terminal codes", "", &Mapfile::backname, "\x1b[2JB.PCX",
         "MAPS/BAD.VEK:1:1: error: the game refuses this map: its background \"\\x1b[2JB.PCX\" is refused (name "
         "holds a control character)"},
    };
    for (const auto& c : cases) {
        lintgame(fixture("clean.TXT"));
        if (*c.map) {
            put("MAPS/BAD.VEK", c.map);
        } else {
            Mapfile m;
            strcpy(m.*c.field, c.value);
            m.add("player", 5, 5);
            put("MAPS/BAD.VEK", bytes(m));
        }
        std::vector<std::string> got = lint();
        EXPECT_EQ(got, std::vector<std::string>{c.report}) << c.name << ": got" << lines(got);
    }
}

TEST(Veklint, VariablesMayBeCreatedByAnotherMapsScript)
{
    lintgame(fixture("vartested.TXT"));
    put("MAPS/OTHER.TXT", "object arrive { int paid 1 }\n=EOF=\n");
    std::vector<std::string> got = lint();
    EXPECT_EQ(got, std::vector<std::string>{"MAPS/OTHER.TXT:1:1: warning: section \"arrive\" is never run: no "
                                            "entity that can be talked to or touched has this name and no jump "
                                            "leads here"})
        << "only the unreachable section:" << lines(got);
}

} // namespace
