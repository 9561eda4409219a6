// Reading the files content names: each kind read once, whole and bounded,
// and then checked and loaded from the same bytes. A file that never ends
// (a link to /dev/zero) is refused at its kind's bound, one that cannot be
// read is refused as unread, and the library loads what was checked even
// when the file changes after the check (a named pipe that gives other bytes
// to a second open).
#include "testgame.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "sound/Soundsys.h"
#include <allegro.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A named pipe at path that gives contents[0] to the first open for reading,
// contents[1] to a second, and so on; served counts the opens it answered.
// Each open after the first is waited for a second at most.
class Pipefile {
public:
    std::string path;
    std::atomic<int> served{0};
    std::thread writer;

    Pipefile(const std::string& p, std::vector<std::string> contents) : path(p)
    {
        unlink(path.c_str());
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        writer = std::thread([this, contents] {
            for (size_t i = 0; i < contents.size(); i++) {
                // A reader that still has the pipe open would take the next
                // bytes as its own: it has long closed it after this pause,
                // while a second open made meanwhile waits for the writer.
                if (i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(i ? 1 : 10);
                int fd = -1;
                while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (fd < 0)
                    return;
                fcntl(fd, F_SETFL, 0);
                for (size_t done = 0; done < contents[i].size();) {
                    ssize_t n = write(fd, contents[i].data() + done, contents[i].size() - done);
                    if (n <= 0)
                        break;
                    done += n;
                }
                close(fd);
                served++;
            }
        });
    }
    // The opens answered, once the last has been waited for.
    int finish()
    {
        if (writer.joinable())
            writer.join();
        return served;
    }
    ~Pipefile()
    {
        finish();
        unlink(path.c_str());
    }
};

// Under qemu-user (the arm64 tests) a read of the pipe never sees the
// writer thread's open: these two run on the build machine only.
#define SKIP_UNDER_EMULATOR()                                                                                  \
    if (*VEK_RUN)                                                                                              \
    GTEST_SKIP() << "the pipe's writer thread is not seen under the emulator"

TEST(Files, TheFontIsReadOnceAndLoadedFromTheBytesChecked)
{
    SKIP_UNDER_EMULATOR();
    std::string font = readall("gfx/myfont.dat");
    FONT* demo = loadfont("gfx/myfont.dat", "myfont");
    ASSERT_TRUE(demo);
    const char* text = "The silent spring 0123";
    int width = text_length(demo, text), height = text_height(demo);
    destroy_font(demo);
    // Given a second time: a datafile with no font in it.
    std::string other = font;
    other.replace(30, 4, "BMP ");
    FONT* f;
    int served;
    {
        Pipefile pipe("gfx/pipe.dat", {font, other});
        f = loadfont("gfx/pipe.dat", "myfont");
        served = pipe.finish();
    }
    EXPECT_EQ(served, 1) << "the font file was opened again after its check";
    ASSERT_TRUE(f) << "the font that passed its check did not load";
    EXPECT_EQ(text_length(f, text), width);
    EXPECT_EQ(text_height(f), height);
    destroy_font(f);
}

TEST(Files, AnEffectIsReadOnceAndLoadedFromTheBytesChecked)
{
    SKIP_UNDER_EMULATOR();
    Soundsys s{};
    ASSERT_EQ(s.init(), 0) << "sound is on in the test game (the silent driver)";
    std::string wav = readall("sfx/select.wav");
    ASSERT_GT(wav.size(), 44u);
    // Given a second time: the same effect whose data chunk claims 2 GB.
    std::string huge = wav;
    huge.replace(40, 4, "\xff\xff\xff\x7f");
    int served;
    {
        Pipefile pipe("sfx/pipe.wav", {wav, huge});
        s.playSound("sfx/pipe.wav", 0);
        served = pipe.finish();
    }
    EXPECT_EQ(served, 1) << "the effect was opened again after its check";
    ASSERT_TRUE(s.sample) << "the effect that passed its check did not load";
    SAMPLE* direct = load_wav("sfx/select.wav");
    ASSERT_TRUE(direct);
    EXPECT_EQ(s.sample->len, direct->len);
    EXPECT_EQ(s.sample->freq, direct->freq);
    EXPECT_EQ(s.sample->bits, direct->bits);
    EXPECT_EQ(memcmp(s.sample->data, direct->data, direct->len * (direct->bits / 8) * (direct->stereo ? 2 : 1)), 0);
    destroy_sample(direct);
    s.stopSound();
}

// Files with no end and files that cannot be read, as content may name
// them: each is refused in one line that says why, and nothing else changes.
TEST(Files, AFileWithNoEndOrThatCannotBeReadIsRefused)
{
    Soundsys s{};
    ASSERT_EQ(s.init(), 0);
    mkdir("MAPS/FOLDER.VEK", 0755);
    symlink("/dev/zero", "MAPS/ZERO.VEK");
    symlink("/dev/zero", "MUSIC/ZERO.XM");
    symlink("/dev/zero", "sfx/zero.wav");
    Mapfile plain;
    plain.add("player", 5, 5);
    plain.write("KEEP.VEK");
    std::vector<unsigned char> longer = plain.bytes();
    longer.resize(MAPFILEMAX + 1);
    writefile("MAPS/LONG.VEK", std::string(longer.begin(), longer.end()));
    const struct {
        const char* what;
        int kind; // 0 a map, 1 a song, 2 an effect
        const char* name;
        const char* says;
    } cases[] = {
        {"a map that is a folder", 0, "FOLDER.VEK", "MAPS/FOLDER.VEK: cannot read map file: Is a directory"},
        {"a map with no end", 0, "ZERO.VEK", "MAPS/ZERO.VEK: map file is longer than 13156420 bytes, the most a map of 524288 entities takes"},
        {"a map longer than the most entities take", 0, "LONG.VEK", "MAPS/LONG.VEK: map file is longer than"},
        {"a song with no end", 1, "ZERO.XM", "MUSIC/ZERO.XM: cannot load the song: larger than 64 MB"},
        {"an effect with no end", 2, "sfx/zero.wav", "sfx/zero.wav: cannot load the sound effect: larger than 64 MB"},
    };
    for (const auto& c : cases) {
        freshmap("KEEP.VEK");
        testing::internal::CaptureStderr();
        if (c.kind == 0)
            EXPECT_EQ(map.load(c.name), 1) << c.what;
        else if (c.kind == 1)
            s.startSong(c.name, 0);
        else
            s.playSound(c.name, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": said " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_EQ(map.entities.size(), 1u) << c.what << ": the map before stays";
        EXPECT_EQ(s.module, nullptr) << c.what;
        EXPECT_EQ(s.sample, nullptr) << c.what;
    }
    rmdir("MAPS/FOLDER.VEK");
    for (const char* f : {"MAPS/ZERO.VEK", "MUSIC/ZERO.XM", "sfx/zero.wav", "MAPS/LONG.VEK"})
        unlink(f);
}

} // namespace
