// Fuzz target: the item table gamedata/items.dat, read as at start-up.
#include "fuzzgame.h"
#include "state/gamevars.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("gamedata/items.dat", data, size);
    gamevars.readtables();
    return 0;
}
