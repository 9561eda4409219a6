// Pcmclip: offline rendering through DUMB's own renderer (the same mixing the
// game's stream uses, stopped at the song's loop) or libvorbisfile, reading and writing plain
// PCM WAV files, and loudness and spectrum measures over a clip.
#include "common/Pcmclip.h"
#include "sound/Soundfile.h"
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include "sound/Soundfile.h"
#include <dumb.h>
#include <string>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

// Fills a clip with interleaved 16-bit samples, either from a song or from a WAV file, and then
// measures it or turns it into file bytes. render and loadwav replace pcm, frequency and channels,
// and the const methods work from those three fields, so a loader has to succeed before they mean
// anything. The frequency measures go in two steps: spectrum makes a power array, and band and
// profile sort its bins by the clip's own frequency. likeness stands apart and compares two such
// lists of values.
static const double pi = 3.14159265358979323846;

Pcmclip::Pcmclip() : frequency(44100), channels(2), looped(0)
{
}

// An Ogg Vorbis song decoded whole (at most maxseconds), then brought to
// freq by linear interpolation when its own rate differs.
static int renderogg(Pcmclip& c, const char* path, int freq, double maxseconds)
{
    OggVorbis_File vf;
    if (ov_fopen(path, &vf) < 0) {
        fprintf(stderr, "%s: not an Ogg Vorbis song libvorbisfile can read\n", path);
        return 1;
    }
    vorbis_info* info = ov_info(&vf, -1);
    int rate = (int)info->rate;
    c.channels = info->channels < 2 ? 1 : 2;
    std::vector<short> pcm;
    char buf[8192];
    // Counts interleaved samples, not frames: 2 seconds of 44100 Hz stereo is 176400. The limit is
    // tested between reads, so the last read may run a little past it.
    long limit = (long)(maxseconds * rate) * info->channels, n;
    int section;
    // ov_read is asked for little-endian signed 16-bit words. Zero means the end of the song; a
    // negative result, such as a gap in the data, is skipped and reading goes on.
    while ((long)pcm.size() < limit && (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) != 0)
        if (n > 0)
            for (long k = 0; k + 1 < n; k += 2)
                pcm.push_back((short)(unsigned short)((unsigned char)buf[k] | (unsigned char)buf[k + 1] << 8));
    // Stopping short of the limit means the song ran to its end, which counts as the place where
    // it starts over.
    c.looped = (long)pcm.size() < limit;
    // Only the first two channels are kept.
    std::vector<short> kept;
    for (size_t k = 0; k + info->channels <= pcm.size(); k += info->channels)
        for (int ch = 0; ch < c.channels; ch++)
            kept.push_back(pcm[k + ch]);
    ov_clear(&vf);
    // The length scales with the rates: 1000 frames at 22050 Hz become 2000 at 44100 Hz.
    long frames = (long)kept.size() / c.channels, out = (long)((double)frames * freq / rate);
    c.pcm.resize((size_t)out * c.channels);
    for (long i = 0; i < out; i++) {
        // Position of the output frame in the source. From 22050 to 44100 Hz, output frame 3 falls
        // at 1.5, so it is half of frame 1 and half of frame 2. The neighbour b is held at the
        // last frame, because the final positions can fall beyond it.
        double at = (double)i * rate / freq;
        long a = (long)at, b = std::min(a + 1, frames - 1);
        double f = at - a;
        for (int ch = 0; ch < c.channels; ch++)
            c.pcm[i * c.channels + ch] = (short)lround(kept[a * c.channels + ch] * (1 - f) + kept[b * c.channels + ch] * f);
    }
    return 0;
}

