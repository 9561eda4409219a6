// veklint, the program, on small games: one broken script, settings file
// or map for each problem it reports, each giving exactly its reports, at
// their line and column; a clean game giving none.
#include "testgame.h"
#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The one folder the tests here build their game in and run veklint on. It has no slash at its
// end, so callers add "/" before a name, and lint() can put its output beside the folder by adding
// ".out".
std::string lintdir()
{
    return testdir() + "/lintgame";
}

// Writes a file of the test game, replacing one of that name; this is how a case swaps a setting,
// script or map that lintgame() wrote before. The folder must be there already, as nothing here
// makes it. It returns void because ASSERT_TRUE needs that, and a failed assertion leaves put()
// alone: the calling test goes on, marked as failed.
void put(const std::string& name, const std::string& content)
{
    // Binary, because maps and item records hold zero bytes and any other values, and because
    // reports count lines and columns, so a script must reach the disk exactly as given.
    std::ofstream out(lintdir() + "/" + name, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << name;
}

// A map file of the test game; painted, its ground is tile 1 wherever the
// map left it 0, as a finished map is painted all over where one can walk.
std::string bytes(const Mapfile& m, int painted = 1)
{
    // The painting is done on a copy, so the caller's map keeps its zeros.
    std::unique_ptr<Mapfile> p(new Mapfile(m));
    // With painted set, a 0 becomes 1 and a tile already chosen stays: 0, 7, 0 turns into 1, 7, 1.
    // With painted 0 every value is kept, which the test for walking off the painted map needs; in
    // the other tests an unpainted ground would add that warning to the reports they expect.
    for (unsigned char& g : p->ground)
        g = g || !painted ? g : 1;
    // This is the member of Mapfile that gives the file's bytes, not a call of this function
    // again. The string is built from a range and not from a C string, so zero bytes do not end
    // it.
    std::vector<unsigned char> b = p->bytes();
    return std::string(b.begin(), b.end());
}

// A game of two maps: TEST.VEK (the player, "guard" to talk to, "door" to
// step on, the marker "mark") with the script under test, and OTHER.VEK
// with its arrival marker "arrive"; two items, a picture, a song, the test
// game's sheets, sprites, font, effects and party; TEST.VEK is the start.
void lintgame(const std::string& script)
{
    // Both paths go into the shell command in single quotes, so a space in the test folder's name
    // does not split them into two words.
    std::string d = "'" + lintdir() + "'", t = "'" + testdir() + "'";
    // The old folder goes first, so nothing one case left (a gfx.ini, a broken map, a linked
    // subfolder) can add a report to the next. The && chain stops at the first step that fails,
    // and the order matters: the folders must exist before files are copied into them, and GFX
    // must be copied before PIC.PCX is added to it.
    std::string cmd = "rm -rf " + d + " && mkdir -p " + d + "/MAPS " + d + "/gamedata " + d + "/MUSIC && cp -r " + t +
                      "/GFX " + t + "/gfx " + t + "/sfx " + d + " && cp " + t + "/gamedata/players.dat " + d +
                      "/gamedata && cp " + t + "/GFX/LETTER.PCX " + d + "/GFX/PIC.PCX && cp " + t +
                      "/MUSIC/TOWN.XM " + d + "/MUSIC/SONG.XM";
    // A failure here leaves lintgame() but not the test that called it, so the reports compared
    // afterwards will be wrong too; the command shown in this message is the one to look at first.
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    // Entities are numbered from 0 in the order they are added: the player is 0, "guard" 1, "door"
    // 2 and "mark" 3. Reports name these numbers, as in "entity 1 of TEST.VEK" for a guard without
    // a section, so a new entity belongs at the end. The fourth argument of add() is the sprite.
    Mapfile test;
    test.add("player", 5, 5);
    test.add("guard", 6, 5, 6);
    test.add("door", 7, 5, 0, 0, 1);
    test.add("mark", 8, 5, 0, 0);
    put("MAPS/TEST.VEK", bytes(test));
    Mapfile other;
    // The name fields of a map are arrays of 16 characters, so a name copied in this way may have
    // at most 15 and its closing zero. The name is read relative to MAPS/.
    strcpy(other.scriptname, "OTHER.TXT");
    other.add("player", 5, 5);
    other.add("arrive", 9, 9, 0, 0);
    put("MAPS/OTHER.VEK", bytes(other));
    // A script with no sections gives no report of its own, since neither entity of OTHER.VEK
    // calls for one; the line break after =EOF= is needed, as its absence is itself an error
    // veklint reports.
    put("MAPS/OTHER.TXT", "=EOF=\n");
    put("MAPS/TEST.TXT", script);
    // Two records of 96 bytes each, the name first and zeros after it: "Old Key" is 7 characters
    // and 89 zeros, "Bread" 5 and 91. A change to a name must change its count of zeros as well,
    // or the records after it are shifted.
    std::string items = std::string("Old Key").append(89, '\0') + std::string("Bread").append(91, '\0');
    put("gamedata/items.dat", items);
    // Both keys are named because leaving one out makes the game fall back on a default, DESERT.XM
    // or WORLD1.VEK, which this folder does not have and which would be reported.
    put("gamedata/game.ini", "[startup]\nstartsong = SONG.XM\nstartmap = TEST.VEK\n");
}

// Reads a broken or clean script kept beside the tests. It returns a value, so it can use EXPECT
// but not ASSERT: a missing fixture marks the test as failed and the text read is empty. The file
// is read in binary so that tabs and line ends keep their places, on which the wanted columns
// depend.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VEK_FIXTURES) + "/lint/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "fixture " << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each report veklint prints, with the game folder left out of its file
// name; errors is set when its exit status says there were errors.
std::vector<std::string> lint(int* errors = nullptr)
{
    // The output file lies beside the game folder, not in it, so veklint does not meet its own
    // output among the files it checks.
    std::string out = lintdir() + ".out";
    // VEK_RUN and VEK_BUILD_DIR are string literals that the compiler joins, so whatever VEK_RUN
    // holds stands directly before the program's path. Reports are taken from the standard output;
    // what goes to the standard error is dropped.
    std::string cmd = std::string(VEK_RUN VEK_BUILD_DIR) + "/veklint '" + lintdir() + "' > '" + out + "' 2>/dev/null";
    // system() gives a wait status, not the exit status itself, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS below.
    int status = system(cmd.c_str());
    // Set to 1 for exit status 1 and to 0 for anything else, so a caller may pass a variable it
    // has not initialised.
    if (errors)
        *errors = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    // 0 and 1 are the two answers veklint gives after a full run, without and with errors. A
    // higher status, or an end by a signal, fails the test here even if the reports printed so far
    // happen to be the wanted ones.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << cmd << ": status " << status;
    std::ifstream in(out);
    std::vector<std::string> got;
    // rfind() with position 0 can match at the very start only, so this asks whether the line
    // begins with the folder's name. "<folder>/MAPS/TEST.TXT:1:21: error: ..." becomes
    // "MAPS/TEST.TXT:1:21: error: ..."; a line that begins otherwise is kept whole, so unexpected
    // output still shows up in the comparison.
    for (std::string t; std::getline(in, t);)
        got.push_back(t.rfind(lintdir() + "/", 0) == 0 ? t.substr(lintdir().size() + 1) : t);
    return got;
}

// A report against its wanted text, where "#" stands for a number (the
// lines a text needs depend on the font's widths).
int matches(const std::string& got, const std::string& want)
{
    // g walks through the report and w through the wanted text; they part company at a "#", where
    // one wanted character can stand for several in the report.
    size_t g = 0;
    for (size_t w = 0; w < want.size(); w++) {
        if (want[w] != '#') {
            // The length is tested before got[g] is read, so a report that ends too early is a
            // mismatch and not a read past its end.
            if (g >= got.size() || got[g++] != want[w])
                return 0;
            continue;
        }
        // A "#" takes the whole run of digits: for "needs # lines" and "needs 12 lines" g moves
        // over both digits and goes on at the space. As the run is taken whole, a wanted text with
        // a digit right after "#" could not match.
        size_t digits = g;
        while (g < got.size() && isdigit((unsigned char)got[g]))
            g++;
        // At least one digit is required, so a report that left its number out does not pass.
        if (g == digits)
            return 0;
    }
    // The report must be used up as well; without this, a report with more text after the wanted
    // one would match.
    return g == got.size();
}

// Lists reports for a failure message, each on its own indented line. An empty list becomes
// "(nothing)", so a missing report can be told from a message that was cut off.
std::string lines(const std::vector<std::string>& v)
{
    std::string t;
    for (const std::string& s : v)
        t += "\n  " + s;
    return v.empty() ? "(nothing)" : t;
}

// The ground the later tests stand on: several of them start from clean.TXT and change one thing,
// and a report there can be blamed on the change because this game gives none.
TEST(Veklint, ACleanScriptGivesNoReport)
{
    lintgame(fixture("clean.TXT"));
    std::vector<std::string> got = lint();
    EXPECT_TRUE(got.empty()) << "clean.TXT:" << lines(got);
}

// The counterpart of the tile cases below: valid uses of changetile must stay silent, so a check
// made too strict shows up here.
TEST(Veklint, ChangedCellsWithinTheMapAndItsSheetGiveNoReport)
{
    lintgame(fixture("tileclean.TXT"));
    std::vector<std::string> got = lint();
    EXPECT_TRUE(got.empty()) << "tileclean.TXT:" << lines(got);
}

// A changed cell drawing a tile that the sheet of its map does not hold.
TEST(Veklint, ATileBeyondTheSheetIsReported)
{
    // This must come first, as it clears the folder; the sheet and the map written below then
    // replace or join what it made.
    lintgame(fixture("tilesheet.TXT"));
    // 128 by 64 pixels give the 32 tiles, 0 to 31, that the report names, so the script's tile 250
    // fits in a cell but not on this sheet. The sheet is filled with magenta, the mask colour,
    // because a tile 0 in another colour would bring a second report, about the upper layer hiding
    // the map.
    BITMAP* sheet = create_bitmap(128, 64);
    clear_to_color(sheet, makecol(255, 0, 255));
    ASSERT_EQ(save_pcx((lintdir() + "/GFX/SMALL.PCX").c_str(), sheet, nullptr), 0);
    destroy_bitmap(sheet);
    // The entities lintgame() gave TEST.VEK, except the marker "mark". The guard and the door stay
    // so that the sections of the script still belong to someone and no warning about an unused
    // section is added.
    Mapfile test;
    strcpy(test.tilename, "SMALL.PCX");
    test.add("player", 5, 5);
    test.add("guard", 6, 5, 6);
    test.add("door", 7, 5, 0, 0, 1);
    put("MAPS/TEST.VEK", bytes(test));
    std::vector<std::string> got = lint();
    const char* want = "MAPS/TEST.TXT:1:38: warning: changetile ground to 250: the tile sheet of TEST.VEK has tiles "
                       "0 to 31; this draws nothing there";
    // The size is tested first, so got[0] is not touched when nothing was reported.
    EXPECT_TRUE(got.size() == 1 && got[0] == want) << "got" << lines(got) << "\nwanted" << lines({want});
}

TEST(Veklint, EachProblemIsReportedWhereItIs)
{
    // A wanted report reads file, line, column, severity and text, with line and column counted
    // from 1. Each script must hold one problem and no other: a fixture that also left a section
    // unused, say, would give two reports and fail. "#" is for numbers that follow from the font;
    // numbers that follow from the script are written out, such as the loop of 2000000001 rounds
    // of 5 words set against the limit of 1000000.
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
         "MAPS/TEST.TXT:1:24: error: loadpic \"WANTED.PCX\": GFX/WANTED.PCX: cannot open picture"},
        {"loadpickind.TXT",
         "MAPS/TEST.TXT:1:24: error: loadpic \"WANTED.TGA\": GFX/WANTED.TGA: cannot open picture"},
        {"changemusicmissing.TXT",
         "MAPS/TEST.TXT:1:28: error: changemusic to \"MARCH.XM\": MUSIC/MARCH.XM: cannot load the song: cannot open: No such file or directory"},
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
        {"unclosedquoteend.TXT",
         "MAPS/TEST.TXT:3:1: error: this quoted word has no closing \"|\": it runs to the end of the file"},
        {"jumpself.TXT",
         "MAPS/TEST.TXT:1:35: warning: jump to its own section \"guard\" with no text, move or delay before it: the script goes round for ever without waiting"},
        {"loopnowait.TXT",
         "MAPS/TEST.TXT:1:37: warning: this loop never waits: its 2000000001 rounds of 5 words run within one tick, more than the 1000000 words the game runs in one"},
        {"tabinword.TXT",
         "MAPS/TEST.TXT:1:28: error: a tab inside the word \"Halt!<tab>}\": a tab is no separator, so this is one word"},
        {"textglued.TXT",
         "MAPS/TEST.TXT:1:21: error: \"{Halt!}\" is one word: a brace written against a word is part of it (write text { Hello } with spaces)"},
        {"bracketintext.TXT",
         "MAPS/TEST.TXT:1:49: error: a \"]\" inside a text in a block: when the block is skipped, the skip ends here and the rest of the text runs as commands"},
        {"wrongcase.TXT",
         "MAPS/TEST.TXT:1:16: error: \"Text\" is no command: commands are written in lower case (text)"},
        {"wrongcaseobject.TXT",
         "MAPS/TEST.TXT:1:1: error: \"Object\" starts no section: the section scan knows only \"object\""},
        {"nestedif.TXT",
         "MAPS/TEST.TXT:1:39: warning: \"if\" inside a block: blocks do not nest, and the first \"]\" ends both"},
        {"takeitemnevergiven.TXT",
         "MAPS/TEST.TXT:1:25: warning: takeitem \"Bread\": no script gives this item, so there is never one to take"},
        {"randomwords.TXT", "MAPS/TEST.TXT:1:34: warning: the two words after _RANDOM_ are read as plain "
                            "numbers: \"sides\" is 0"},
        {"tilegrid.TXT", "MAPS/TEST.TXT:1:27: error: changetile \"floor\": the grids are ground, upper and "
                         "collision; nothing is changed"},
        {"tilecell.TXT", "MAPS/TEST.TXT:1:34: error: changetile column 128: the map's cells are 0 to 127; nothing "
                         "is changed"},
        {"tilevalue.TXT", "MAPS/TEST.TXT:1:37: error: changetile upper to 300: a cell holds 0 to 255; nothing is "
                          "changed"},
        {"tilecollision.TXT", "MAPS/TEST.TXT:1:41: warning: changetile collision to 2: 0 is free and 1 a wall; 2 "
                              "marks a cell someone is stepping into, freed by the first arrival there"},
        {"tileedge.TXT", "MAPS/TEST.TXT:1:34: warning: changetile column 0: a cell on the map's edge, which is "
                         "never on screen"},
    };
    // The game is built anew for each script, so the cases do not depend on their order.
    for (const auto& c : cases) {
        lintgame(fixture(c.fixture));
        int errors;
        std::vector<std::string> got = lint(&errors);
        // Exactly one report is wanted, so a check that repeats itself or sets off another one
        // fails here too.
        EXPECT_TRUE(got.size() == 1 && matches(got[0], c.report))
            << c.fixture << ": got" << lines(got) << "\nwanted" << lines({c.report});
        // The exit status has to agree with the severity: 1 when the report is an error, 0 when it
        // is a warning. The colons are part of what is searched for, so the word "error" inside a
        // report's text does not count.
        EXPECT_EQ(errors, strstr(c.report, ": error: ") != nullptr) << c.fixture;
    }
}

