// The one rule for file names from content, and names made safe to print,
// against the rule itself and against every loader that asks it.
#include "scriptgame_test.h"
#include "script/Vekscrpt.h"
#include "shell/Names.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Runs f and returns everything it wrote to stderr. The test library allows one stderr capture at
// a time, so f must not start a capture of its own.
static std::string stderrof(const std::function<void()>& f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST(Names, Rule)
{
    // The limit is inclusive: the 26 letters plus 12345 make 31 characters and pass, one more
    // digit makes 32 and fails. Dots matter only when a whole part between slashes is "." or "..",
    // so a..b.XM and .hidden pass.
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
        // A null result means the name is accepted; otherwise it is the reason, printed when a
        // case fails.
        const char* why = namefault(c.name, c.maxlen);
        EXPECT_EQ(why == nullptr, c.good) << "\"" << c.name << "\": " << (why ? why : "accepted");
    }
}

TEST(Names, Shown)
{
    EXPECT_STREQ(shown("TOWN.XM").text, "TOWN.XM");
    EXPECT_STREQ(shown("a\x1b[2Jb").text, "a\\x1b[2Jb");
    // Bytes above 126 are escaped one by one; the t between them ends the first hex escape in the
    // literal and comes through unchanged.
    EXPECT_STREQ(shown("\xe9t\xe9").text, "\\xe9t\\xe9");
    // Far more bytes than the fixed text array can show once escaped: the result must still leave
    // room for its terminator and end in "..." to mark the cut.
    std::string longname(400, '\x01');
    std::string got = shown(longname.c_str()).text;
    EXPECT_LT(got.size(), sizeof(Shown::text));
    EXPECT_EQ(got.substr(got.size() - 3), "...");
}

// Every loader that takes a file name from content asks the one rule: each
// name below is refused by all of them or by none, with one line that shows
// it escaped; a name that passes may still name no file ("cannot open").
TEST(Names, EveryLoaderFollowsTheOneRule)
{
    // Builds a loader for one 16-byte name field of a map, picked by member pointer. Each call
    // writes a fresh map with the name in that field and captures only what loading it says.
    // snprintf would cut a name over 15 characters, so the names tried below must stay shorter.
    auto mapfield = [](char (Mapfile::*field)[16]) {
        return [=](const char* name) {
            Mapfile m;
            m.add("player", 5, 5);
            snprintf(m.*field, 16, "%s", name);
            m.write("NAMES.VEK");
            return stderrof([] { map.load("NAMES.VEK"); });
        };
    };
    // Builds a loader that puts the name into a one-line script. The section has to run for a tick
    // inside the capture, since that is when the command acts on the name.
    auto word = [](const char* command) {
        return [=](const char* name) {
            return stderrof([&] {
                startsection(std::string(command) + " " + name + " 0");
                runticks(1);
            });
        };
    };
    // A whole save of a plain map, and the place of its song and map part.
    Mapfile plain;
    plain.add("player", 5, 5);
    plain.write("PLAIN.VEK");
    freshmap("PLAIN.VEK");
    // Clears any song left by an earlier test, so the save used as a base carries no song name.
    soundsys.stopSong();
    soundsys.songname[0] = 0;
    ASSERT_EQ(gamevars.savegame("saves/names.sav"), 0);
    std::vector<unsigned char> good;
    ASSERT_EQ(readwhole("saves/names.sav", good), 0);
    fs::remove("saves/names.sav");
    Savecheck whole;
    // The untouched save must pass, or a refusal of an altered copy would prove nothing about the
    // name. This call also fills in whole.mappart, which savefield needs to find its fields.
    ASSERT_EQ(checksave(good, 0, whole), 0) << whole.why;
    // Builds a loader that patches a name into a copy of the good save and asks checksave about
    // it. The save is held by reference, so these loaders must not outlive this test.
    auto savefield = [&](int at, int size) {
        return [=, &good](const char* name) {
            std::vector<unsigned char> f = good;
            // A negative offset picks the song name, which starts SONGNAME + 4 bytes before the
            // map part; others count from the map part's start, so 32 is the tile sheet.
            size_t field = at < 0 ? whole.mappart - SONGNAME - 4 : whole.mappart + at;
            // Zeroing the whole field first removes the old name and supplies the terminator that
            // memcpy leaves out.
            memset(&f[field], 0, size);
            memcpy(&f[field], name, strlen(name));
            Savecheck c;
            // The newline makes a reason look like a line on stderr, so the one-line check below
            // fits these loaders too.
            return std::string(checksave(f, 0, c) ? c.why : "") + "\n";
        };
    };
    const struct {
        const char* loader;
        std::function<std::string(const char*)> load;
    } loaders[] = {
        {"map file", [](const char* name) { return stderrof([&] { map.load(name); }); }},
        {"map's script file", mapfield(&Mapfile::scriptname)},
        {"map's tile sheet", mapfield(&Mapfile::tilename)},
        {"map's background", mapfield(&Mapfile::backname)},
        {"changemap", word("changemap")},
        {"loadpic", word("loadpic")},
        {"changemusic", word("changemusic")},
        {"script file", [](const char* name) { return stderrof([&] { scripting.getfile(name); }); }},
        {"sound effect", [](const char* name) { return stderrof([&] { soundsys.playSound(name, 0); }); }},
        {"song", [](const char* name) { return stderrof([&] { soundsys.startSong(name, 0); }); }},
        {"saved song", savefield(-1, SONGNAME)},
        {"saved script file", savefield(16, 16)},
        {"saved tile sheet", savefield(32, 16)},
        {"saved background", savefield(48, 16)},
    };
    const struct {
        const char* name;
        bool good;
    } names[] = {
        {"NONE.PCX", true},     {"sub/NONE.PCX", true},  {"a/b/NONE.XM", true},    {".hidden", true},
        {"C:NONE.PCX", true},   {"a..b", true},          {"/etc/passwd", false},   {"../NONE.PCX", false},
        {"sub/../x", false},    {"./NONE.PCX", false},   {"sub//x", false},        {"sub/", false},
        {"a\\b.PCX", false},    {"esc\x1b[2J", false},   {"tab\tx", false},        {"del\x7f", false},
    };
    for (const auto& n : names)
        for (const auto& l : loaders) {
            std::string err = l.load(n.name);
            std::string what = std::string(l.loader) + " \"" + shown(n.name).text + "\": ";
            // Only the word "refused" counts as a refusal; a complaint about a missing file leaves
            // the name taken.
            bool refused = err.find("refused") != std::string::npos;
            EXPECT_EQ(refused, !n.good) << what << (refused ? "refused: " : "taken: ") << err;
            // Checked for accepted names as well: escape, tab and delete are the control
            // characters the table uses.
            EXPECT_EQ(err.find_first_of("\x1b\t\x7f"), std::string::npos) << what << "raw control characters: " << err;
            if (refused) {
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << "one line expected: " << err;
                EXPECT_NE(err.find(std::string("\"") + shown(n.name).text + "\""), std::string::npos) << what << err;
            }
            // Drops the section and song this loader may have started, so they cannot add output
            // to the next case.
            resetscript();
            soundsys.stopSong();
        }
    freshmap("PLAIN.VEK");
}

