// Every frame of the demo as the game composes it today: the two recorded
// walkthroughs and walks on each map in each scanline mode, with weather, the
// map-change wipe, text boxes, pictures and the menu, replayed headless tick
// by tick as the program does. After each tick the 320x240 game picture and
// the 640x480 frame are hashed and compared with tests/fixtures/framehash/.
// With VEK_RECORD_FRAMES=1 set the hashes are written there instead. Each
// walk needs the random numbers of a freshly started game, so a walk that is
// not the only test of its process runs itself again in a process of its own.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

uint64_t hash(BITMAP* b)
{
    uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < b->h; y++) {
        const uint16_t* p = (const uint16_t*)b->line[y];
        for (int x = 0; x < b->w; x += 4) {
            uint64_t w = p[x] | (uint64_t)p[x + 1] << 16 | (uint64_t)p[x + 2] << 32 | (uint64_t)p[x + 3] << 48;
            h = (h ^ w) * 1099511628211ull;
            h ^= h >> 29;
        }
    }
    return h;
}

// Running through walls (Tab and J held) in a square, or walking it.
const char* patterns[] = {
    "160 LEFT LSHIFT TAB J\n160 UP LSHIFT TAB J\n24 RIGHT\n40\n",
    "160 RIGHT LSHIFT TAB J\n160 DOWN LSHIFT TAB J\n24 UP\n40\n",
    "64 DOWN\n64 RIGHT\n64 UP\n64 LEFT\n40\n",
};

// The game menu: each screen it leads to, the pointer at the picture's edges.
const char* menuwalk = "8 DOWN\n4\n1 ESC\n10\n1 DOWN\n4\n1 ENTER\n20\n1 ESC\n10\n"
                       "1 DOWN\n2\n1 DOWN\n4\n1 ENTER\n20\n1 ENTER\n20\n1 ESC\n10\n"
                       "1 DOWN\n2\n1 DOWN\n2\n1 DOWN\n4\n1 ENTER\n20\n1 ENTER\n20\n1 ESC\n10\n1 ESC\n10\n"
                       "mouse 316 236\n6\nmouse 0 0\n6\nmouse 320 240\n6\nmouse 313 0\n6\nmouse 0 233\n6\n"
                       "1 ESC\n10\n16 LEFT\n20\n";

struct Walk {
    std::string name;
    const char* map;    // loaded after start-up (nullptr: the start map as it is)
    int lines, weather; // scanline mode and weather effect set after that load
    std::string input;  // the input script, or the file under fixtures/scripts/
};

void PrintTo(const Walk& w, std::ostream* os)
{
    *os << w.name;
}

std::vector<Walk> walks()
{
    std::vector<Walk> all = {
        {"main", nullptr, 0, 0, "@adventure_main.txt"},
        {"town", nullptr, 0, 0, "@adventure_town.txt"},
        {"menu", "TOWN.VEK", 1, 1, menuwalk},
    };
    const char* maps[] = {"TOWN.VEK", "WORLD.VEK", "HOUSE.VEK", "GROVE.VEK"};
    for (int m = 0; m < 4; m++)
        for (int s = 0; s < 3; s++) {
            std::string name = std::string(maps[m], strchr(maps[m], '.') - maps[m]) + "_lines" + std::to_string(s);
            for (char& c : name)
                c = tolower(c);
            all.push_back({name, maps[m], s, (m * 3 + s) % 6, patterns[(m + s) % 3]});
        }
    all[3].map = nullptr; // the town in mode 0 without a second load: no wipe
    return all;
}

std::string fixture(const std::string& name)
{
    return std::string(VEK_FIXTURES) + "/framehash/" + name + ".txt";
}

// The hashes of every tick of a walk, one line each: the game picture's and the frame's.
std::vector<std::string> play(const Walk& w)
{
    std::vector<std::string> out;
    std::string input = w.input;
    if (input[0] == '@') {
        input = std::string(VEK_FIXTURES) + "/scripts/" + input.substr(1);
    } else {
        writefile("framewalk.txt", input);
        input = "framewalk.txt";
    }
    long ticks = 40;
    {
        std::ifstream in(input);
        std::string line;
        while (std::getline(in, line))
            ticks += atol(line.c_str());
    }
    if (w.map) {
        EXPECT_EQ(map.load(w.map), 0) << w.name << ": " << w.map;
    }
    scanlines = w.lines;
    particlefx = w.weather;
    device.script.clear();
    EXPECT_EQ(device.readscript(input.c_str()), 0) << w.name << ": " << input;
    for (long t = 0; t < ticks; t++) {
        vektick();
        char line[64];
        snprintf(line, sizeof line, "%016" PRIx64 " %016" PRIx64, hash(gfx.buffer), hash(gfx.frame()));
        out.push_back(line);
        gfx.blitme();
    }
    return out;
}

class Framehash : public ::testing::TestWithParam<Walk> {};

TEST_P(Framehash, EveryTickAsRecorded)
{
    const Walk& w = GetParam();
    const ::testing::TestInfo* me = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string full = std::string(me->test_suite_name()) + "." + me->name();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) {
        std::string cmd = "'" VEK_BUILD_DIR "/tests/vektests' --gtest_filter='" + full + "' > framehash.log 2>&1";
        int rc = system(cmd.c_str());
        std::ifstream log("framehash.log");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_EQ(rc, 0) << w.name << ": the walk in a process of its own failed:\n" << text.str();
        return;
    }
    std::vector<std::string> got = play(w);
    if (getenv("VEK_RECORD_FRAMES")) {
        std::ofstream out(fixture(w.name));
        for (const std::string& l : got)
            out << l << "\n";
        ASSERT_TRUE(out.good()) << "could not write " << fixture(w.name);
        fprintf(stderr, "recorded %zu ticks of %s\n", got.size(), w.name.c_str());
        return;
    }
    std::ifstream in(fixture(w.name));
    ASSERT_TRUE(in) << w.name << ": no recorded hashes in " << fixture(w.name)
                    << " (record them with VEK_RECORD_FRAMES=1)";
    std::vector<std::string> want;
    for (std::string l; std::getline(in, l);)
        want.push_back(l);
    ASSERT_EQ(got.size(), want.size()) << w.name << ": ticks played and recorded";
    int shown = 0;
    for (size_t t = 0; t < got.size() && shown < 5; t++)
        if (got[t] != want[t]) {
            ADD_FAILURE() << w.name << ", tick " << t + 1 << ": picture and frame hashes " << got[t]
                          << ", recorded " << want[t];
            shown++;
        }
}

INSTANTIATE_TEST_SUITE_P(Walks, Framehash, ::testing::ValuesIn(walks()),
                         [](const ::testing::TestParamInfo<Walk>& i) { return i.param.name; });

} // namespace
