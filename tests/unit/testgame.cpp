// The test game: a scratch copy of the demo game, started headless once
// before the first test, and the helpers that build maps and run ticks.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "script/Vekscrpt.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Empty until SetUp() has made the folder; writefile() and filesin() put it in front of the names
// they are given.
std::string scratch;

// A new folder of this process's own in the system's temporary folder ("" if
// none can be made).
std::string newscratch()
{
    std::error_code failed;
    std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
    // An existing folder makes create_directory() return false without an error, so the next
    // number is tried; a real error sets failed and ends the loop. With vektest.123.0 left over,
    // process 123 gets vektest.123.1.
    for (int n = 0; !failed && n < 100; n++) {
        std::filesystem::path p = temp / ("vektest." + std::to_string(getpid()) + "." + std::to_string(n));
        if (std::filesystem::create_directory(p, failed))
            return p.string();
    }
    return "";
}

class Testgame : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::error_code failed;
        scratch = newscratch();
        ASSERT_FALSE(scratch.empty()) << "no folder of its own for the test game in the system's temporary folder";
        std::filesystem::copy(VEK_DEMO_DIR, scratch, std::filesystem::copy_options::recursive, failed);
        ASSERT_FALSE(failed) << "could not copy " VEK_DEMO_DIR " to " << scratch << ": " << failed.message();
        ASSERT_EQ(vekheadless(scratch.c_str()), 0) << "the demo game did not start in " << scratch;
        // The sheet is 8 tiles across and 32 down, each 16x16: tile 9 fills pixels 16 to 31 both
        // ways. The pictures come after vekheadless(), as their relative GFX/ paths need the
        // scratch game as the current folder.
        BITMAP* sheet = create_bitmap(128, 512);
        for (int t = 0; t < 256; t++)
            rectfill(sheet, t % 8 * 16, t / 8 * 16, t % 8 * 16 + 15, t / 8 * 16 + 15, tilecolour(t));
        ASSERT_EQ(save_pcx("GFX/TESTTILES.PCX", sheet, nullptr), 0);
        destroy_bitmap(sheet);
        BITMAP* back = create_bitmap(320, 240);
        clear_to_color(back, backcolour());
        ASSERT_EQ(save_pcx("GFX/TESTBG.PCX", back, nullptr), 0);
        destroy_bitmap(back);
    }
    void TearDown() override
    {
        // Out of it first: Windows removes no folder that is a current one.
        std::error_code failed;
        std::filesystem::current_path(std::filesystem::temp_directory_path(failed), failed);
        std::filesystem::remove_all(scratch, failed);
        if (failed)
            fprintf(stderr, "could not remove %s\n", scratch.c_str());
    }
};

// Registered while globals are set up, so before the first test runs; Google Test owns the object
// and deletes it.
const auto* env = ::testing::AddGlobalTestEnvironment(new Testgame);

} // namespace

int tilecolour(int t)
{
    // Red carries the low five bits of t and green the upper three, in steps that 16-bit colour
    // still tells apart: tile 33 is (8, 32, 128). Blue stays 128, so no tile but 0 has the mask
    // colour.
    return t == 0 ? makecol(255, 0, 255) : makecol((t & 31) << 3, (t >> 5) << 5, 128);
}

int backcolour()
{
    return makecol(0, 40, 0);
}

const std::string& testdir()
{
    return scratch;
}

int Mapfile::add(const char* name, int x, int y, int sprite, int solid, int touch, int wander, int active,
                 int facing)
{
    Mapent e;
    // A name longer than the field is cut, and its ending zero is kept.
    snprintf(e.name, sizeof e.name, "%s", name);
    e.xpos = x;
    e.ypos = y;
    e.sprite = sprite;
    e.solid = solid;
    e.touch = touch;
    e.wander = wander;
    e.active = active;
    e.facing = facing;
    entities.push_back(e);
    return entities.size() - 1;
}