TEST(Veklint, MapsAndScriptFilesItCannotRead)
{
    const struct {
        const char* name;
        const char* map;  // the bytes of MAPS/BAD.VEK, or empty for a map with this one field
        // A pointer to a member that is an array of 16 characters, which lets a row say which of
        // the map's names it spoils: scriptname, tilename or backname. It is nullptr in the row
        // that gives raw bytes, where it is not used.
        char (Mapfile::*field)[16];
        const char* value;
        // A problem of the map file as a whole has no line or column, so the severity follows the
        // file's name directly.
        const char* report;
    } cases[] = {
        {"a map cut short", "short", nullptr, "", "MAPS/BAD.VEK: error: the game refuses this map: MAPS/BAD.VEK: map file "
                                                  "is 5 bytes, shorter than its 49220-byte header"},
        {"a missing script file", "", &Mapfile::scriptname, "NOSUCH.TXT",
         "MAPS/BAD.VEK: error: its script file \"NOSUCH.TXT\" cannot be read: every script of this map ends at once"},
        {"a script file by an absolute name", "", &Mapfile::scriptname, "/etc/passwd",
         "MAPS/BAD.VEK: error: the game refuses this map: MAPS/BAD.VEK: script file \"/etc/passwd\" refused: absolute name"},
        {"a tile sheet outside the game", "", &Mapfile::tilename, "../../x.pcx",
         "MAPS/BAD.VEK: error: the game refuses this map: MAPS/BAD.VEK: tile sheet \"../../x.pcx\" refused: name has a "
         "\".\" or \"..\" part"},
        {"a background with terminal codes", "", &Mapfile::backname, "\x1b[2JB.PCX",
         "MAPS/BAD.VEK: error: the game refuses this map: MAPS/BAD.VEK: background \"\\x1b[2JB.PCX\" refused: name holds a "
         "control character"},
    };
    // BAD.VEK is put beside the clean game's two maps and nothing leads to it, so these cases also
    // show that veklint reads every map in MAPS/ and not just those the player can reach.
    for (const auto& c : cases) {
        lintgame(fixture("clean.TXT"));
        // An empty text begins with its closing zero, so this is false for the rows that name a
        // field. The five characters of "short" are the whole file, hence the "5 bytes" in its
        // report.
        if (*c.map) {
            put("MAPS/BAD.VEK", c.map);
        } else {
            // Apart from the one spoilt name, this is a map with its default names, a player and
            // painted ground, so the name is all there is to report.
            Mapfile m;
            strcpy(m.*c.field, c.value);
            m.add("player", 5, 5);
            put("MAPS/BAD.VEK", bytes(m));
        }
        std::vector<std::string> got = lint();
        // The whole list is compared, so an extra report fails the case as much as a wrong one.
        EXPECT_EQ(got, std::vector<std::string>{c.report}) << c.name << ": got" << lines(got);
    }
}

