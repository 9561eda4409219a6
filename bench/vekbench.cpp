// The benchmark: logic ticks of the demo game, headless (the town, the world
// map, translucent scanlines, the menu, a question waiting for its answer), the stages of a tick (the output
// stage the library's way and the game's), a map change
// and start-up to the first frame, each against the floor of copying one
// 640x480 16-bit frame (the least any frame can cost). With VEK_BENCH_SLOW
// set, the game picture is drawn through the library's own calls instead.
#include "bench.h"
#include "gfx/Gfx.h"
#include "gfx/Scale.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static std::string gamedir;

int settle(const char* mapname)
{
    if (map.load(mapname))
        return 1;
    while (transition) {
        vektick();
        gfx.blitme();
    }
    return 0;
}

void step(int whole)
{
    if (whole) {
        vektick();
        gfx.blitme();
        return;
    }
    blit(gfx.background, gfx.buffer, 0, 0, 0, 0, 320, 240);
    map.show();
    gfx.composelayers();
    map.update();
    benchmark::ClobberMemory();
}

// The floor: the least time of one copy of the frame's bytes, over several
// runs each on fresh buffers (on these machines it takes one of two speeds,
// depending on where the buffers land).
static double floorcopy()
{
    double best = 1;
    for (int run = 0; run < 20; run++) {
        std::vector<char> a(614400, (char)run), b(614400, 0);
        for (int n = 0; n < 20; n++) {
            auto t0 = std::chrono::steady_clock::now();
            memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    return best;
}

// Ticks with the player walking to and fro, so that the view scrolls; or
// with the game menu open.
static void walk(benchmark::State& st, int menu, int whole)
{
    long n = 0;
    for (auto _ : st) {
        Mapent& p = map.entities[0];
        if (!menu && p.step == 0)
            (n++ / 8) % 2 ? p.moveleft(1) : p.moveright(1);
        step(whole);
    }
}

static void ticks(benchmark::State& st, const char* mapname, int lines, int menu, int whole)
{
    if (settle(mapname)) {
        st.SkipWithError("map did not load");
        return;
    }
    scanlines = lines;
    if (menu) {
        menusys.startup(1);
        paused = 4;
    }
    walk(st, menu, whole);
    gfx.blitme();
    if (menu) {
        gfx.clearover();
        paused = 0;
    }
    scanlines = 0;
}
BENCHMARK_CAPTURE(ticks, town, "TOWN.VEK", 0, 0, 1);
BENCHMARK_CAPTURE(ticks, worldmap, "WORLD.VEK", 0, 0, 1);
BENCHMARK_CAPTURE(ticks, town_translucent_scanlines, "TOWN.VEK", 2, 0, 1);
BENCHMARK_CAPTURE(ticks, town_solid_scanlines, "TOWN.VEK", 1, 0, 1);
BENCHMARK_CAPTURE(ticks, menu, "TOWN.VEK", 0, 1, 1);
BENCHMARK_CAPTURE(ticks, picture_town, "TOWN.VEK", 0, 0, 0);
BENCHMARK_CAPTURE(ticks, picture_worldmap, "WORLD.VEK", 0, 0, 0);
BENCHMARK_CAPTURE(ticks, picture_menu, "TOWN.VEK", 0, 1, 0);

// A tick of the town after scripts changed a hundred cells of its ground and
// upper grids, all in view, and it was left and entered again (so the load
// put them back).
static void tick_town_100_changed_cells(benchmark::State& st)
{
    if (settle("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    int x0 = map.entities[0].xpos - 5, y0 = map.entities[0].ypos - 5;
    for (int i = 0; i < 100; i++) {
        int x = x0 + i % 10, y = y0 + i / 10;
        map.changetile(i % 2 ? GRIDUPPER : GRIDGROUND, x, y, map.ground[(y + 3) * MAPW + x]);
    }
    if (settle("WORLD.VEK") || settle("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    walk(st, 0, 1);
    gfx.blitme();
    map.changes.clear();
    map.load("TOWN.VEK");
}
BENCHMARK(tick_town_100_changed_cells);

// A tick of the town with a question open, waiting for the player: the box
// with its words and three answers, the pointer over them, the click areas
// polled.
static void question(benchmark::State& st)
{
    if (settle("TOWN.VEK")) {
        st.SkipWithError("map did not load");
        return;
    }
    while (gfx.boxh < TEXTBOXH)
        gfx.textbox(1, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    for (const char* w : {"Which", "way", "now?"}) {
        strcpy(scripting.word, w);
        scripting.wordlen = strlen(w);
        gfx.textbox(0, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
    }
    for (int n = 0; n < 3; n++) {
        int y = gfx.answer(n, n == 0 ? "North" : n == 1 ? "South" : "Home");
        gui.makearea(TEXTBOXX + 12, y - 1, TEXTBOXX + TEXTBOXW - 4, y + 10, n + 1);
    }
    scripting.state = Scripting::askwait;
    scripting.hold = 1;
    paused = 3;
    for (auto _ : st)
        step(1);
    paused = 0;
    scripting.state = Scripting::seekobject;
    scripting.hold = scripting.wordlen = 0;
    gui.cleargui();
    gfx.clearover();
    gfx.boxh = 0;
    gfx.blitme();
}
BENCHMARK(question);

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

// The stages of a tick on their own: the map view (tiles, sprites, on the
// world map the floor), the layers merged over it, and showing the frame.
enum { SHOW, LAYERS, BLITME };
static void stage(benchmark::State& st, const char* mapname, int which, int lines)
{
    if (settle(mapname)) {
        st.SkipWithError("map did not load");
        return;
    }
    scanlines = lines;
    for (auto _ : st) {
        if (which == SHOW)
            map.show();
        else if (which == LAYERS)
            gfx.composelayers();
        else
            gfx.blitme();
        benchmark::ClobberMemory();
    }
    scanlines = 0;
    gfx.blitme();
}
BENCHMARK_CAPTURE(stage, show_town, "TOWN.VEK", SHOW, 0);
BENCHMARK_CAPTURE(stage, show_worldmap, "WORLD.VEK", SHOW, 0);
BENCHMARK_CAPTURE(stage, layers_town, "TOWN.VEK", LAYERS, 0);
BENCHMARK_CAPTURE(stage, blitme, "TOWN.VEK", BLITME, 0);

// The output stage: the town's picture made into the 640x480 frame, in
// scanline modes 0, 1 and 2, the library's way and the game's.
static void output(benchmark::State& st, int fast)
{
    if (settle("TOWN.VEK")) {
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

// A map change: the town and the house in turn.
static void mapchange(benchmark::State& st)
{
    const char* maps[] = {"HOUSE.VEK", "TOWN.VEK"};
    long n = 0;
    for (auto _ : st)
        if (map.load(maps[n++ % 2])) {
            st.SkipWithError("map did not load");
            break;
        }
    settle("TOWN.VEK");
}
BENCHMARK(mapchange)->Unit(benchmark::kMillisecond);

// Start-up to the first frame: the program, headless, from its start to the
// end of its first tick.
static void startup(benchmark::State& st)
{
    std::string cmd = "'" VEK_PROGRAM "' --headless --ticks 1 '" + gamedir + "' > /dev/null";
    for (auto _ : st)
        if (system(cmd.c_str()) != 0) {
            st.SkipWithError("the program failed");
            break;
        }
}
BENCHMARK(startup)->Unit(benchmark::kMillisecond)->UseRealTime();

// After the usual table, each benchmark's time in microseconds and as a
// ratio to the floor.
class Ratios : public benchmark::ConsoleReporter {
public:
    std::vector<std::pair<std::string, double>> runs;
    void ReportRuns(const std::vector<Run>& report) override
    {
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report)
            if (!r.error_occurred && r.benchmark_name().rfind("script", 0) != 0)
                runs.push_back({r.benchmark_name(), r.real_accumulated_time / r.iterations});
    }
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gamedir = argc > 1 ? argv[1] : VEK_DEMO_DIR;
    if (vekheadless(gamedir.c_str()))
        return 1;
    gfx.slow = getenv("VEK_BENCH_SLOW") != nullptr; // the library's own calls, to compare with
    double before = floorcopy();
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    double floor = std::min(before, floorcopy());
    printf("\nfloor: a memcpy of the 614,400-byte frame, the least of 400 copies on 20 fresh buffer pairs: "
           "%.1f us\n",
           floor * 1e6);
    for (auto& r : rep.runs) {
        printf("%-44s %10.1f us %8.1f x the floor\n", r.first.c_str(), r.second * 1e6, r.second / floor);
    }
    return 0;
}
