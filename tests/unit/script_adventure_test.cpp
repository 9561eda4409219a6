// The demo adventure played through by a player that reads the screen: it
// walks by the shortest way over free cells, talks by facing and pressing
// Enter, and presses Enter only when a text or a delay waits for it. With
// VEK_RECORD=FILE set it writes what it pressed as an input script, which
// the integration tests replay in the real program (run it alone, as
// --gtest_filter=Adventure.Main, so the random wanderers move as they do in
// a fresh program).
#include "testgame.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>

namespace {

const struct {
    int code;
    const char* name;
    int dx, dy;
} keys[] = {
    {KEY_LEFT, "LEFT", -1, 0}, {KEY_RIGHT, "RIGHT", 1, 0}, {KEY_UP, "UP", 0, -1}, {KEY_DOWN, "DOWN", 0, 1},
    {KEY_ENTER, "ENTER", 0, 0},
};

class Player {
public:
    std::vector<int> held; // per tick: a bit for each entry of keys
    std::string trouble;   // why the last action failed

    // One tick with these keys held (bits of keys[]).
    void tick(int bits)
    {
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        for (int i = 0; i < 5; i++)
            if (bits & 1 << i)
                key[keys[i].code] = 1;
        vektick();
        gfx.blitme();
        held.push_back(bits);
    }

    static int entity(const char* name)
    {
        for (int i = 1; i < (int)map.entities.size(); i++)
            if (strcmp(map.entities[i].name, name) == 0)
                return i;
        return -1;
    }

    // A cell a careful walker may enter: free, and no touch marker but the goal.
    static int free(int x, int y, int goalx, int goaly)
    {
        if (x <= 0 || x > 126 || y <= 0 || y > 126 || map.collision[y * MAPW + x])
            return 0;
        for (size_t i = 1; i < map.entities.size(); i++) {
            const Mapent& e = map.entities[i];
            if (e.active && e.xpos == x && e.ypos == y && (e.solid == 1 || (e.touch && (x != goalx || y != goaly))))
                return 0;
        }
        return 1;
    }

    // The key of the first step of a shortest way to (gx, gy), or -1.
    static int firststep(int gx, int gy)
    {
        const Mapent& p = map.entities[0];
        std::vector<int> from(MAPCELLS, -1);
        std::deque<int> todo{p.ypos * MAPW + p.xpos};
        from[todo[0]] = todo[0];
        while (!todo.empty()) {
            int c = todo.front();
            todo.pop_front();
            if (c == gy * MAPW + gx) {
                while (from[c] != p.ypos * MAPW + p.xpos)
                    c = from[c];
                for (int k = 0; k < 4; k++)
                    if (c == p.ypos * MAPW + p.xpos + keys[k].dy * MAPW + keys[k].dx)
                        return k;
            }
            for (int k = 0; k < 4; k++) {
                int x = c % MAPW + keys[k].dx, y = c / MAPW + keys[k].dy;
                if (free(x, y, gx, gy) && from[y * MAPW + x] < 0) {
                    from[y * MAPW + x] = c;
                    todo.push_back(y * MAPW + x);
                }
            }
        }
        return -1;
    }

    // Runs the script that has started to its end, pressing Enter whenever
    // it waits for it (a question too), and releasing it afterwards.
    int finish()
    {
        for (int t = 0; paused == 2 || paused == 3; t++) {
            if (t > 6000) {
                trouble = "the script runs on after 6000 ticks";
                return 0;
            }
            const Scripting& s = scripting;
            // A question is answered with its first answer, where the pointer starts.
            int enter = (s.state == Scripting::textend && s.hold == 3) || s.state == Scripting::enterwait ||
                        s.state == Scripting::askwait;
            tick(enter ? 1 << 4 : 0);
        }
        tick(0);
        return 1;
    }

