// Fuzz target: an Ogg Vorbis song checked as startSong checks it and, when
// the check passes, opened by libvorbisfile from memory and decoded round
// its loop for a while, as the game's stream would be fed.
#include "fuzzgame.h"
#include "sound/Oggsong.h"
#include "sound/Soundfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    char why[WHYSIZE];
    if (songformat(data, size) != SONG_OGG || checksong(SONG_OGG, data, size, why))
        return 0;
    Oggsong o;
    o.data.assign(data, data + size);
    if (o.open(0, why, sizeof why))
        return 0;
    std::vector<unsigned char> buf(4096 * 2 * o.channels);
    for (int k = 0; k < 8; k++)
        o.fill(buf.data(), (long)buf.size());
    return 0;
}
