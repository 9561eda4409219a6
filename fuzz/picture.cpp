// Fuzz target: a picture (BMP, LBM, PCX, PNG or TGA) through the game's own
// check and loader, as a tile sheet or a script picture would be read.
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("GFX/FUZZ.PCX", data, size);
    picturefault("GFX/FUZZ.PCX");
    BITMAP* b = loadpicture("GFX/FUZZ.PCX");
    if (b)
        destroy_bitmap(b);
    return 0;
}