    // Walks to (x, y); a touch marker there starts its script, which is run
    // to its end. Wanderers in the way are waited for.
    int walk(int x, int y)
    {
        int dir = -1, waited = 0;
        for (int t = 0; t < 4000; t++) {
            const Mapent& p = map.entities[0];
            if (paused)
                return finish();
            if (p.step) {
                tick(dir < 0 ? 0 : 1 << dir); // the key stays held through the step
                continue;
            }
            if (p.xpos == x && p.ypos == y)
                return 1;
            dir = firststep(x, y);
            if (dir < 0 && ++waited > 400) {
                trouble = "no way to (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return 0;
            }
            tick(dir < 0 ? 0 : 1 << dir);
        }
        trouble = "still walking to (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return 0;
    }

    // Steps onto the touch marker of that name and runs its script.
    int touch(const char* name)
    {
        int e = entity(name);
        if (e < 0) {
            trouble = std::string("no entity ") + name;
            return 0;
        }
        int x = map.entities[e].xpos, y = map.entities[e].ypos;
        return walk(x, y) && (map.entities[0].xpos != x || map.entities[0].ypos != y || finish());
    }

    // Stands beside the entity facing it, presses Enter and runs its script.
    // One that does not block is faced by stepping towards it from two cells
    // away; one that wanders is followed.
    int talk(const char* name)
    {
        static const int facing[] = {3, 9, 6, 0}; // what the player faces after each key
        for (int tries = 0; tries < 200; tries++) {
            int e = entity(name);
            if (e < 0) {
                trouble = std::string("no entity ") + name;
                return 0;
            }
            const Mapent& t = map.entities[e];
            int best = -1, bestdist = 1 << 30;
            for (int k = 0; k < 4; k++) {
                int nx = t.xpos - keys[k].dx, ny = t.ypos - keys[k].dy;
                int bx = nx - keys[k].dx, by = ny - keys[k].dy;
                const Mapent& p = map.entities[0];
                if (!free(nx, ny, -1, -1) && !(p.xpos == nx && p.ypos == ny))
                    continue;
                if (t.solid != 1 && !free(bx, by, -1, -1) && !(p.xpos == nx && p.ypos == ny && p.facing == facing[k]))
                    continue;
                int d = abs(p.xpos - nx) + abs(p.ypos - ny);
                if (d < bestdist) {
                    best = k;
                    bestdist = d;
                }
            }
            if (best < 0) {
                tick(0);
                continue;
            }
            int nx = t.xpos - keys[best].dx, ny = t.ypos - keys[best].dy;
            const Mapent& p = map.entities[0];
            if (p.xpos == nx && p.ypos == ny && p.facing == facing[best]) {
                tick(1 << 4);
                if (paused)
                    return finish();
                continue;
            }
            if (t.solid == 1) {
                if (!walk(nx, ny))
                    return 0;
                if (map.entities[0].xpos == nx && map.entities[0].ypos == ny && map.entities[0].facing != facing[best])
                    tick(1 << best); // turns towards it: its cell blocks the step
            } else {
                if (!walk(nx - keys[best].dx, ny - keys[best].dy) || !walk(nx, ny))
                    return 0;
            }
        }
        trouble = std::string("could not talk to ") + name;
        return 0;
    }

