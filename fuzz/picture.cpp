// Fuzz target: a picture (BMP, LBM, PCX or TGA) through the game's own check
// and loader, once as any picture and once where only PCX is taken.
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("GFX/FUZZ.PCX", data, size);
    for (int pcxonly = 0; pcxonly < 2; pcxonly++) {
        picturefault("GFX/FUZZ.PCX", pcxonly);
        BITMAP* b = loadpicture("GFX/FUZZ.PCX", pcxonly);
        if (b)
            destroy_bitmap(b);
    }
    return 0;
}
