// Fuzz target: a map file, through Map::load, then one tick on it.
#include "fuzzgame.h"
#include "map/Map.h"
#include "shell/Vek.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("MAPS/FUZZ.VEK", data, size);
    if (map.load("FUZZ.VEK") == 0)
        vektick();
    return 0;
}
