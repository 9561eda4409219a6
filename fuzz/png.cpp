// Fuzz target: a PNG through the game's reader, as the tools decode it (with
// its alpha) and as the game loads it (checked, then a picture).
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include "gfx/Pngfile.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    int w, h;
    std::vector<unsigned> argb;
    decodepng(data, size, 1 << 20, 4096, w, h, argb);
    fuzzfile("GFX/FUZZ.PNG", data, size);
    BITMAP* b = loadpicture("GFX/FUZZ.PNG");
    if (b)
        destroy_bitmap(b);
    return 0;
}
