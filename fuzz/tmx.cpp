// Fuzz target: a Tiled map (TMX) read by tmx2vek's reader beside the demo's
// own tilesets, and turned into a map file's bytes when it converts.
#include "fuzzgame.h"
#include "tmx2vek/tmxmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Vekmap m;
    fuzzgame();
    fuzzfile("tiled/fuzz.tmx", data, size);
    if (m.readtmx("tiled/fuzz.tmx") == 0)
        m.bytes();
    return 0;
}
