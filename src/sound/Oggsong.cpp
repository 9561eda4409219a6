// Oggsong: libvorbisfile reads the song from memory through the callbacks
// below; its loop points come from the LOOPSTART and LOOPLENGTH comments (in
// sample frames, as other engines write them), else the whole song loops.
#include "sound/Oggsong.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vorbis/vorbisfile.h>

static size_t oggread(void* to, size_t size, size_t count, void* u)
{
    Oggsong* o = (Oggsong*)u;
    size_t left = o->data.size() - o->at, want = size * count;
    size_t k = want < left ? want : left;
    memcpy(to, o->data.data() + o->at, k);
    o->at += k;
    return size ? k / size : 0;
}

static int oggseek(void* u, ogg_int64_t offset, int whence)
{
    Oggsong* o = (Oggsong*)u;
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? o->at : (long long)o->data.size();
    if (base + offset < 0 || base + offset > (long long)o->data.size())
        return -1;
    o->at = (long)(base + offset);
    return 0;
}

static long oggtell(void* u)
{
    return ((Oggsong*)u)->at;
}

// A comment's whole number of sample frames, or -1.
static long long comment(vorbis_comment* vc, const char* tag)
{
    const char* v = vorbis_comment_query(vc, tag, 0);
    if (!v || !*v)
        return -1;
    char* end;
    long long n = strtoll(v, &end, 10);
    return *end || n < 0 ? -1 : n;
}

Oggsong::Oggsong()
    : at(0), vf(nullptr), stream(nullptr), channels(0), rate(0), samples(0), volume(255), loopstart(0), loopend(0)
{
}

Oggsong::~Oggsong()
{
    if (stream)
        stop_audio_stream(stream);
    if (vf) {
        ov_clear(vf);
        delete vf;
    }
}

int Oggsong::open(long pos, char* why, size_t whysize)
{
    static const ov_callbacks calls = {oggread, oggseek, nullptr, oggtell};
    vf = new OggVorbis_File;
    at = 0;
    if (ov_open_callbacks(this, vf, nullptr, 0, calls) < 0) {
        delete vf;
        vf = nullptr;
        snprintf(why, whysize, "libvorbisfile refuses this Ogg Vorbis song");
        return 1;
    }
    vorbis_info* info = ov_info(vf, -1);
    channels = info->channels;
    rate = (int)info->rate;
    long long total = ov_pcm_total(vf, -1);
    if (total <= 0) {
        snprintf(why, whysize, "the Ogg Vorbis song holds no sound");
        return 1;
    }
    long long start = comment(ov_comment(vf, -1), "LOOPSTART"), length = comment(ov_comment(vf, -1), "LOOPLENGTH");
    // Loop points that do not fit the song are not taken: it loops whole,
    // or from its LOOPSTART to its end.
    int fits = start >= 0 && start < total;
    loopstart = fits ? start : 0;
    loopend = fits && length > 0 && start + length <= total ? start + length : total;
    long long from = (long long)pos * rate / 65536;
    if (from < 0 || from >= loopend)
        from = 0;
    if (from && ov_pcm_seek(vf, from)) {
        snprintf(why, whysize, "cannot start the Ogg Vorbis song at %ld", pos);
        return 1;
    }
    return 0;
}

int Oggsong::start(long pos, int buffersamples, char* why, size_t whysize)
{
    if (open(pos, why, whysize))
        return 1;
    samples = buffersamples;
    stream = play_audio_stream(samples, 16, channels == 2, rate, 255, 128);
    if (!stream) {
        snprintf(why, whysize, "cannot start the music stream");
        return 1;
    }
    poll();
    return 0;
}

// Allegro's streams take unsigned 16-bit samples, which is what vorbisfile
// is asked for. A song that gives no sound where it should ends in silence.
void Oggsong::fill(unsigned char* buf, long size)
{
    int frame = 2 * channels, stuck = 0;
    long got = 0;
    while (got < size && stuck < 2) {
        long long now = ov_pcm_tell(vf);
        if (now >= loopend) {
            stuck += ov_pcm_seek(vf, loopstart) != 0;
            continue;
        }
        long want = size - got;
        if ((long long)want > (loopend - now) * frame)
            want = (long)((loopend - now) * frame);
        int section;
        long n = ov_read(vf, (char*)buf + got, (int)want, 0, 2, 0, &section);
        if (n == OV_HOLE)
            continue;
        if (n <= 0) {
            stuck++;
            if (ov_pcm_seek(vf, loopstart))
                stuck = 2;
            continue;
        }
        stuck = 0;
        got += n;
    }
    for (long k = got; k + 1 < size; k += 2) {
        buf[k] = 0;
        buf[k + 1] = 0x80;
    }
}

void Oggsong::poll()
{
    unsigned char* buf = (unsigned char*)get_audio_stream_buffer(stream);
    if (!buf)
        return;
    fill(buf, (long)samples * 2 * channels);
    free_audio_stream_buffer(stream);
}

void Oggsong::setvolume(int v)
{
    volume = v;
    voice_set_volume(stream->voice, v);
}

long Oggsong::position()
{
    long long now = ov_pcm_tell(vf);
    return now < 0 ? 0 : (long)(now * 65536 / rate);
}