// OTHER.VEK with one thing changed, as the clean game's second map.
void othermap(const char* tiles, const char* back, int sprite)
{
    // The entities and the script name are those lintgame() gives OTHER.VEK, so a report can come
    // only from the three values passed in. It writes over that map and must therefore be called
    // after lintgame(). Both picture names have to fit in 15 characters.
    Mapfile other;
    strcpy(other.scriptname, "OTHER.TXT");
    strcpy(other.tilename, tiles);
    strcpy(other.backname, back);
    other.add("player", 5, 5);
    other.add("arrive", 9, 9, sprite, 0);
    put("MAPS/OTHER.VEK", bytes(other));
}

TEST(Veklint, StartUpSettingsMapsAndEffectsAreLoadedAsTheGameLoadsThem)
{
    const struct {
        const char* name;
        // A plain function pointer, to which a lambda converts as long as it captures nothing; the
        // changes therefore use constants and the helpers of this file.
        void (*change)();
        // In the order veklint prints them. An empty list marks a change that is allowed, such as
        // an Ogg Vorbis song or a background larger than the picture, and guards against a false
        // report.
        std::vector<std::string> reports;
    } cases[] = {
        {"a start map that is not there",
         [] { put("gamedata/game.ini", "[startup]\nstartsong = SONG.XM\nstartmap = NOWHERE.VEK\n"); }, {"gamedata/game.ini:3:12: error: the game cannot start on \"NOWHERE.VEK\": MAPS/NOWHERE.VEK: cannot open map file"}},
        {"a start song that is no song",
         [] {
             put("MUSIC/NOTE.XM", "la la la");
             put("gamedata/game.ini", "[startup]\nstartsong = NOTE.XM\nstartmap = TEST.VEK\n");
         },
         {"gamedata/game.ini:2:13: error: the start song \"NOTE.XM\": MUSIC/NOTE.XM: cannot load the song: not a song of a format the game plays (an XM, MOD, S3M or IT module, or Ogg Vorbis)"}},
        {"an Ogg Vorbis start song",
         [] {
             // A real song is copied in from the demo game, as a made-up file would not pass the
             // loader.
             std::ifstream in(VEK_DEMO_DIR "/MUSIC/SPRING.OGG", std::ios::binary);
             // The inner parentheses are needed: without them the line could be read as declaring
             // a function named ogg. The {} is the empty iterator that marks the end of the
             // stream.
             std::string ogg((std::istreambuf_iterator<char>(in)), {});
             put("MUSIC/SPRING.OGG", ogg);
             put("gamedata/game.ini", "[startup]\nstartsong = SPRING.OGG\nstartmap = TEST.VEK\n");
         },
         {}},
        {"an Ogg Vorbis start song cut short",
         [] {
             // The numbers of the report follow from the cut: 3000 bytes are kept and the page
             // starts at byte 58, so 2942 are left of the 3709 it needs. Another length in
             // substr() changes them, and another demo song may as well.
             std::ifstream in(VEK_DEMO_DIR "/MUSIC/SPRING.OGG", std::ios::binary);
             // cut in the page of the headers, whose size is the encoder's, not the music's
             put("MUSIC/CUT.OGG", std::string((std::istreambuf_iterator<char>(in)), {}).substr(0, 3000));
             put("gamedata/game.ini", "[startup]\nstartsong = CUT.OGG\nstartmap = TEST.VEK\n");
         },
         {"gamedata/game.ini:2:13: error: the start song \"CUT.OGG\": MUSIC/CUT.OGG: cannot load the song: Ogg Vorbis song refused: cut short in an Ogg page at byte 58 (3709 bytes needed, 2942 left)"}},
        {"a misspelt key, so the default start map",
         [] { put("gamedata/game.ini", "[startup]\nstartsong = SONG.XM\nstartmapp = TEST.VEK\n"); }, {"gamedata/game.ini:1:1: error: the game cannot start on \"WORLD1.VEK\": MAPS/WORLD1.VEK: cannot open map file", "gamedata/game.ini:3:1: warning: the game reads no key \"startmapp\" in [startup] of gamedata/game.ini (it reads [startup] startsong, [startup] startmap, [startup] id, [startup] title)"}},
        {"an id that is not one folder name",
         [] { put("gamedata/game.ini", "[startup]\nstartsong = SONG.XM\nstartmap = TEST.VEK\nid = my/game\n"); },
         {"gamedata/game.ini:4:6: error: the game's id \"my/game\" is refused (name holds a slash): saves and the player's settings go by the folder's name"}},
        {"no start section, and no default start map",
         [] { put("gamedata/game.ini", "# nothing here\n"); },
         {"gamedata/game.ini: warning: no [startup] section: the game starts with DESERT.XM on WORLD1.VEK",
          "gamedata/game.ini: error: the start song \"DESERT.XM\": MUSIC/DESERT.XM: cannot load the song: cannot open: No such file or directory",
          "gamedata/game.ini: error: the game cannot start on \"WORLD1.VEK\": MAPS/WORLD1.VEK: cannot open map file"}},
        {"a setting that is no number", [] { put("gfx.ini", "[graphics]\nfullscreen = yes\n"); }, {"gfx.ini:2:14: warning: [graphics] fullscreen \"yes\" is read as the number 0"}},
        {"every key of gfx.ini the game reads, the scale and the text speed too",
         [] { put("gfx.ini", "[graphics]\nscanlines = 2\nfullscreen = 0\nscale = 3\ntextspeed = box\n"); }, {}},
        {"songs are tried with the sound turned off",
         [] {
             // With the music disabled the missing song must still be reported, so the result of a
             // check does not depend on the sound settings of the game at hand.
             put("soundsys.ini", "[music]\ndisable = 1\n");
             put("gamedata/game.ini", "[startup]\nstartsong = MARCH.XM\nstartmap = TEST.VEK\n");
         },
         {"gamedata/game.ini:2:13: error: the start song \"MARCH.XM\": MUSIC/MARCH.XM: cannot load the song: cannot open: No such file or directory"}},
        {"a sound setting out of its range", [] { put("soundsys.ini", "# sound\n[music]\nchannels = 7\n"); },
         {"soundsys.ini:3:12: warning: [music] channels = 7 is out of 1..2; 2 taken"}},
        {"the volumes, one of them out of its range",
         [] { put("soundsys.ini", "[music]\nmusic_volume = 30\neffect_volume = 150\n"); },
         {"soundsys.ini:3:17: warning: [music] effect_volume = 150 is out of 0..100; 100 taken"}},
        {"a tile sheet that is not there", [] { othermap("NOSUCH.PCX", "TESTBG.PCX", 0); }, {"MAPS/OTHER.VEK: error: the game refuses this map: GFX/NOSUCH.PCX: cannot open picture"}},
        {"a background larger than the picture (its top left is shown)", [] { othermap("TESTTILES.PCX", "TESTTILES.PCX", 0); }, {}},
        {"tile 0 not transparent under the upper layer",
         [] {
             // 128 by 512 pixels is eight times the height of the 32-tile sheet used above, so 256
             // tiles: any value a cell can hold has a tile, and the sheet's size gives no report.
             // All of it is green, so tile 0 is not transparent. The upper layer of this map is
             // left at 0 all over, which gives the 16384 cells of the report, 128 times 128.
             BITMAP* sheet = create_bitmap(128, 512);
             clear_to_color(sheet, makecol(0, 128, 0));
             // Inside a lambda a failed assertion ends the lambda, not the test, so the map would
             // then keep its old sheet and the comparison would fail as well.
             ASSERT_EQ(save_pcx((lintdir() + "/GFX/SOLID.PCX").c_str(), sheet, nullptr), 0);
             destroy_bitmap(sheet);
             othermap("SOLID.PCX", "TESTBG.PCX", 0);
         },
         {"MAPS/OTHER.VEK: error: tile 0 of GFX/SOLID.PCX is not all mask colour (magenta), and the upper layer draws it on 16384 cells, hiding the map there"}},
        {"a sprite row the sprite sheet lacks", [] { othermap("TESTTILES.PCX", "TESTBG.PCX", 900); }, {"MAPS/OTHER.VEK: error: entity 1 \"arrive\" has sprite 900, but gfx/sprites.pcx holds rows 0 to 127"}},
        {"an effect the game plays is missing", [] { remove((lintdir() + "/sfx/popup.wav").c_str()); }, {"sfx/popup.wav: warning: the game plays this effect when a text box opens: sfx/popup.wav: cannot load the sound effect: cannot open: No such file or directory"}},
    };
    for (const auto& c : cases) {
        lintgame(fixture("clean.TXT"));
        // After lintgame(), which would otherwise wipe the change or write its own settings over
        // it.
        c.change();
        std::vector<std::string> got = lint();
        EXPECT_EQ(got, c.reports) << c.name << ": got" << lines(got);
    }
}

