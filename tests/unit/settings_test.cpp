// The settings files as the game reads them at start-up: the player's own
// copies in the XDG settings folder over the game folder's, key by key; the
// game's identity that names the player's folders; and the bytes the
// library's reader is handed, which it never reads past; the title game.ini
// gives the window.
#include "testgame.h"
#include "shell/Config.h"
#include "shell/Device.h"
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The player's settings folder of the test game for the length of a test.
class Playerfolder {
public:
    std::string before, home;
    int had;
    Playerfolder()
    {
        const char* b = getenv("XDG_CONFIG_HOME");
        had = b != nullptr;
        before = b ? b : "";
        home = testdir() + "/player-config";
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        system(("rm -rf '" + home + "' && mkdir -p '" + settingsfolder() + "'").c_str());
    }
    ~Playerfolder()
    {
        system(("rm -rf '" + home + "'").c_str());
        if (had)
            setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

TEST(Settings, ThePlayersOwnCopyComesOverTheGameFoldersKeyByKey)
{
    Playerfolder folder;
    EXPECT_EQ(settingsfolder(), folder.home + "/vek/demo") << "the demo's id names its settings folder";
    std::string mine = settingsfolder() + "/gfx.ini";
    const char* G = "[graphics]\n";
    const struct {
        const char* name;
        std::string game, player; // "-": no file
        int scale, scanlines;
        std::string says; // in the one line on standard error ("" for none); @ the player's file
        int refused;
    } cases[] = {
        {"the game's alone", std::string(G) + "scale = 3\n", "-", 3, 0, "", 0},
        {"the player's alone", "-", std::string(G) + "scale = 4\n", 4, 0, "", 0},
        {"the player's key wins", std::string(G) + "scale = 3\n", std::string(G) + "scale = 4\n", 4, 0, "", 0},
        {"the game's other keys stay", std::string(G) + "scale = 3\nscanlines = 2\n", std::string(G) + "scale = 4\n",
         4, 2, "", 0},
        {"names in any case", std::string(G) + "scale = 3\n", "[GRAPHICS]\nSCALE = 5\n", 5, 0, "", 0},
        {"the player's number out of range names the player's file", std::string(G) + "scale = 3\n",
         std::string(G) + "scale = 99\n", 16, 0, "@: [graphics] scale = 99 is out of 0..16; 16 taken", 0},
        {"the game's number out of range names the game's file", std::string(G) + "scale = 99\n",
         std::string(G) + "scanlines = 2\n", 16, 2, "gfx.ini: [graphics] scale = 99 is out of 0..16; 16 taken", 0},
        {"the player's file is checked as the game's is", std::string(G) + "scale = 3\n",
         std::string(G) + "x = \xfd\x80\x80\x80\x80\x80\n", 2, 0,
         "@: settings file refused at byte 15: broken UTF-8 that the settings reader cannot pass", 1},
    };
    for (const auto& c : cases) {
        remove("gfx.ini");
        remove(mine.c_str());
        if (c.game != "-")
            writefile("gfx.ini", c.game);
        if (c.player != "-") {
            FILE* f = fopen(mine.c_str(), "wb");
            fwrite(c.player.data(), 1, c.player.size(), f);
            fclose(f);
        }
        testing::internal::CaptureStderr();
        int refused = usesettings("gfx.ini");
        int scale = configint("graphics", "scale", 2, 0, 16);
        int scanlines = configint("graphics", "scanlines", 0, 0, 2);
        std::string err = testing::internal::GetCapturedStderr();
        std::string says = c.says;
        if (!says.empty() && says[0] == '@')
            says = mine + says.substr(1);
        EXPECT_EQ(refused, c.refused) << c.name;
        EXPECT_EQ(scale, c.scale) << c.name;
        EXPECT_EQ(scanlines, c.scanlines) << c.name;
        if (says.empty())
            EXPECT_EQ(err, "") << c.name;
        else
            EXPECT_NE(err.find(says), std::string::npos) << c.name << ": said " << err << ", not " << says;
    }
    remove(mine.c_str());
    writefile("gfx.ini", "[graphics]\nscanlines = 0\nfullscreen = 0\n");
    useconfig("gfx.ini");
}

// A misspelt key in the player's copy is reported naming that file.
TEST(Settings, AMisspeltKeyIsReportedInTheFileThatHoldsIt)
{
    Playerfolder folder;
    std::string mine = settingsfolder() + "/controls.ini";
    FILE* f = fopen(mine.c_str(), "wb");
    fputs("[keys]\ntlak = SPACE\n", f);
    fclose(f);
    static const char* const keys[] = {"up", "talk"};
    const Configsection sections[] = {{"keys", keys, 2}};
    remove("controls.ini");
    usesettings("controls.ini");
    testing::internal::CaptureStderr();
    configkeys(sections, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vek: " + mine + ": [keys] has no key \"tlak\"; its keys are up, talk\n");
    remove(mine.c_str());
}

// The identity comes from game.ini when it is one good folder name, else
// from the folder's own name, so that a game moved keeps its saves and two
// games of the same folder name keep theirs apart.
TEST(Settings, TheGamesIdIsItsOwnWhereverItIsInstalled)
{
    static const std::string longid = "[startup]\nid = " + std::string(64, 'x') + "\n";
    const struct {
        const char* folder;
        const char* gameini; // nullptr: none
        const char* id;
        const char* says;
    } cases[] = {
        {"quest", "[startup]\nid = quest-1a2b\n", "quest-1a2b", ""},
        {"other/quest", "[startup]\nid = quest-9f9f\n", "quest-9f9f", ""},
        {"noid/quest", "[startup]\nstartmap = A.VEK\n", "quest", ""},
        {"nofile/quest", nullptr, "quest", ""},
        {"empty/quest", "[startup]\nid =\n", "quest", ""},
        {"up/quest", "[startup]\nid = ../saves\n", "quest", "id \"../saves\" refused: name has a \".\" or \"..\" part"},
        {"slash/quest", "[startup]\nid = a/b\n", "quest", "id \"a/b\" refused: name holds a slash"},
        {"long/quest", longid.c_str(), "quest", "name too long"},
    };
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    std::string root = testdir() + "/ids";
    for (const auto& c : cases) {
        std::string dir = root + "/" + c.folder;
        ASSERT_EQ(system(("mkdir -p '" + dir + "/gamedata'").c_str()), 0);
        if (c.gameini) {
            FILE* f = fopen((dir + "/gamedata/game.ini").c_str(), "wb");
            fputs(c.gameini, f);
            fclose(f);
        }
        ASSERT_EQ(chdir(dir.c_str()), 0);
        testing::internal::CaptureStderr();
        std::string id = gameid();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(id, c.id) << c.folder;
        if (*c.says)
            EXPECT_NE(err.find(c.says), std::string::npos) << c.folder << ": said " << err;
        else
            EXPECT_EQ(err, "") << c.folder;
        EXPECT_EQ(gameid(), id) << c.folder << ": asked again";
        ASSERT_EQ(chdir(here), 0);
    }
    system(("rm -rf '" + root + "'").c_str());
}

// Files that end inside a character the reader decodes (a byte 0x80 or
// above whose continuation bytes run to the end), handed to the library in
// memory that ends where the text does, with no readable byte after it:
// a read past the end stops the test.
TEST(Settings, TheReaderNeverReadsPastTheEndOfTheFile)
{
    const struct {
        const char* name;
        std::string file, value;
    } cases[] = {
        {"a lead byte last", "[a]\nk = x\xc3", "x^"},
        {"a lead byte and one continuation of three", "[a]\nk = x\xf0\x9f", "x^"},
        {"0xff and three continuations", "[a]\nk = x\xff\x80\x80\x80", "x^"},
        {"a whole character last", "[a]\nk = x\xc3\xa9", "x\xc3\xa9"},
        {"a byte-order mark and no line end", "\xef\xbb\xbf[a]\nk = y", "y"},
    };
    long page = sysconf(_SC_PAGESIZE);
    for (const auto& c : cases) {
        std::vector<unsigned char> text = configtext(std::vector<unsigned char>(c.file.begin(), c.file.end()));
        ASSERT_LE((long)text.size(), page) << c.name;
        char* two = (char*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(two, MAP_FAILED);
        ASSERT_EQ(mprotect(two + page, page, PROT_NONE), 0);
        char* at = two + page - text.size();
        memcpy(at, text.data(), text.size());
        set_config_data(at, text.size());
        EXPECT_EQ(std::string(get_config_string("a", "k", "-")), c.value) << c.name;
        set_config_data("", 0);
        munmap(two, 2 * page);
    }
}

} // namespace

// The title of game.ini is held cut to fit, and the desktop's own name of
// the window (UTF-8) has each Latin-1 letter as its two bytes.
TEST(Settings, TheGamesTitleIsCutToFitAndGivenToTheDesktopInUtf8)
{
    struct Case {
        std::string title, held, utf8;
    } cases[] = {
        {"The walk", "The walk", "The walk"},
        {"Caf\xe9 \xdc", "Caf\xe9 \xdc", "Caf\xc3\xa9 \xc3\x9c"},
        {std::string(200, 'a'), std::string(TITLEMAX, 'a'), std::string(TITLEMAX, 'a')},
    };
    char before[sizeof device.title];
    memcpy(before, device.title, sizeof before);
    for (const Case& c : cases) {
        device.settitle(c.title.c_str());
        EXPECT_EQ(device.title, c.held) << c.title;
        EXPECT_EQ(device.utf8title(), c.utf8) << c.title;
    }
    memcpy(device.title, before, sizeof before);
}
