// Fuzz target: the font datafile, checked as the game checks gfx/myfont.dat
// and, when the check passes, loaded by the library and written with.
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("gfx/fuzz.dat", data, size);
    if (fontfault("gfx/fuzz.dat", "myfont"))
        return 0;
    DATAFILE* d = load_datafile_object("gfx/fuzz.dat", "myfont");
    if (d && d->type == DAT_FONT) {
        BITMAP* b = create_bitmap(64, 16);
        FONT* f = (FONT*)d->dat;
        textout_ex(b, f, "Vek 0123 \xc3\xa9", 0, 0, makecol(255, 255, 255), -1);
        text_length(f, "Hello");
        destroy_bitmap(b);
    }
    if (d)
        unload_datafile_object(d);
    return 0;
}