// Variables belong to the whole game, not to one map's script. The script used here is the one
// that gives the error about "paid" in the table above when no script creates it.
TEST(Veklint, VariablesMayBeCreatedByAnotherMapsScript)
{
    lintgame(fixture("vartested.TXT"));
    // "arrive" is a marker that can be neither talked to nor touched, so this section is reported
    // as never run. Its "int" still counts as creating the variable: the error about "paid" must
    // be gone and this warning is all that is left.
    put("MAPS/OTHER.TXT", "object arrive { int paid 1 }\n=EOF=\n");
    std::vector<std::string> got = lint();
    EXPECT_EQ(got, std::vector<std::string>{"MAPS/OTHER.TXT:1:1: warning: section \"arrive\" is never run: no "
                                            "entity that can be talked to or touched has this name and no jump "
                                            "leads here"})
        << "only the unreachable section:" << lines(got);
}

// The clean game with its door leading to inn/ROOM.VEK, whose script, tile
// sheet, background, a picture and a song all live in subfolders (inn/ in
// MAPS/, GFX/ and MUSIC/); the case changes what it names and then runs a
// shell command in the game folder.
TEST(Veklint, MapsScriptsAndPicturesInSubfoldersAreCheckedWhereTheGameFindsThem)
{
    const struct {
        const char* name;
        const char* target; // what the door's changemap reads
        const char* mover;  // the entity the keeper's script moves
        int sprite;         // of ROOM.VEK's arrival marker
        // Run last, in the game folder, when every file is in place, so that it can remove or move
        // them; "true" does nothing and succeeds, for the cases that need no such step.
        const char* shell;
        std::vector<std::string> reports;
    } cases[] = {
        {"everything in subfolders", "inn/ROOM.VEK arrive", "arrive", 0, "true", {}},
        {"a subfolder map that is not there", "inn/ROOM.VEK arrive", "arrive", 0, "rm MAPS/inn/ROOM.VEK",
         {"MAPS/TEST.TXT:8:13: error: changemap to \"inn/ROOM.VEK\": there is no map file MAPS/inn/ROOM.VEK"}},
        {"a misspelt arrival on a subfolder map", "inn/ROOM.VEK arive", "arrive", 0, "true",
         {"MAPS/TEST.TXT:8:26: error: changemap to inn/ROOM.VEK: that map has no entity \"arive\"; the player is "
          "not placed"}},
        {"a misspelt entity in a subfolder map's script", "inn/ROOM.VEK arrive", "arive", 0, "true",
         {"MAPS/inn/ROOM.TXT:4:8: warning: move \"arive\": no entity of inn/ROOM.VEK and no variable has this "
          "name, so it means entity 0, the player"}},
        {"a map name that leaves the folder", "../X.VEK arrive", "arrive", 0, "true",
         {"MAPS/TEST.TXT:8:13: error: changemap to \"../X.VEK\": the game refuses the name (name has a \".\" or "
          "\"..\" part)"}},
        {"a subfolder map is checked though nothing leads there", "OTHER.VEK arrive", "arrive", 900, "true",
         {"MAPS/inn/ROOM.VEK: error: entity 1 \"arrive\" has sprite 900, but gfx/sprites.pcx holds rows 0 to 127"}},
        {"a picture and a song missing from their subfolders", "inn/ROOM.VEK arrive", "arrive", 0,
         "rm GFX/inn/SIGN.PCX MUSIC/inn/SONG.XM",
         {"MAPS/TEST.TXT:2:11: error: loadpic \"inn/SIGN.PCX\": GFX/inn/SIGN.PCX: cannot open picture",
          "MAPS/inn/ROOM.TXT:2:15: error: changemusic to \"inn/SONG.XM\": MUSIC/inn/SONG.XM: cannot load the song: cannot open: No such file or directory"}},
        {"a subfolder that is a link, and its map's script read", "inn/ROOM.VEK arrive", "arive", 0,
         "mv MAPS/inn rooms && ln -s ../rooms MAPS/inn",
         {"MAPS/inn/ROOM.TXT:4:8: warning: move \"arive\": no entity of inn/ROOM.VEK and no variable has this "
          "name, so it means entity 0, the player"}},
        {"a start map in a linked subfolder, and its script read", "OTHER.VEK arrive", "arive", 0,
         "mv MAPS/inn rooms && ln -s ../rooms MAPS/inn && "
         "printf '[startup]\\nstartsong = SONG.XM\\nstartmap = inn/ROOM.VEK\\n' > gamedata/game.ini",
         {"MAPS/inn/ROOM.TXT:4:8: warning: move \"arive\": no entity of inn/ROOM.VEK and no variable has this "
          "name, so it means entity 0, the player"}},
    };
    for (const auto& c : cases) {
        lintgame(fixture("clean.TXT"));
        // Each system() starts a shell of its own, so the change of folder has to be repeated at
        // the front of both commands.
        std::string d = "cd '" + lintdir() + "' && ";
        // The subfolders are filled with copies of files the clean game already has, under new
        // names, so their content is known to load and a report can only be about where they are
        // looked for.
        std::string cmd = d + "mkdir -p MAPS/inn GFX/inn MUSIC/inn && cp GFX/TESTTILES.PCX GFX/inn/TILES.PCX && "
                              "cp GFX/TESTBG.PCX GFX/inn/BACK.PCX && cp GFX/PIC.PCX GFX/inn/SIGN.PCX && "
                              "cp MUSIC/SONG.XM MUSIC/inn/SONG.XM";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
        put("MAPS/TEST.TXT", "object guard {\n  loadpic inn/SIGN.PCX\n  text { Welcome to the inn. }\n  clearpic\n}\n\n"
                             "object door {\n  changemap " + std::string(c.target) + "\n}\n=EOF=\n");
        // The names keep their subfolder and are relative to MAPS/ for the script and GFX/ for the
        // pictures; the longest, "inn/TILES.PCX", is 13 characters of the 15 that fit. "arrive" is
        // added second because the report on sprite 900 calls it entity 1.
        Mapfile room;
        strcpy(room.scriptname, "inn/ROOM.TXT");
        strcpy(room.tilename, "inn/TILES.PCX");
        strcpy(room.backname, "inn/BACK.PCX");
        room.add("player", 5, 5);
        room.add("arrive", 9, 9, c.sprite, 0);
        room.add("keeper", 7, 7);
        put("MAPS/inn/ROOM.VEK", bytes(room));
        put("MAPS/inn/ROOM.TXT", "object keeper {\n  changemusic inn/SONG.XM\n  text { Rooms are five coins. }\n"
                                 "  move " + std::string(c.mover) + " up stop\n}\n=EOF=\n");
        // In the link cases the folder is moved out of MAPS and a link put in its place. Its
        // target "../rooms" is read from the folder the link lies in, MAPS, and so means "rooms"
        // in the game folder. The reports must still name the files as MAPS/inn/..., the way the
        // game reaches them.
        cmd = d + c.shell;
        ASSERT_EQ(system(cmd.c_str()), 0) << c.name << ": " << cmd;
        std::vector<std::string> got = lint();
        EXPECT_EQ(got, c.reports) << c.name << ": got" << lines(got) << "\nwanted" << lines(c.reports);
    }
}

} // namespace

