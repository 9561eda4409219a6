// Fuzz target: a song, its format told and checked as startSong does and,
// when the check passes, read by DUMB from memory and played for a while
// (its first samples rendered, as the stream renders them), so that what
// fails only once a song plays (a tempo DUMB divides by) is reached. What
// DUMB refuses must leave nothing allocated (the leak checker watches every
// input), and DUMB must neither end the program nor write a file of its own
// into the game.
#include "fuzzgame.h"
#include "sound/Soundfile.h"
#include <cstdio>
#include <cstdlib>
#include <dumb.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    char why[WHYSIZE];
    int format = songformat(data, size);
    if (checksong(format, data, size, why))
        return 0;
    DUH* duh = readsong(format, data, size);
    if (duh) {
        DUH_SIGRENDERER* r = duh_start_sigrenderer(duh, 0, 2, 0);
        static short out[2 * 4096];
        if (r)
            duh_render(r, 16, 0, 1.0f, 65536.0f / 44100, 4096, out);
        duh_end_sigrenderer(r);
        unload_duh(duh);
    }
    if (access("dupentry.txt", F_OK) == 0) {
        fprintf(stderr, "fuzz: DUMB wrote dupentry.txt\n");
        abort();
    }
    return 0;
}
