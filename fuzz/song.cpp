// Fuzz target: a song, its format told and checked as startSong does and,
// when the check passes, read by DUMB from memory; what DUMB refuses must
// leave nothing allocated (the leak checker watches every input).
#include "sound/Soundfile.h"
#include <cstdint>
#include <dumb.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DUH* (*const readers[SONG_FORMATS])(DUMBFILE*) = {NULL, dumb_read_xm_quick, dumb_read_mod_quick,
                                                              dumb_read_s3m_quick, dumb_read_it_quick};
    char why[WHYSIZE];
    int format = songformat(data, size);
    if (checksong(format, data, size, why))
        return 0;
    DUMBFILE* f = dumbfile_open_memory((const char*)data, (long)size);
    DUH* duh = readers[format](f);
    dumbfile_close(f);
    if (duh)
        unload_duh(duh);
    return 0;
}
