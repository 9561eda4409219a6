// Fuzz target: a saved game, through the menu's load (Gamevars::loadgame);
// the demo game saved at its start is a seed, and saved again with cells
// changed on its map and on another (a save with a changes part).
#include "fuzzgame.h"
#include "map/Map.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <fstream>
#include <sstream>

static void seed(const char* name)
{
    if (gamevars.savegame("saves/slot1.sav") == 0) {
        std::ifstream in("saves/slot1.sav", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        fuzzseed(name, s.str());
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame();
    seed("start.sav");
    map.changetile(GRIDGROUND, 20, 20, 128);
    map.changetile(GRIDCOLLISION, 20, 20, 0);
    Tilechange other = {"INN.VEK", GRIDUPPER, 10, 5, 157};
    map.changes.push_back(other);
    seed("changed.sav");
    map.changes.clear();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfile("saves/slot4.sav", data, size);
    if (gamevars.loadgame("saves/slot4.sav") == 0)
        vektick();
    return 0;
}
