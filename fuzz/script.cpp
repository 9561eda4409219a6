// Fuzz target: a script file as the town's script, run from the section of
// one of its entities (chosen by the input's length) for up to 200 ticks,
// with Enter pressed and released in turn so that text boxes go on.
#include "fuzzgame.h"
#include "map/Map.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzreset("TOWN.VEK");
    fuzzfile("MAPS/FUZZ.TXT", data, size);
    strcpy(map.scriptname, "FUZZ.TXT");
    scriptme = 1 + size % (map.entities.size() - 1);
    paused = 2;
    for (int t = 0; t < 200 && paused; t++) {
        key[KEY_ENTER] = t & 1;
        vektick();
    }
    return 0;
}
