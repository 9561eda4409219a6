// Script and effect benchmarks: the interpreter running a loop of 100,000
// steps that never wait (words read a second), a tick of a script that never
// waits (also among 100,000 variables), 100,000 variables made in one tick,
// and one logic tick of the town with each weather effect and with a text
// box open over it.
#include "bench.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

// A script file outside the game folder, opened the way getfile opens one.
static std::string benchscript(const char* text)
{
    char path[] = "/tmp/vekbench.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "";
    FILE* f = fdopen(fd, "w");
    fputs(text, f);
    fclose(f);
    return path;
}

static void openscript(const std::string& path)
{
    scripting.openfile(path.c_str());
    scripting.runon = 1;
    scripting.loopmark = 0;
}

// Each pass of the loop is three steps ("inc" with its variable and number,
// "loopback" with its count) of five words; 33,333 passes and the rest make
// 100,000 steps, all within what would be one tick.
static void script_loop_100000_steps(benchmark::State& st)
{
    std::string path = benchscript("object a {\n int n 0\n loop inc n 1 loopback 33332\n}\n=EOF=\n");
    if (path.empty() || map.load("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    long steps = 0, words = 0;
    for (auto _ : st) {
        gamevars.vars.clear();
        openscript(path);
        char name[40] = "a";
        long n = 0;
        while (scripting.runword(name) == 0)
            n++;
        steps += n + 1;
        words += 7 + 5 * 33333L + 1; // "object a { int n 0 loop", the passes, "}"
    }
    st.counters["steps"] = benchmark::Counter((double)steps / st.iterations());
    st.counters["words/s"] = benchmark::Counter((double)words, benchmark::Counter::kIsRate);
    unlink(path.c_str());
}
BENCHMARK(script_loop_100000_steps)->Unit(benchmark::kMillisecond);

// One tick of a script that never waits ("jump" to its own section), which
// ends at the bound of steps a tick may run: the longest any tick can take
// in a script.
static void script_runaway_tick(benchmark::State& st)
{
    std::string path = benchscript("object a { jump a }\n=EOF=\n");
    if (path.empty() || map.load("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    openscript(path);
    char name[40] = "a";
    for (auto _ : st)
        do
            scripting.runword(name);
        while (scripting.runon);
    unlink(path.c_str());
}
BENCHMARK(script_runaway_tick)->Unit(benchmark::kMillisecond);

// One tick of the elder who counts for ever ("loop inc n 1 loopback
// 2000000000", talked to): 1,000,000 steps, the bound of steps a tick may
// run, each a word read from the script file.
static void script_count_tick(benchmark::State& st)
{
    std::string path = benchscript("object elder { int n 0 loop inc n 1 loopback 2000000000 }\n=EOF=\n");
    if (path.empty() || map.load("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    gamevars.vars.clear();
    openscript(path);
    char name[40] = "elder";
    long steps = 0;
    for (auto _ : st) {
        do {
            scripting.runword(name);
            steps++;
        } while (scripting.runon);
    }
    st.counters["steps"] = benchmark::Counter((double)steps / st.iterations());
    scripting.closefile();
    unlink(path.c_str());
}
BENCHMARK(script_count_tick)->Unit(benchmark::kMillisecond);

// The same tick with 100,000 variables made before (as a save may hold
// them): finding "n" costs what it costs among a few.
static void script_count_tick_100000_variables(benchmark::State& st)
{
    std::string path = benchscript("object elder { int n 0 loop inc n 1 loopback 2000000000 }\n=EOF=\n");
    if (path.empty() || map.load("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    std::vector<Scriptvars> many(100000);
    for (size_t i = 0; i < many.size(); i++)
        snprintf(many[i].name, sizeof many[i].name, "saved%zu", i);
    gamevars.vars = many;
    openscript(path);
    char name[40] = "elder";
    for (auto _ : st)
        do
            scripting.runword(name);
        while (scripting.runon);
    scripting.closefile();
    gamevars.vars.clear();
    unlink(path.c_str());
}
BENCHMARK(script_count_tick_100000_variables)->Unit(benchmark::kMillisecond);

// A section of 100,000 "int" lines, each making a new variable: one tick.
static void script_100000_int_lines(benchmark::State& st)
{
    std::string text = "object a {\n";
    for (int i = 0; i < 100000; i++)
        text += "int v" + std::to_string(i) + " " + std::to_string(i) + "\n";
    std::string path = benchscript((text + "}\n=EOF=\n").c_str());
    if (path.empty() || map.load("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    for (auto _ : st) {
        gamevars.vars.clear();
        openscript(path);
        char name[40] = "a";
        while (scripting.runword(name) == 0)
            ;
    }
    gamevars.vars.clear();
    unlink(path.c_str());
}
BENCHMARK(script_100000_int_lines)->Unit(benchmark::kMillisecond);

// The tick of the town with the player standing, the weather running (the
// whole tick, or the game picture alone).
static void tick_weather(benchmark::State& st, int fx, int whole)
{
    if (settle("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    particlefx = fx;
    for (auto _ : st)
        step(whole);
    particlefx = 0;
    gfx.blitme();
}
BENCHMARK_CAPTURE(tick_weather, none, 0, 1);
BENCHMARK_CAPTURE(tick_weather, snow, 1, 1);
BENCHMARK_CAPTURE(tick_weather, rain, 2, 1);
BENCHMARK_CAPTURE(tick_weather, thunderstorm, 3, 1);
BENCHMARK_CAPTURE(tick_weather, quake, 4, 1);
BENCHMARK_CAPTURE(tick_weather, heat_shimmer, 5, 1);
BENCHMARK_CAPTURE(tick_weather, picture_snow, 1, 0);
BENCHMARK_CAPTURE(tick_weather, picture_rain, 2, 0);
BENCHMARK_CAPTURE(tick_weather, picture_thunderstorm, 3, 0);
BENCHMARK_CAPTURE(tick_weather, picture_quake, 4, 0);
BENCHMARK_CAPTURE(tick_weather, picture_heat_shimmer, 5, 0);

// The tick of the town while a text box stands open, written full and
// waiting for Enter, as the script runs it.
static void tick_textbox(benchmark::State& st, int whole)
{
    std::string path = benchscript("object a { text { The elder wants to see you at once. He waits by the well "
                                   "in the plaza, and he does not like to wait. } }\n=EOF=\n");
    if (path.empty() || settle("TOWN.VEK")) {
        st.SkipWithError("no script file or map");
        return;
    }
    openscript(path);
    snprintf(section, sizeof section, "a");
    paused = 3;
    for (int t = 0; t < 200 && scripting.hold != 3; t++) {
        vektick();
        gfx.blitme();
    }
    if (scripting.hold != 3) {
        st.SkipWithError("the text box did not open");
        return;
    }
    for (auto _ : st)
        step(whole);
    gfx.blitme();
    gfx.clearover();
    gfx.boxh = 0;
    scripting.closefile();
    scripting.state = Scripting::seekobject;
    scripting.hold = 0;
    paused = 0;
    unlink(path.c_str());
}
BENCHMARK_CAPTURE(tick_textbox, whole, 1);
BENCHMARK_CAPTURE(tick_textbox, picture, 0);