// A map painted only in part: the player walks from where the map puts them
// (their own cell, or the marker a changemap names) onto a cell with no
// ground tile, and veklint says so once for the map; a frame of blocked
// cells keeps them on the painted part.
TEST(Veklint, WalkingOffThePaintedMapIsWarnedOnce)
{
    // The end of the report that all the cases share; the rows add the map, the cell the walk
    // starts from and the first cell without ground.
    const char* tail = ", which has no ground tile: the background shows there (block the cells around the painted "
                       "map in its collision layer)";
    const struct {
        const char* name;
        int framed;     // TEST.VEK has a blocked frame around its painted 20x15 cells (OTHER.VEK always has)
        const char* go; // the entity of OTHER.VEK the door's changemap names
        int markerx;    // where OTHER.VEK's "arrive" stands
        // One report for a map however many bare cells can be reached. In the open case the
        // painted rows are 0 to 14, so from (5, 5) the bare ground starts at (5, 15), ten cells
        // down, against fifteen to the right at (20, 5). With the marker at column 40 the player
        // arrives on a bare cell, so start and end are the same.
        std::vector<std::string> reports;
    } cases[] = {
        {"painted in part, open", 0, "arrive", 9,
         {std::string("MAPS/TEST.VEK: warning: the player can walk from cell (5, 5), the player's own place on the map, "
                      "to cell (5, 15)") + tail}},
        {"painted in part, framed", 1, "arrive", 9, {}},
        {"arriving outside the frame", 1, "arrive", 40,
         {std::string("MAPS/OTHER.VEK: warning: the player can walk from cell (40, 9), the arrival marker \"arrive\", "
                      "to cell (40, 9)") + tail}},
        {"arriving by number outside the frame", 1, "1", 40,
         {std::string("MAPS/OTHER.VEK: warning: the player can walk from cell (40, 9), the arrival marker \"arrive\", "
                      "to cell (40, 9)") + tail}},
    };
    for (const auto& c : cases) {
        // The place where the player enters OTHER.VEK is taken from this changemap, so the walk on
        // that map starts at its marker as well as at its own player. The marker may be given by
        // its number: "1" is "arrive", the second entity added below.
        lintgame(std::string("object guard {\n  text { Hello. }\n}\nobject door {\n  changemap OTHER.VEK ") + c.go +
                 "\n}\n=EOF=\n");
        for (const char* name : {"TEST", "OTHER"}) {
            // The two names differ in their first letter, which is enough to tell them apart.
            int test = name[0] == 'T';
            std::unique_ptr<Mapfile> m(new Mapfile);
            strcpy(m->scriptname, (std::string(name) + ".TXT").c_str());
            m->add("player", 5, 5);
            if (test) {
                m->add("guard", 6, 5, 6);
                m->add("door", 7, 5, 0, 0, 1);
                m->add("mark", 8, 5, 0, 0);
            } else
                m->add("arrive", c.markerx, 9, 0, 0);
            // Columns 0 to 19 and rows 0 to 14 are painted. The frame is the last painted column,
            // 19, and the last painted row, 14; the other two sides need none, as the map itself
            // ends there. The blocked cells are painted too, so the walk is stopped before it
            // meets a bare cell.
            for (int y = 0; y < 15; y++)
                for (int x = 0; x < 20; x++) {
                    m->ground[y * MAPW + x] = 1;
                    m->collision[y * MAPW + x] = (c.framed || !test) && (x == 19 || y == 14);
                }
            // The 0 keeps bytes() from painting the rest of the map, which would leave nothing to
            // warn about.
            put("MAPS/" + std::string(name) + ".VEK", bytes(*m, 0));
        }
        std::vector<std::string> got = lint();
        EXPECT_EQ(got, c.reports) << c.name << ": got" << lines(got);
    }
}

