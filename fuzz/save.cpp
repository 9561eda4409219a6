// Fuzz target: a saved game, through the menu's load (Gamevars::loadgame);
// the demo game saved at its start is a seed.
#include "fuzzgame.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame();
    if (gamevars.savegame("saves/slot1.sav") == 0) {
        std::ifstream in("saves/slot1.sav", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        fuzzseed("start.sav", s.str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfile("saves/slot4.sav", data, size);
    if (gamevars.loadgame("saves/slot4.sav") == 0)
        vektick();
    return 0;
}
