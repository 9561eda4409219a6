// Fuzz target: a sound effect, checked as playSound checks it and, when the
// check passes, read by Allegro's load_wav (which must then not fail badly).
#include "fuzzgame.h"
#include "sound/Soundfile.h"
#include <allegro.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    char why[WHYSIZE];
    if (checkwav(data, size, why))
        return 0;
    fuzzfile("sfx/fuzz.wav", data, size);
    SAMPLE* s = load_wav("sfx/fuzz.wav");
    if (s)
        destroy_sample(s);
    return 0;
}