namespace {

// A guard's section of these words, and the door's.
std::string guardsays(const std::string& words)
{
    return "object guard { " + words + " }\nobject door { changemap OTHER.VEK arrive }\n=EOF=\n";
}

TEST(Veklint, QuestionsValuesAndConditionsAreChecked)
{
    // A long list of right uses, each close to a mistake tested below. "pick" and "the pick" are
    // created by the questions and need no "int"; a name with a space is written between bars; the
    // blocks follow one another and are not nested; "$$5" is a plain dollar sign; and
    // "$Breadcrumbs" is accepted because it starts with the item "Bread".
    lintgame(guardsays("ask pick { You have $Bread loaves and $n. } Yes No stop\n"
                       "insist |the pick| { Sure? } Yes No |Not yet| stop int n _HELD_ Bread\n"
                       "ifless pick n [ int a 1 ] ifmore pick 2 [ ] ifnotequal |the pick| 1 [ ]\n"
                       "ifhas |Old Key| [ ] ifhasnot Bread 2 [ ] ifhas Bread n [ ] text { $$5 $Breadcrumbs }\n"
                       "playsound select.wav stopmusic fademusic 20 face guard left place guard 3 4 face 0 up"));
    std::vector<std::string> clean = lint();
    EXPECT_TRUE(clean.empty()) << "the new words used well:" << lines(clean);

    // 45 times five characters, 225 in all, make a question that fits its box no longer once four
    // answers stand below it. How many lines that takes depends on the font, so the wanted report
    // has "#" there.
    std::string many;
    for (int k = 0; k < 45; k++)
        many += "word ";
    const struct {
        // A std::string and not a plain pointer, because one row is put together from the long
        // text above. Rows that test a variable begin with "int x 1", so that the missing variable
        // is not reported as well.
        std::string words;
        const char* report;
    } cases[] = {
        {"ask pick { Q } Yes No",
         "MAPS/TEST.TXT:1:16: error: this question has no \"stop\": \"}\" would be taken for an answer"},
        {"ask { Which? } Yes No stop", "MAPS/TEST.TXT:1:20: error: ask needs a variable before its \"{\": the "
                                       "\"{\" is taken for the variable's name"},
        {"ask pick { Q } Yes stop", "MAPS/TEST.TXT:1:16: warning: this question has 1 answer: it offers two to four"},
        {"ask pick { Q } A B C D E stop",
         "MAPS/TEST.TXT:1:16: error: this question has 5 answers: only the first 4 are shown and can be chosen"},
        {"ask pick { " + many + "} A B C D stop",
         "MAPS/TEST.TXT:1:16: warning: this question needs # lines with its answers and runs out of the bottom of "
         "its box, which holds #"},
        {"text { $gold }", "MAPS/TEST.TXT:1:23: error: \"$gold\" shows as written: no start of \"gold\" is a variable "
                           "a script creates or an item (write \"$$\" for a \"$\")"},
        {"ifless gold 3 [ ]",
         "MAPS/TEST.TXT:1:23: error: variable \"gold\" is tested here, but no script creates it with \"int\""},
        {"int x 1 ifless x [ ]",
         "MAPS/TEST.TXT:1:33: error: ifless needs a number before its \"[\": the \"[\" is taken for the number 0"},
        {"int x 1 ifmore x price [ ]", "MAPS/TEST.TXT:1:33: warning: ifmore \"price\": no number and no variable a "
                                       "script creates, so it is 0 or the number of an entity so named"},
        {"ifhas Gold [ ]", "MAPS/TEST.TXT:1:22: error: ifhas \"Gold\": no such item in gamedata/items.dat"},
        {"int n _HELD_ Gold", "MAPS/TEST.TXT:1:29: error: _HELD_ \"Gold\": no such item in gamedata/items.dat"},
        {"int x 1 if x [ ifless x 2 [ ] ]",
         "MAPS/TEST.TXT:1:31: warning: \"ifless\" inside a block: blocks do not nest, and the first \"]\" ends both"},
        {"Ask pick", "MAPS/TEST.TXT:1:16: error: \"Ask\" is no command: commands are written in lower case (ask)"},
        {"playsound nosuch.wav", "MAPS/TEST.TXT:1:26: error: playsound \"nosuch.wav\": sfx/nosuch.wav: cannot load "
                                 "the sound effect: cannot open: No such file or directory"},
        {"playsound ../x.wav", "MAPS/TEST.TXT:1:26: error: playsound \"../x.wav\": the game refuses the name (name "
                               "has a \".\" or \"..\" part)"},
        {"fademusic 0", "MAPS/TEST.TXT:1:26: warning: a fade of 0 ticks is none: the music stops at once"},
        {"face guard west",
         "MAPS/TEST.TXT:1:27: warning: \"west\" is no direction (left, right, up, down): this turn does nothing"},
        {"face gaurd left", "MAPS/TEST.TXT:1:21: warning: face \"gaurd\": no entity of TEST.VEK and no variable has "
                            "this name, so it means entity 0, the player"},
        {"place guard 200 3",
         "MAPS/TEST.TXT:1:28: error: place on 200: the map's cells are 0 to 127; the entity is not placed"},
    };
    for (const auto& c : cases) {
        // A fresh game for each row, with these words as the guard's whole section.
        lintgame(guardsays(c.words));
        int errors;
        std::vector<std::string> got = lint(&errors);
        // As in the table of fixtures, one report and no more, with "#" standing for a number.
        EXPECT_TRUE(got.size() == 1 && matches(got[0], c.report))
            << c.words << ": got" << lines(got) << "\nwanted" << lines({c.report});
        // An error must set the exit status and a warning must not, here for the questions,
        // conditions and sounds too.
        EXPECT_EQ(errors, strstr(c.report, ": error: ") != nullptr) << c.words;
    }
}

} // namespace
