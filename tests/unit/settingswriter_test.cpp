// The player's settings files as the options screen writes them: one key
// set in its section with every other line kept, the file replaced whole in
// the player's settings folder, and a folder that cannot be written
// reported once while the game goes on.
#include "testgame.h"
#include "shell/Config.h"
#include "shell/Settings.h"
#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Tests how one setting gets into an ini file, first as text in memory through setkey, then on
// disk through savesetting. The disk tests point XDG_CONFIG_HOME at a scratch folder under
// testdir() with a Confighome guard, call savesetting, and compare the bytes, the folder lists and
// the standard error that result. The guard has to stand before settingsfolder() or savesetting is
// called, since both depend on the variable. Scratch folders are removed before and after use, so
// that what an aborted run left behind cannot change a result.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// XDG_CONFIG_HOME for the length of a test.
class Confighome {
public:
    std::string before;
    int had;
    // The old value is copied into before ahead of setenv, because the pointer getenv gives need
    // not survive a change of the variable. had tells an unset variable from one set to nothing:
    // both leave before empty.
    explicit Confighome(const std::string& home)
    {
        const char* b = getenv("XDG_CONFIG_HOME");
        had = b != nullptr;
        before = b ? b : "";
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    }
    ~Confighome()
    {
        if (had)
            setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

TEST(Settingswriter, AKeyIsSetInItsSectionAndEveryOtherLineKept)
{
    // Each row gives the whole text before and after, so a line lost, moved or given another line
    // end fails as surely as a wrong value. For "[keys]\nup = UP" the last line is first given its
    // missing end, then "down = S" follows on a line of its own.
    const struct {
        const char* name;
        std::string text, section, key, value, want;
    } cases[] = {
        {"no file", "", "graphics", "scale", "3", "[graphics]\nscale = 3\n"},
        {"the key replaced, the rest kept", "# mine\n[graphics]\nscale = 2\nscanlines = 1\n", "graphics", "scale",
         "3", "# mine\n[graphics]\nscale = 3\nscanlines = 1\n"},
        {"a new key after the section's last, before the blank line", "[graphics]\nfullscreen = 0\n\n[mine]\nx = 1\n",
         "graphics", "scale", "3", "[graphics]\nfullscreen = 0\nscale = 3\n\n[mine]\nx = 1\n"},
        {"the same key of another section is not it", "[mine]\nscale = 9\n", "graphics", "scale", "3",
         "[mine]\nscale = 9\n\n[graphics]\nscale = 3\n"},
        {"names in any case, as the library finds them", "[GRAPHICS]\nSCALE=2\n", "graphics", "scale", "4",
         "[GRAPHICS]\nscale = 4\n"},
        {"a commented key is no key", "[graphics]\n# scale = 2\n", "graphics", "scale", "4",
         "[graphics]\n# scale = 2\nscale = 4\n"},
        {"CRLF line ends stay", "[keys]\r\nup = UP\r\ndown = DOWN\r\n", "keys", "up", "W",
         "[keys]\r\nup = W\r\ndown = DOWN\r\n"},
        {"new lines end in CRLF as the file's do", "[keys]\r\nup = UP\r\n", "keys", "down", "S",
         "[keys]\r\nup = UP\r\ndown = S\r\n"},
        {"a new section too", "[keys]\r\nup = UP\r\n", "walking", "run", "toggle",
         "[keys]\r\nup = UP\r\n\r\n[walking]\r\nrun = toggle\r\n"},
        {"no line end after the last line", "[keys]\nup = UP", "keys", "down", "S", "[keys]\nup = UP\ndown = S\n"},
        {"an empty section", "[keys]\n[gamepad]\ntalk = 1\n", "keys", "up", "W", "[keys]\nup = W\n[gamepad]\ntalk = 1\n"},
        {"the first of two lines of the key", "[music]\nmusic_volume = 5\nmusic_volume = 7\n", "music",
         "music_volume", "50", "[music]\nmusic_volume = 50\nmusic_volume = 7\n"},
    };
    for (const auto& c : cases) {
        std::string got = setkey(c.text, c.section.c_str(), c.key.c_str(), c.value);
        EXPECT_EQ(got, c.want) << c.name;
        // What the library then reads from it.
        std::vector<unsigned char> text = configtext(std::vector<unsigned char>(got.begin(), got.end()));
        // The text goes into Allegro's current configuration, which is global; the loop empties it
        // again after the look-up so that one row's keys cannot answer for the next. The default
        // "-" is no row's value, so a key that is not found fails. With two music_volume lines the
        // library must find the first, 50.
        set_config_data(reinterpret_cast<const char*>(text.data()), text.size());
        EXPECT_EQ(std::string(get_config_string(c.section.c_str(), c.key.c_str(), "-")), c.value) << c.name;
        set_config_data("", 0);
    }
}

TEST(Settingswriter, ThePlayersFileIsWrittenInTheSettingsFolderOnly)
{
    std::string home = testdir() + "/writer-config";
    system(("rm -rf '" + home + "'").c_str());
    std::vector<std::string> game = filesin(".");
    // Lists are compared in order, so the new folder is expected as the last name. The list itself
    // is taken before the first write.
    game.push_back("writer-config"); // the player's settings folder of this test, and nothing else
    Confighome config(home);
    std::string path = settingsfolder() + "/controls.ini";
    testing::internal::CaptureStderr();
    EXPECT_EQ(savesetting("controls.ini", "keys", "up", "W"), 0) << "the folder is made";
    EXPECT_EQ(savesetting("controls.ini", "walking", "run", "toggle"), 0);
    // The second value of the same key must replace W and leave the walking section written in
    // between, which shows that each call starts from the file on disk.
    EXPECT_EQ(savesetting("controls.ini", "keys", "up", "I"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(slurp(path), "[keys]\nup = I\n\n[walking]\nrun = toggle\n");
    EXPECT_EQ(filesin("."), game) << "nothing new in the game folder";
    // filesin is given a path relative to the test's folder, so testdir() and the slash after it
    // are cut off.
    EXPECT_EQ(filesin(settingsfolder().substr(testdir().size() + 1)), std::vector<std::string>{"controls.ini"})
        << "no temporary file left";
    system(("rm -rf '" + home + "'").c_str());
}

// Nothing is refused silently: each reason is given once, in one line
// naming the file, and the caller hears of every failure.
TEST(Settingswriter, AFolderThatCannotBeWrittenGivesOneLine)
{
    std::string home = testdir() + "/writer-refused";
    system(("rm -rf '" + home + "'").c_str());
    // The 70000 bytes are '#', in effect one long comment, so only the length is there to object
    // to.
    const struct {
        const char* name;
        std::string home; // XDG_CONFIG_HOME
        std::string make; // a shell command run in the test's folder first
        std::string says;
        int superuser; // also for the superuser, whom no file mode stops
    } cases[] = {
        {"a folder that cannot be made", "/proc/vek-no-such-folder", "", "the setting is not kept: cannot make the folder", 1},
        {"a read-only folder", home, "mkdir -p '" + home + "/vek/demo' && chmod 555 '" + home + "/vek/demo'",
         "the setting is not kept: cannot create the temporary file", 0},
        {"the player's file too long to be a settings file", home,
         "mkdir -p '" + home + "/vek/demo' && head -c 70000 /dev/zero | tr '\\0' '#' > '" + home + "/vek/demo/gfx.ini'",
         "the file there is longer than a settings file may be", 1},
        {"the player's file a folder", home, "mkdir -p '" + home + "/vek/demo/gfx.ini'", "cannot read the file there", 1},
    };
    for (const auto& c : cases) {
        if (!c.superuser && geteuid() == 0)
            continue;
        Confighome config(c.home);
        if (!c.make.empty()) {
            ASSERT_EQ(system(c.make.c_str()), 0) << c.name;
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(savesetting("gfx.ini", "graphics", "scale", "3"), 1) << c.name;
        // Another key of the same file is refused for the same reason: it must return 1 again, yet
        // the count below still allows one line for both calls.
        EXPECT_EQ(savesetting("gfx.ini", "graphics", "scanlines", "2"), 1) << c.name << ": again";
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": said " << err;
        EXPECT_NE(err.find("gfx.ini"), std::string::npos) << c.name << ": said " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": said " << err;
        // Write permission comes back first, since nothing can be deleted from a folder of mode
        // 555. Where the folder was not made, chmod's complaint is dropped.
        system(("chmod -R u+w '" + home + "' 2>/dev/null; rm -rf '" + home + "'").c_str());
        // This guard lies inside config and is destroyed before it, so the variable goes back
        // first to the row's home and then to the value from before the test.
        Confighome fine(testdir() + "/writer-fine");
        EXPECT_EQ(savesetting("gfx.ini", "graphics", "scale", "3"), 0) << c.name << ": then a good write";
        system(("rm -rf '" + testdir() + "/writer-fine'").c_str());
    }
}

} // namespace