std::vector<unsigned char> Mapfile::bytes() const
{
    std::vector<unsigned char> b;
    // Copies raw memory, so the count and the sprite go out in the byte order of the machine that
    // runs the tests.
    auto put = [&](const void* p, size_t n) {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        b.insert(b.end(), c, c + n);
    };
    put(title, 16);
    put(scriptname, 16);
    put(tilename, 16);
    put(backname, 16);
    put(ground, MAPCELLS);
    put(upper, MAPCELLS);
    put(collision, MAPCELLS);
    int32_t n = entities.size();
    put(&n, 4);
    for (const Mapent& e : entities) {
        put(e.name, 16);
        put(&e.sprite, 2);
        // The file's order, which is not that of add()'s parameters. Each value is one byte here:
        // a position of -1 is written as 255.
        unsigned char r[7] = {(unsigned char)e.xpos, (unsigned char)e.ypos, e.wander, e.touch, e.active, e.solid,
                              (unsigned char)e.facing};
        put(r, 7);
    }
    return b;
}

void Mapfile::write(const char* name) const
{
    std::vector<unsigned char> b = bytes();
    writefile(std::string("MAPS/") + name, std::string(b.begin(), b.end()));
}

void writefile(const std::string& name, const std::string& content)
{
    std::ofstream out(scratch + "/" + name, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << "could not write " << name;
}

std::vector<std::string> filesin(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(scratch + "/" + folder))
        names.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

void freshmap(const char* name)
{
    paused = 0;
    scriptme = 0;
    waitkeyoff = 0;
    particlefx = 0;
    transition = 0;
    map.track = 0;
    map.changes.clear();
    scripting.closefile();
    hold({});
    ASSERT_EQ(map.load(name), 0) << "map " << name << " did not load";
    // Cleared a second time so that a test starts without a transition whatever loading did to it.
    transition = 0;
    clear_to_color(gfx.pic, makecol(255, 0, 255));
    gfx.clearover();
}

void controlsmap(int y, int facing)
{
    Mapfile m;
    // Column 11 is the cell right of the player. With y 9 the player stands just below the talker,
    // with y 7 just above.
    m.collision[y * MAPW + 11] = 1;
    m.add("player", 10, y);
    m.add("talker", 10, 8, 3);
    m.write("C.VEK");
    freshmap("C.VEK");
    map.entities[0].facing = facing;
}

void expectwalk(const std::string& name, int facing, int step, int speed, int mode, int wait)
{
    const Mapent& p = map.entities[0];
    EXPECT_EQ(p.facing, facing) << name;
    EXPECT_EQ(p.step, step) << name;
    EXPECT_EQ(p.speed, speed) << name;
    EXPECT_EQ(paused, mode) << name;
    EXPECT_EQ(waitkeyoff, wait) << name;
}

void hold(std::vector<int> keys, int buttons)
{
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
    for (int k : keys)
        key[k] = 1;
    mouse_b = buttons;
}

void runticks(int n, std::vector<int> keys)
{
    // The default of hold() applies to the mouse, so buttons held by an earlier call are released
    // here.
    hold(keys);
    for (int i = 0; i < n; i++) {
        vektick();
        gfx.blitme();
    }
    hold({});
}

void playinput(const std::string& text)
{
    writefile("input.txt", text);
    // Drops what an earlier script left before the new one is read.
    device.script.clear();
    ASSERT_EQ(device.readscript((testdir() + "/input.txt").c_str()), 0) << text;
}

void playscript(const std::string& text)
{
    playinput(text);
    // Each tick must move device.next on for this to end; a script without steps runs no tick at
    // all.
    while (device.next < device.script.size())
        runticks(1);
    device.scripted = 0;
    device.script.clear();
}

void endinput()
{
    device.scripted = 0;
    device.haspad = 0;
    device.script.clear();
    joy[0] = JOYSTICK_INFO{};
    hold({});
    waitkeyoff = 0;
}