int Pcmclip::render(const char* path, int freq, double maxseconds)
{
    // Emptied before anything can fail, so a failed render does not leave the previous song's
    // samples behind.
    pcm.clear();
    looped = 0;
    frequency = freq;
    // DUMB is asked for stereo whatever the module; renderogg overwrites this with the count it
    // keeps.
    channels = 2;
    // Told by its content, checked and read as the game reads it.
    std::vector<unsigned char> data;
    char why[WHYSIZE];
    int format = loadsong(path, data, why);
    if (!format) {
        fprintf(stderr, "%s: cannot load the song: %s\n", path, why);
        return 1;
    }
    if (format == SONG_OGG)
        return renderogg(*this, path, freq, maxseconds);
    DUH* duh = readsong(format, data.data(), data.size());
    if (!duh) {
        fprintf(stderr, "%s: DUMB refuses this %s module\n", path, songformatnames[format]);
        return 1;
    }
    DUH_SIGRENDERER* sr = duh_start_sigrenderer(duh, 0, channels, 0);
    if (!sr) {
        fprintf(stderr, "%s: DUMB cannot start rendering the module\n", path);
        unload_duh(duh);
        return 1;
    }
    // Left alone DUMB plays a module for ever; a render ends where it loops.
    dumb_it_set_loop_callback(duh_get_it_sigrenderer(sr), &dumb_it_callback_terminate, NULL);
    // A speed of zero would hold the module on one row without reaching a loop, so that ends the
    // render too.
    dumb_it_set_xm_speed_zero_callback(duh_get_it_sigrenderer(sr), &dumb_it_callback_terminate, NULL);
    const long chunk = 4096;
    // Counted in frames and tested once a chunk, with no trimming afterwards: a limit of 44100
    // frames yields 11 chunks, 45056 frames, if the song lasts that long.
    long limit = (long)(maxseconds * freq);
    std::vector<short> buf(chunk * channels);
    while ((long)pcm.size() / channels < limit) {
        // DUMB counts time in 65536ths of a second, so 65536 / freq is the length of one output
        // frame. The result n counts frames, hence the factor of channels when copying.
        long n = duh_render(sr, 16, 0, 1.0f, 65536.0f / freq, chunk, buf.data());
        pcm.insert(pcm.end(), buf.begin(), buf.begin() + n * channels);
        // A short chunk means a callback ended the song, or it ran out by itself.
        if (n < chunk) {
            looped = 1;
            break;
        }
    }
    // The renderer reads from the module, so it has to end before the module is unloaded.
    duh_end_sigrenderer(sr);
    unload_duh(duh);
    return 0;
}

// Little-endian whatever the host's byte order: the bytes 0x44 0xAC give 0xAC44, which is 44100.
static unsigned long get16(const unsigned char* p)
{
    return p[0] | (unsigned long)p[1] << 8;
}

static unsigned long get32(const unsigned char* p)
{
    return get16(p) | get16(p + 2) << 16;
}

// Reads the whole file into memory, then walks its chunks until the first data chunk. A fault sets
// why, which ends the walk and leads to the single exit that prints the message and empties pcm.
// The channels and frequency fields may already have changed by then.
int Pcmclip::loadwav(const char* path)
{
    pcm.clear();
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s: cannot open the WAV file\n", path);
        return 1;
    }
    std::vector<unsigned char> file;
    unsigned char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, f)) > 0)
        file.insert(file.end(), block, block + got);
    fclose(f);
    const char* why = NULL;
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE".
    size_t at = 12, size = file.size();
    int format = 0, bits = 0;
    if (size < 12 || memcmp(file.data(), "RIFF", 4) || memcmp(file.data() + 8, "WAVE", 4))
        why = "not a RIFF WAVE file";
    while (!why && at + 8 <= size) {
        // Each chunk is a 4-byte name, a 4-byte length and then its body, so the body starts at c
        // + 8. The length is cut to what remains in the file, which keeps the reads below inside
        // the buffer.
        const unsigned char* c = file.data() + at;
        // A recorder killed early leaves the data size unwritten: take what is there.
        size_t len = std::min((size_t)get32(c + 4), size - at - 8);
        if (!memcmp(c, "fmt ", 4) && len >= 16) {
            format = (int)get16(c + 8);
            channels = (int)get16(c + 10);
            frequency = (int)get32(c + 12);
            bits = (int)get16(c + 22);
        } else if (!memcmp(c, "data", 4)) {
            // The format is judged only here, so a "fmt " chunk must come before the data; without
            // one, format is still 0 and the file is refused. Passing this test also guarantees a
            // channel count of 1 or 2 for the division at the end.
            if (format != 1 || bits != 16 || channels < 1 || channels > 2 || frequency < 1000 || frequency > 192000)
                why = "not 16-bit PCM, mono or stereo, at a sane rate";
            else
                for (size_t k = 0; k + 1 < len; k += 2)
                    pcm.push_back((short)get16(c + 8 + k));
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves the position on by 8 + 5 +
        // 1 = 14.
        at += 8 + len + (len & 1);
    }
    if (!why && pcm.empty())
        why = "no sound data";
    if (why) {
        fprintf(stderr, "%s: %s\n", path, why);
        pcm.clear();
        return 1;
    }
    // Drops half a stereo frame at a cut-off end: 7 samples become 6.
    pcm.resize(pcm.size() - pcm.size() % channels);
    return 0;
}

