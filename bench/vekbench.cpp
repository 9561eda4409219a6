// The benchmark: one logic tick of the demo game, headless, on the town, on
// the world map and with translucent scanlines, and the output stage (the
// 320x240 picture to the 640x480 frame with its scanlines, the library's way
// and the game's), each against the floor of copying one 640x480 16-bit
// frame (the least any frame can cost).
#include "gfx/Gfx.h"
#include "gfx/Scale.h"
#include "map/Map.h"
#include "shell/Vek.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static void floor_memcpy(benchmark::State& st)
{
    std::vector<char> a(614400, 1), b(614400);
    for (auto _ : st) {
        memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(floor_memcpy);

// A tick with the player walking to and fro, so that the view scrolls.
static void ticks(benchmark::State& st, const char* mapname, int lines)
{
    if (map.load(mapname)) {
        st.SkipWithError("map did not load");
        return;
    }
    scanlines = lines;
    long n = 0;
    for (auto _ : st) {
        Mapent& p = map.entities[0];
        if (p.step == 0)
            (n++ / 8) % 2 ? p.moveleft(1) : p.moveright(1);
        vektick();
        gfx.blitme();
    }
    scanlines = 0;
}
BENCHMARK_CAPTURE(ticks, town, "TOWN.VEK", 0);
BENCHMARK_CAPTURE(ticks, worldmap, "WORLD.VEK", 0);
BENCHMARK_CAPTURE(ticks, town_translucent_scanlines, "TOWN.VEK", 2);

// The town's picture made into the frame, in scanline modes 0, 1 and 2.
static void output(benchmark::State& st, int fast)
{
    if (map.load("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    map.show();
    gfx.mergelayers();
    int lines = st.range(0);
    for (auto _ : st) {
        if (fast)
            scalerows(gfx.buffer, gfx.bigbuffer, 2, lines, 0, 240);
        else
            libraryscale(gfx.buffer, gfx.bigbuffer, 2, lines);
        benchmark::ClobberMemory();
    }
    gfx.blitme();
}
BENCHMARK_CAPTURE(output, library, 0)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(output, game, 1)->Arg(0)->Arg(1)->Arg(2);

// Prints each tick's time as a ratio to the floor after the usual table
// (times in seconds, whatever unit each benchmark reports in).
class Ratios : public benchmark::ConsoleReporter {
public:
    double floor = 0;
    std::vector<std::pair<std::string, double>> runs;
    void ReportRuns(const std::vector<Run>& report) override
    {
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report) {
            if (r.error_occurred)
                continue;
            double t = r.real_accumulated_time / r.iterations;
            if (r.benchmark_name() == "floor_memcpy")
                floor = t;
            else if (r.benchmark_name().rfind("tick", 0) == 0 || r.benchmark_name().rfind("output", 0) == 0)
                runs.push_back({r.benchmark_name(), t});
        }
    }
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (vekheadless(argc > 1 ? argv[1] : VEK_DEMO_DIR))
        return 1;
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    if (rep.floor > 0)
        for (auto& r : rep.runs)
            printf("%-40s %8.1f x the frame memcpy\n", r.first.c_str(), r.second / rep.floor);
    return 0;
}
