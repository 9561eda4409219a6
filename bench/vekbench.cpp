// The benchmark: one logic tick of the demo game, headless, on the town, on
// the world map and with translucent scanlines, each against the floor of
// copying one 640x480 16-bit frame (the least any frame can cost).
#include "gfx/Gfx.h"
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

// A tick of the town crowded with 20,000 more entities, half of them
// wandering: the drawing order is re-sorted every tick (real time is 25 ms).
static void tick_town_20000_entities(benchmark::State& st)
{
    if (map.load("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    for (int i = 0; i < 20000; i++) {
        Mapent e;
        e.xpos = 2 + i % 40;
        e.ypos = 2 + (i * 7) % 40;
        e.sprite = 1;
        e.active = 1;
        e.wander = i % 2;
        e.speed = 2;
        map.entities.push_back(e);
        map.draworder.push_back(map.entities.size() - 1);
    }
    for (auto _ : st) {
        vektick();
        gfx.blitme();
    }
    map.load("TOWN.VEK");
}
BENCHMARK(tick_town_20000_entities)->Unit(benchmark::kMillisecond);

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
            else if (r.benchmark_name().rfind("tick", 0) == 0)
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