static void put16(std::vector<unsigned char>& out, unsigned long v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

static void put32(std::vector<unsigned char>& out, unsigned long v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Writes the plain 44-byte header and then the samples. The RIFF size leaves out its own first 8
// bytes, hence 36 + data: 1000 samples give 2000 bytes of data, a RIFF size of 2036 and a file of
// 2044 bytes.
void Pcmclip::wavbytes(std::vector<unsigned char>& out) const
{
    unsigned long data = pcm.size() * 2;
    out.clear();
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, frequency);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(out, (unsigned long)frequency * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data);
    for (short s : pcm)
        put16(out, (unsigned short)s);
}

// Follows libvorbis's fixed order: settings, comments, analysis state, three header packets, then
// sound in blocks. Packets gather in the Ogg stream os, and flush moves finished pages into out.
// Returns 1 if the encoder refuses the rate, channels or quality, and out is then untouched.
int Pcmclip::oggbytes(std::vector<unsigned char>& out, float quality, long loopstart, long looplength) const
{
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page og;
    ogg_packet op;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, frequency, quality)) {
        vorbis_info_clear(&vi);
        fprintf(stderr, "vekmusic: libvorbisenc cannot encode %d channels at %d Hz\n", channels, frequency);
        return 1;
    }
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "vekmusic");
    vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(loopstart).c_str());
    // A zero length is written out as the rest of the clip: with 1000 frames and a start at 200,
    // it becomes 800.
    vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(looplength ? looplength : frames() - loopstart).c_str());
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 0x56656b21); // a fixed serial number: the same clip makes the same file
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    out.clear();
    // The page function is a parameter because the two differ: ogg_stream_pageout gives a page
    // only once enough data has gathered, while ogg_stream_flush forces out whatever is waiting.
    auto flush = [&](int (*take)(ogg_stream_state*, ogg_page*)) {
        while (take(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    flush(ogg_stream_flush); // the headers on pages of their own, as the format asks
    long done = 0, total = frames();
    while (1) {
        long n = std::min(4096L, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            // Vorbis wants one array of floats per channel, so the interleaved samples are split
            // here and scaled to -1..1.
            for (long i = 0; i < n; i++)
                for (int ch = 0; ch < channels; ch++)
                    buf[ch][i] = pcm[(done + i) * channels + ch] / 32768.0f;
        }
        // Writing zero frames tells the encoder that the sound has ended. The loop therefore makes
        // one more pass after the last samples, drains the closing blocks and only then breaks
        // off.
        vorbis_analysis_wrote(&vd, (int)std::max(0L, n));
        done += std::max(0L, n);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op))
                ogg_stream_packetin(&os, &op);
            flush(ogg_stream_pageout);
        }
        if (n <= 0)
            break;
    }
    flush(ogg_stream_flush);
    // Freed in the reverse of the order they were set up, as the block and the analysis state
    // depend on vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return 0;
}

// A frame is one sample for every channel. The test guards the division, since channels is public
// and a failed loadwav can leave it at 0.
long Pcmclip::frames() const
{
    return channels > 0 ? (long)pcm.size() / channels : 0;
}

double Pcmclip::seconds() const
{
    return frequency > 0 ? (double)frames() / frequency : 0;
}

// Root mean square over the samples of all channels together: 16384 and -16384 give 0.5. An empty
// clip gives 0.
double Pcmclip::rms() const
{
    double sum = 0;
    for (short s : pcm)
        sum += (double)s * s;
    return pcm.empty() ? 0 : sqrt(sum / pcm.size()) / 32768;
}

// Widened to int first, so that -32768 has a magnitude that fits.
int Pcmclip::peak() const
{
    int top = 0;
    for (short s : pcm)
        top = std::max(top, std::abs((int)s));
    return top;
}

