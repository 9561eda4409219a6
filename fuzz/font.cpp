// Fuzz target: the font datafile, checked and loaded as the game loads
// gfx/myfont.dat (the library reading the checked bytes), and written with.
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("gfx/fuzz.dat", data, size);
    FONT* f = loadfont("gfx/fuzz.dat", "myfont");
    if (f) {
        BITMAP* b = create_bitmap(64, 16);
        textout_ex(b, f, "Vek 0123 \xc3\xa9", 0, 0, makecol(255, 255, 255), -1);
        text_length(f, "Hello");
        destroy_bitmap(b);
        destroy_font(f);
    }
    return 0;
}