// A byte above 126 passes the rule (names may be UTF-8), but a lone 0x9b
// is the one-byte escape code of some terminals: every message that names
// such a file, or the file a refused name came from, shows it escaped.
TEST(Names, NamesWithBytesAbove126ArePrintedEscaped)
{
    const char* odd = "c1\x9b[2J\xc3\xa9";
    // Escaping works by byte, so even the valid UTF-8 pair c3 a9 is expected as two escapes.
    const std::string shownodd = "c1\\x9b[2J\\xc3\\xa9";
    Mapfile plain;
    plain.add("player", 5, 5);
    plain.write("PLAIN.VEK");
    freshmap("PLAIN.VEK");
    Mapfile outside = plain;
    snprintf(outside.tilename, 16, "../x.pcx");
    // This map really exists, so its load gets past opening and fails on the tile sheet; the names
    // with an added X have no file and fail at opening.
    outside.write((std::string(odd) + ".VEK").c_str());
    const struct {
        const char* loader;
        std::function<void()> load;
        std::string said;
    } cases[] = {
        {"map file", [&] { map.load((std::string(odd) + "X.VEK").c_str()); },
         "vek: MAPS/" + shownodd + "X.VEK: cannot open map file\n"},
        {"changemap", [&] { startsection("changemap " + std::string(odd) + "X.VEK arrive"); runticks(1); },
         "vek: MAPS/" + shownodd + "X.VEK: cannot open map file\n"},
        {"script file", [&] { scripting.getfile(odd); }, "vek: MAPS/" + shownodd + ": cannot open the script file\n"},
        {"the map that names a refused tile sheet", [&] { map.load((std::string(odd) + ".VEK").c_str()); },
         "vek: MAPS/" + shownodd + ".VEK: tile sheet \"../x.pcx\" refused: name has a \".\" or \"..\" part\n"},
    };
    // The whole output is compared, so an extra line or a single raw byte fails the case.
    for (const auto& c : cases) {
        std::string err = stderrof(c.load);
        EXPECT_EQ(err, c.said) << c.loader;
        resetscript();
    }
    fs::remove(std::string("MAPS/") + odd + ".VEK");
    freshmap("PLAIN.VEK");
}