// In-place radix-2 transform of a power-of-two length.
static void fft(std::vector<std::complex<double>>& a)
{
    size_t n = a.size();
    // Puts the elements in bit-reversed order. j counts with its carry running downwards from the
    // top bit: for n = 8, i = 1, 2, 3 pairs with j = 4, 2, 6. Swapping only when i < j keeps a
    // pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into transforms of length len, doubling until one covers
    // the array. u steps through the roots of unity by repeated multiplication.
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * pi / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (size_t k = 0; k < len / 2; k++, u *= w) {
                std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

// Adds up the power of windows laid end to end. Frames after the last full window are ignored, so
// a clip shorter than 16384 frames gives all zeros. Bin 0, the constant offset, also stays zero.
void Pcmclip::spectrum(std::vector<double>& power) const
{
    const size_t n = SPECTRUM_SIZE;
    std::vector<std::complex<double>> a(n);
    power.assign(n / 2, 0.0);
    for (long start = 0; start + (long)n <= frames(); start += n) {
        for (size_t i = 0; i < n; i++) {
            double x = 0;
            for (int c = 0; c < channels; c++)
                x += pcm[(start + i) * channels + c];
            // A Hann window fades both ends to zero, which keeps the cut edges from smearing a
            // tone over distant bins.
            a[i] = x * (0.5 - 0.5 * cos(2 * pi * i / (n - 1)));
        }
        fft(a);
        for (size_t k = 1; k < n / 2; k++)
            power[k] += std::norm(a[k]);
    }
}

// Takes a fresh spectrum at each call; for several bands of one clip, call spectrum once and use
// the other overload.
double Pcmclip::band(double lo, double hi) const
{
    std::vector<double> power;
    spectrum(power);
    return band(power, lo, hi);
}

double Pcmclip::band(const std::vector<double>& power, double lo, double hi) const
{
    double inside = 0, all = 0;
    for (size_t k = 1; k < power.size(); k++) {
        double f = (double)k * frequency / SPECTRUM_SIZE;
        all += power[k];
        // The upper edge is left out, so neighbouring bands do not count a bin twice.
        if (f >= lo && f < hi)
            inside += power[k];
    }
    return all > 0 ? inside / all : 0;
}

void Pcmclip::profile(const std::vector<double>& power, std::vector<double>& bands,
                      std::vector<double>& pitches) const
{
    bands.assign(PROFILE_BANDS, 0.0);
    pitches.assign(12, 0.0);
    for (size_t k = 1; k < power.size(); k++) {
        double f = (double)k * frequency / SPECTRUM_SIZE;
        // Three bands to the octave: 100 Hz lands in band 3 and 1000 Hz in band 12. floor matters
        // below 50 Hz: 45 Hz gives -0.46, which a plain cast would put in band 0 instead of
        // leaving out.
        int b = (int)floor(3 * log2(f / PROFILE_LOW));
        if (b >= 0 && b < PROFILE_BANDS)
            bands[b] += power[k];
        // notes from A-2 to C-8 by their pitch class, C first
        if (f >= 110 && f <= 4200)
            pitches[((int)lround(12 * log2(f / 261.63)) % 12 + 12) % 12] += power[k];
    }
}

void Pcmclip::loudness(double step, std::vector<double>& out) const
{
    out.clear();
    // Samples in a stretch, at least one frame so that a tiny step still moves forward. A step of
    // 0.5 at 44100 Hz stereo is 44100 samples; an incomplete stretch at the end is dropped.
    long n = std::max(1L, (long)(step * frequency)) * channels;
    for (size_t start = 0; start + n <= pcm.size(); start += n) {
        double sum = 0;
        for (long i = 0; i < n; i++)
            sum += (double)pcm[start + i] * pcm[start + i];
        out.push_back(sqrt(sum / n) / 32768);
    }
}

// Compares only as many values as the shorter list has. A difference in level is a constant once
// logarithms are taken and goes away with the mean, so {1, 10, 100} and {5, 50, 500} score 1.
// Lists that are empty or flat have no spread to compare and give 0.
double likeness(const std::vector<double>& a, const std::vector<double>& b)
{
    size_t n = std::min(a.size(), b.size());
    double ta = 0, tb = 0;
    for (size_t i = 0; i < n; i++) {
        ta = std::max(ta, a[i]);
        tb = std::max(tb, b[i]);
    }
    // a floor 60 dB under the loudest value keeps empty bands from ruling
    std::vector<double> x(n), y(n);
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; i++) {
        // The tiny addend keeps the logarithm finite when the whole list is zero.
        x[i] = log10(std::max(a[i], ta * 1e-6) + 1e-30);
        y[i] = log10(std::max(b[i], tb * 1e-6) + 1e-30);
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; i++) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / sqrt(sxx * syy) : 0;
}