    // The input script of everything pressed so far.
    std::string inputscript() const
    {
        std::string out = "# The demo adventure, as tests/unit/script_adventure_test.cpp played it.\n";
        for (size_t i = 0; i < held.size();) {
            size_t j = i;
            while (j < held.size() && held[j] == held[i])
                j++;
            out += std::to_string(j - i);
            for (int k = 0; k < 5; k++)
                if (held[i] & 1 << k)
                    out += std::string(" ") + keys[k].name;
            out += "\n";
            i = j;
        }
        return out;
    }
};

int var(const char* name)
{
    int v = -1;
    for (const Scriptvars& s : gamevars.vars)
        if (strcmp(s.name, name) == 0)
            v = s.value;
    return v;
}

int held(const char* item)
{
    for (int i = 0; i < INVSLOTS; i++)
        if (gamevars.inventory[i] && strcmp(gamevars.items[gamevars.inventory[i]].name, item) == 0)
            return gamevars.invcount[i] + 1;
    return 0;
}

// The game as the program starts it: the start map, nothing held, no
// variables, no weather.
void newgame()
{
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
    gamevars.vars.clear();
    memset(gamevars.inventory, 0, sizeof gamevars.inventory);
    memset(gamevars.invcount, 0, sizeof gamevars.invcount);
    freshmap("TOWN.VEK");
    map.entities[0].facing = 0;
}

void record(const Player& p, const char* name)
{
    const char* path = getenv("VEK_RECORD");
    if (!path)
        return;
    std::ofstream out(path);
    out << p.inputscript();
    fprintf(stderr, "recorded %zu ticks of %s into %s\n", p.held.size(), name, path);
}

// Each step of a way through the game, and what must hold after it.
struct Step {
    const char* what;
    int (*act)(Player& p);
    const char* var;
    int value;
};

void play(const char* name, const std::vector<Step>& steps)
{
    newgame();
    Player p;
    for (const Step& s : steps) {
        ASSERT_TRUE(s.act(p)) << name << ", " << s.what << ": " << p.trouble << " (tick " << p.held.size() << ")";
        if (s.var) {
            EXPECT_EQ(var(s.var), s.value) << name << ", after " << s.what << ": variable " << s.var;
        }
        EXPECT_EQ(paused, 0) << name << ", after " << s.what;
    }
    record(p, name);
}

TEST(Adventure, Main)
{
    play("the main quest",
         {
             {"the elder sends Aren", [](Player& p) { return p.talk("elder"); }, "quest", 1},
             {"into the elder's house", [](Player& p) { return p.touch("housedoor"); }, nullptr, 0},
             {"grandma tells of the key", [](Player& p) { return p.talk("grandma"); }, "quest", 1},
             {"the key from the chest", [](Player& p) { return p.talk("chest"); }, "quest", 2},
             {"out again", [](Player& p) { return p.touch("houseexit"); }, "keytaken", 1},
             {"the guard opens the gate", [](Player& p) { return p.talk("guard"); }, "quest", 3},
             {"out of the town", [](Player& p) { return p.touch("townexit"); }, "gateopen", 1},
             {"to the grove", [](Player& p) { return p.touch("grovegate"); }, nullptr, 0},
             {"the hermit reads the letter", [](Player& p) { return p.talk("hermit"); }, "quest", 4},
             {"the spirit gives its crystal", [](Player& p) { return p.talk("spirit"); }, "quest", 5},
             {"out of the grove", [](Player& p) { return p.touch("groveexit"); }, "calm", 1},
             {"back to the town", [](Player& p) { return p.touch("towngate"); }, nullptr, 0},
             {"the crystal into the well", [](Player& p) { return p.talk("well"); }, "quest", 6},
             {"the elder's thanks", [](Player& p) { return p.talk("elder"); }, "finished", 1},
         });
    EXPECT_STREQ(map.title, "Town");
    EXPECT_EQ(held("Letter"), 0) << "the hermit kept the letter";
    EXPECT_EQ(held("Old Key"), 0) << "the guard kept the key";
    EXPECT_EQ(held("Crystal"), 0) << "the crystal is in the well";
    EXPECT_EQ(particlefx, 0) << "no weather in the town at the end";
}

TEST(Adventure, Town)
{
    play("the town's people",
         {
             {"the gate is locked", [](Player& p) { return p.touch("townexit"); }, "gateopen", -1},
             {"the fisherman's rain", [](Player& p) { return p.talk("fisherman"); }, "coin", 1},
             {"bread for the coin", [](Player& p) { return p.talk("merchant"); }, "coin", -1},
             {"a race with the child", [](Player& p) { return p.talk("child"); }, "race", 1},
             {"the dog", [](Player& p) { return p.talk("dog"); }, nullptr, 0},
             {"a wish", [](Player& p) { return p.talk("well"); }, "wishes", 1},
             {"the notice", [](Player& p) { return p.talk("noticeboard"); }, nullptr, 0},
             {"a locked door", [](Player& p) { return p.touch("shopdoor"); }, nullptr, 0},
             {"into the house", [](Player& p) { return p.touch("housedoor"); }, nullptr, 0},
             {"the portrait", [](Player& p) { return p.talk("bookshelf"); }, nullptr, 0},
             {"warm hands", [](Player& p) { return p.talk("fireplace"); }, nullptr, 0},
             {"the cat runs", [](Player& p) { return p.talk("housecat"); }, nullptr, 0},
             {"out into the rain", [](Player& p) { return p.touch("houseexit"); }, "raining", 1},
         });
    EXPECT_EQ(held("Bread"), 1);
    EXPECT_EQ(held("Silver Coin"), 0);
    EXPECT_EQ(particlefx, 2) << "it rains in the town";
}

// The inn's yard, from the start of the game: what scripts change on the
// map (the gate, the lever, the bridge) stays changed when the player has
// left for the town and come back.
TEST(Adventure, Inn)
{
    play("the inn's yard",
         {
             {"into the yard", [](Player& p) { return p.touch("inndoor"); }, nullptr, 0},
             {"the coins in the crate", [](Player& p) { return p.talk("crate"); }, "coinsfound", 1},
             {"Marta sells the key", [](Player& p) { return p.talk("keeper"); }, "coins", 1},
             {"the gate opens for the key", [](Player& p) { return p.talk("gate"); }, "gateopen", 1},
             {"the lever lays the bridge", [](Player& p) { return p.talk("lever"); }, "bridge", 1},
             {"the cake in the chest", [](Player& p) { return p.talk("chest"); }, "chestopened", 1},
             {"out to the town", [](Player& p) {
                  int out = p.touch("toinn");
                  EXPECT_TRUE(soundsys.disabled || (soundsys.stream && !strcmp(soundsys.songname, "TOWN.XM")))
                      << "the town's song again: " << soundsys.songname;
                  return out;
              }, nullptr, 0},
             {"back into the yard", [](Player& p) { return p.touch("inndoor"); }, nullptr, 0},
             {"over the bridge", [](Player& p) { return p.walk(22, 11); }, nullptr, 0},
         });
    EXPECT_STREQ(map.filename, "INN.VEK");
    EXPECT_EQ(map.entities[0].xpos, 22) << "over the bridge, on the far bank";
    if (!soundsys.disabled) {
        EXPECT_NE(soundsys.ogg, nullptr) << "the yard's song streams";
        EXPECT_STREQ(soundsys.songname, "SPRING.OGG");
    }
    EXPECT_EQ(held("Silver Coin"), 1) << "three found, two paid";
    EXPECT_EQ(held("Gate Key"), 1);
    EXPECT_EQ(held("Cake"), 1);
    const struct {
        int grid, x, y, tile;
    } cells[] = {{GRIDGROUND, 10, 8, 117},    {GRIDCOLLISION, 10, 8, 0},  {GRIDGROUND, 10, 5, 157},
                 {GRIDGROUND, 20, 11, 128},   {GRIDGROUND, 21, 11, 128},  {GRIDCOLLISION, 20, 11, 0},
                 {GRIDCOLLISION, 21, 11, 0}};
    for (const auto& c : cells)
        EXPECT_EQ(map.grid(c.grid)[c.y * MAPW + c.x], c.tile)
            << gridnames[c.grid] << " (" << c.x << ", " << c.y << ") after coming back";
    EXPECT_EQ(map.changes.size(), sizeof cells / sizeof *cells) << "every changed cell remembered once";
}

} // namespace
