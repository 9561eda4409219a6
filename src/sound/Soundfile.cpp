// Soundfile: WAV chunks walked as Allegro's reader walks them, module
// layouts walked as far as DUMB needs them whole, and Ogg pages walked as
// libvorbisfile reads them, every length against the bytes the file has;
// nothing here allocates by a count read from the file.
#include "sound/Soundfile.h"
#include "shell/Files.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dumb.h>

const char* const songformatnames[SONG_FORMATS] = {"none", "XM", "MOD", "S3M", "IT", "Ogg Vorbis"};

static unsigned le16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

static unsigned long le32(const unsigned char* p)
{
    return le16(p) | (unsigned long)le16(p + 2) << 16;
}

// The four bytes at 1080 of a MOD name its channels: "M.K." and its kin for
// 4, "6CHN", "8CHN", "16CH", "32CN" and the like for more ('#' a digit).
static int modsignature(const unsigned char* s)
{
    static const char* const marks[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81",
                                        "OKTA", "OCTA", "#CHN", "##CH", "##CN", "TDZ#"};
    for (const char* m : marks) {
        int k = 0;
        while (k < 4 && (m[k] == '#' ? s[k] >= '0' && s[k] <= '9' : s[k] == (unsigned char)m[k]))
            k++;
        if (k == 4)
            return 1;
    }
    return 0;
}

int songformat(const unsigned char* data, size_t size)
{
    if (size >= 17 && !memcmp(data, "Extended Module: ", 17))
        return SONG_XM;
    if (size >= 48 && !memcmp(data + 44, "SCRM", 4))
        return SONG_S3M;
    if (size >= 4 && !memcmp(data, "IMPM", 4))
        return SONG_IT;
    if (size >= 1084 && modsignature(data + 1080))
        return SONG_MOD;
    if (size >= 4 && !memcmp(data, "OggS", 4))
        return SONG_OGG;
    return SONG_NONE;
}

int checkwav(const unsigned char* d, size_t n, char* why)
{
    if (n > SOUNDFILEMAX) {
        snprintf(why, WHYSIZE, "larger than %d MB, more than any effect may be", SOUNDFILEMAX >> 20);
        return 1;
    }
    if (n < 12 || memcmp(d, "RIFF", 4) || memcmp(d + 8, "WAVE", 4)) {
        snprintf(why, WHYSIZE, "not a RIFF WAVE file");
        return 1;
    }
    int datas = 0;
    unsigned frame = 1; // bytes of one sample of every channel, as the last format chunk says
    size_t pos = 12;
    // Allegro stops at fewer than 4 bytes left (a pad byte after odd data).
    while (n - pos >= 4) {
        if (n - pos < 8) {
            snprintf(why, WHYSIZE, "a chunk header at byte %zu is cut short", pos);
            return 1;
        }
        const unsigned char* c = d + pos;
        unsigned long len = le32(c + 4);
        if (len > n - pos - 8) {
            snprintf(why, WHYSIZE, "the chunk at byte %zu claims %lu bytes, but only %zu follow", pos, len, n - pos - 8);
            return 1;
        }
        if (!memcmp(c, "fmt ", 4)) {
            if (len < 16) {
                snprintf(why, WHYSIZE, "the format chunk at byte %zu holds %lu bytes, fewer than 16", pos, len);
                return 1;
            }
            unsigned format = le16(c + 8), channels = le16(c + 10), bits = le16(c + 22);
            if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
                snprintf(why, WHYSIZE, "format %u, %u channels, %u bits: not 8- or 16-bit PCM, mono or stereo", format,
                         channels, bits);
                return 1;
            }
            frame = channels * bits / 8;
        } else if (!memcmp(c, "data", 4)) {
            if (++datas > 1) {
                snprintf(why, WHYSIZE, "a second data chunk at byte %zu", pos);
                return 1;
            }
            // Allegro reads whole samples, past the end of a chunk that is not
            if (len % frame) {
                snprintf(why, WHYSIZE, "the data chunk at byte %zu holds %lu bytes, not whole %u-byte samples", pos,
                         len, frame);
                return 1;
            }
        }
        pos += 8 + len;
    }
    if (!datas) {
        snprintf(why, WHYSIZE, "no data chunk");
        return 1;
    }
    return 0;
}

// ---- modules

// A walk through a module: the position reached, and the first fault.
class Walk {
public:
    const unsigned char* d;
    size_t n, pos;
    char* why;

    // 1 while `len` more bytes from pos are inside the file; else the fault.
    int has(size_t len, const char* what)
    {
        if (len <= n - pos)
            return 1;
        snprintf(why, WHYSIZE, "cut short in %s at byte %zu (%zu bytes needed, %zu left)", what, pos, len, n - pos);
        return 0;
    }
    int fault(const char* fmt, unsigned long value)
    {
        char what[100];
        snprintf(what, sizeof what, fmt, value);
        snprintf(why, WHYSIZE, "%s, at byte %zu", what, pos);
        return 1;
    }
};

static int checkxm(Walk& w)
{
    if (!w.has(60 + 276, "the song header"))
        return 1;
    const unsigned char* h = w.d;
    if (h[37] != 0x1a)
        return w.fault("byte 37 is 0x%02lx, not 0x1a", h[37]);
    if (le16(h + 58) != 0x0104)
        return w.fault("version 0x%04lx, not 0x0104", le16(h + 58));
    if (le32(h + 60) != 276)
        return w.fault("a song header of %lu bytes, not 276", le32(h + 60));
    unsigned length = le16(h + 64), channels = le16(h + 68), patterns = le16(h + 70), instruments = le16(h + 72);
    if (length > 256)
        return w.fault("%lu orders, more than 256", length);
    if (channels < 1 || channels > 32)
        return w.fault("%lu channels, not 1 to 32", channels);
    if (patterns > 256)
        return w.fault("%lu patterns, more than 256", patterns);
    if (instruments > 128)
        return w.fault("%lu instruments, more than 128", instruments);
    // DUMB takes the BPM's low byte and divides by it as the song plays.
    w.pos = 78;
    if (h[78] == 0)
        return w.fault("a BPM of %lu, whose low byte DUMB takes: 0, which it cannot play", le16(h + 78));
    w.pos = 60 + 276;
    for (unsigned p = 0; p < patterns; p++) {
        if (!w.has(9, "a pattern header"))
            return 1;
        const unsigned char* ph = w.d + w.pos;
        if (le32(ph) != 9)
            return w.fault("a pattern header of %lu bytes, not 9", le32(ph));
        if (ph[4])
            return w.fault("pattern packing %lu, not 0", ph[4]);
        unsigned rows = le16(ph + 5), size = le16(ph + 7);
        if (rows < 1 || rows > 256)
            return w.fault("a pattern of %lu rows, not 1 to 256", rows);
        w.pos += 9;
        if (!w.has(size, "a pattern's data"))
            return 1;
        // Each cell is five bytes, or a mask byte (top bit set) and the
        // fields its low five bits name; an empty pattern has no data.
        size_t at = w.pos, end = w.pos + size, cells = 0;
        while (at < end) {
            unsigned char b = w.d[at++];
            int fields = 5;
            if (b & 0x80)
                fields = (b & 1) + (b >> 1 & 1) + (b >> 2 & 1) + (b >> 3 & 1) + (b >> 4 & 1);
            else
                at--;
            at += fields;
            cells++;
        }
        if (at != end)
            return w.fault("a pattern's last cell cut short by %lu byte(s)", at - end);
        if (size && cells != (size_t)rows * channels)
            return w.fault("a pattern holding %lu cells, not its rows times its channels", cells);
        w.pos = end;
    }
    for (unsigned i = 0; i < instruments; i++) {
        if (!w.has(29, "an instrument header"))
            return 1;
        const unsigned char* ih = w.d + w.pos;
        unsigned long size = le32(ih);
        unsigned samples = le16(ih + 27);
        if (size < 29 || (samples && size < 243))
            return w.fault("an instrument header of %lu bytes, too short", size);
        if (samples > 16)
            return w.fault("an instrument of %lu samples, more than 16", samples);
        if (!w.has(size, "an instrument header"))
            return 1;
        if (samples && le32(ih + 29) != 40)
            return w.fault("a sample header of %lu bytes, not 40", le32(ih + 29));
        // The volume and panning envelopes that are on: at most 12 points,
        // each at most 64; vibrato of type 0 to 3.
        for (int e = 0; samples && e < 2; e++) {
            const unsigned char* points = ih + 129 + 48 * e;
            unsigned count = ih[225 + e];
            if (!(ih[233 + e] & 1))
                continue;
            if (count > 12)
                return w.fault("an envelope of %lu points, more than 12", count);
            for (unsigned k = 0; k < count; k++)
                if (le16(points + 4 * k + 2) > 64)
                    return w.fault("an envelope point of %lu, over 64", le16(points + 4 * k + 2));
        }
        if (samples && ih[235] > 3)
            return w.fault("vibrato of type %lu, not 0 to 3", ih[235]);
        w.pos += size;
        if (!w.has(40 * samples, "the sample headers"))
            return 1;
        unsigned long data = 0;
        for (unsigned s = 0; s < samples; s++)
            data += le32(w.d + w.pos + 40 * s);
        w.pos += 40 * samples;
        if (!w.has(data, "the sample data"))
            return 1;
        w.pos += data;
    }
    return 0;
}

// The rate a sample of an S3M or IT plays at middle C: DUMB divides by it
// (0 stops the program) and loops for ever on one of 2^31 or more; the
// trackers write at most 9999999.
static int playablespeed(unsigned long hz)
{
    return hz >= 1 && hz <= 9999999;
}

// An S3M: its header, orders and the paragraph (16-byte) offsets of its
// instruments, each an 80-byte header inside the file whose sample data
// (which DUMB takes memory for first) is inside it too.
static int checks3m(Walk& w)
{
    if (!w.has(96, "the song header"))
        return 1;
    unsigned orders = le16(w.d + 32), instruments = le16(w.d + 34);
    w.pos = 0x32;
    if (w.d[0x32] == 0)
        return w.fault("an initial tempo of %lu, which DUMB cannot play", 0);
    w.pos = 96;
    if (!w.has(orders + 2 * (size_t)instruments, "the order list and offsets"))
        return 1;
    for (unsigned i = 0; i < instruments; i++) {
        size_t at = 16 * (size_t)le16(w.d + 96 + orders + 2 * i);
        w.pos = at;
        if (at > w.n || !w.has(80, "an instrument header"))
            return at > w.n ? w.fault("an offset past the end of the file (%lu bytes)", w.n) : 1;
        const unsigned char* b = w.d + at;
        if (b[0] != 1)
            continue; // no sample
        w.pos = at + 32;
        if (!playablespeed(le32(b + 32)))
            return w.fault("a sample played at %lu Hz, which DUMB cannot play", le32(b + 32));
        size_t bytes = le32(b + 16) << (b[31] >> 1 & 1) << (b[31] >> 2 & 1);
        at = 16 * ((size_t)b[13] << 16 | le16(b + 14));
        w.pos = at;
        if (at > w.n || !w.has(bytes, "a sample's data"))
            return at > w.n ? w.fault("sample data past the end of the file (%lu bytes)", w.n) : 1;
    }
    return 0;
}

// An IT: its header, orders and the byte offsets of its instruments, samples
// (80-byte headers) and patterns (an 8-byte header, then the packed rows),
// each inside the file. DUMB ends the whole program on a compressed stereo
// sample, writes a file of its own (or aborts) for a pattern row that gives
// one channel two events, and prints lines of its own for a MIDI
// configuration marked but not asked for, so those are refused.
static int checkit(Walk& w)
{
    if (!w.has(192, "the song header"))
        return 1;
    unsigned orders = le16(w.d + 32), instruments = le16(w.d + 34), samples = le16(w.d + 36),
             patterns = le16(w.d + 38);
    w.pos = 0x33;
    if (w.d[0x33] == 0)
        return w.fault("an initial tempo of %lu, which DUMB cannot play", 0);
    w.pos = 0;
    if (w.d[46] & 8 && !(w.d[44] & 128))
        return w.fault("a MIDI configuration marked there but not asked for (0x%02lx), which DUMB refuses", w.d[46]);
    w.pos = 192;
    if (!w.has(orders + 4 * ((size_t)instruments + samples + patterns), "the order list and offsets"))
        return 1;
    const unsigned char* offsets = w.d + 192 + orders + 4 * (size_t)instruments;
    for (unsigned i = 0; i < samples + patterns; i++) {
        int sample = i < samples;
        w.pos = le32(offsets + 4 * i);
        if (!sample && !w.pos)
            continue; // an empty pattern
        if (w.pos > w.n)
            return w.fault("an offset past the end of the file (%lu bytes)", w.n);
        if (!w.has(sample ? 80 : 8, sample ? "a sample header" : "a pattern header"))
            return 1;
        const unsigned char* b = w.d + w.pos;
        if (sample) {
            int flags = b[0x12];
            if (flags & 1 && !playablespeed(le32(b + 0x3c))) {
                w.pos += 0x3c;
                return w.fault("a sample played at %lu Hz, which DUMB cannot play", le32(b + 0x3c));
            }
            if ((flags & 13) == 13)
                return w.fault("a compressed stereo sample (flags 0x%02lx), which DUMB cannot read", flags);
            // DUMB takes memory for the length first; a compressed sample
            // holds at most 8 samples a byte
            size_t length = le32(b + 0x30), at = le32(b + 0x48);
            size_t bytes = flags & 8 ? (length + 7) / 8 : length << (flags >> 1 & 1) << (flags >> 2 & 1);
            w.pos = at;
            if (flags & 1 && (at > w.n || !w.has(bytes, "a sample's data")))
                return at > w.n ? w.fault("sample data past the end of the file (%lu bytes)", w.n) : 1;
            continue;
        }
        size_t length = le16(b);
        w.pos += 8;
        if (!w.has(length, "a pattern's data"))
            return 1;
        // Each entry: a channel byte (0 ends the row; bit 7: a new mask
        // follows), then the note, instrument, volume and command its mask names.
        const unsigned char* p = w.d + w.pos;
        unsigned char masks[64] = {};
        unsigned long long events = 0; // the channels given an event in this row
        size_t at = 0;
        while (at < length) {
            unsigned char c = p[at++];
            if (!c) {
                events = 0;
                continue;
            }
            int channel = (c - 1) & 63;
            if (c & 128 && at++ < length)
                masks[channel] = p[at - 1];
            unsigned char m = masks[channel];
            at += (m & 1) + (m >> 1 & 1) + (m >> 2 & 1) + 2 * (m >> 3 & 1);
            if (m && events >> channel & 1) {
                w.pos += at;
                return w.fault("a row giving channel %lu two events", channel + 1);
            }
            if (m)
                events |= 1ULL << channel;
        }
        if (at > length)
            return w.fault("a pattern's last entry cut short by %lu byte(s)", at - length);
    }
    return 0;
}

// The checksum of an Ogg page (its own checksum field taken as zero).
static unsigned long oggcrc(const unsigned char* p, size_t n)
{
    static unsigned long table[256];
    if (!table[1])
        for (unsigned i = 0; i < 256; i++) {
            unsigned long r = (unsigned long)i << 24;
            for (int k = 0; k < 8; k++)
                r = (r & 0x80000000UL ? r << 1 ^ 0x04c11db7UL : r << 1) & 0xffffffffUL;
            table[i] = r;
        }
    unsigned long crc = 0;
    for (size_t i = 0; i < n; i++)
        crc = (crc << 8 ^ table[(crc >> 24 ^ (i >= 22 && i < 26 ? 0 : p[i])) & 255]) & 0xffffffffUL;
    return crc;
}

static int checkogg(Walk& w)
{
    unsigned long serial = 0;
    for (int page = 0; w.pos < w.n; page++) {
        if (!w.has(27, "an Ogg page header"))
            return 1;
        const unsigned char* h = w.d + w.pos;
        if (memcmp(h, "OggS", 4) || h[4])
            return w.fault("no Ogg page (version %lu) where one should begin", h[4]);
        if (!w.has(27 + (size_t)h[26], "an Ogg page's segment table"))
            return 1;
        size_t body = 0;
        for (int s = 0; s < h[26]; s++)
            body += h[27 + s];
        size_t len = 27 + h[26] + body;
        if (!w.has(len, "an Ogg page"))
            return 1;
        if (oggcrc(h, len) != le32(h + 22))
            return w.fault("an Ogg page whose checksum is wrong (page %lu)", page);
        if (page == 0) {
            const unsigned char* id = h + 27 + h[26];
            serial = le32(h + 14);
            if (!(h[5] & 2) || body < 30 || memcmp(id, "vorbis", 7))
                return w.fault("a first page that does not begin a Vorbis stream (flags 0x%02lx)", h[5]);
            unsigned long rate = le32(id + 12);
            int sizes = id[28], small = sizes & 15, large = sizes >> 4;
            if (le32(id + 7) != 0 || (id[11] != 1 && id[11] != 2))
                return w.fault("a Vorbis stream of %lu channels (or of another version), not 1 or 2", id[11]);
            if (rate < 8000 || rate > 192000)
                return w.fault("a Vorbis stream at %lu Hz, not 8000 to 192000", rate);
            if (small < 6 || large > 13 || small > large || !(id[29] & 1))
                return w.fault("a Vorbis identification header with block sizes 0x%02lx", sizes);
        } else if (le32(h + 14) != serial || h[5] & 2)
            return w.fault("a second stream in the file (page %lu): only one is played", page);
        w.pos += len;
        if (h[5] & 4)
            return w.pos == w.n ? 0 : w.fault("%lu bytes after the stream's last page", w.n - w.pos);
    }
    return w.fault("no last page: the stream is cut short after %lu bytes", w.n);
}

int checksong(int format, const unsigned char* data, size_t size, char* why)
{
    Walk w{data, size, 0, why};
    if (size > SOUNDFILEMAX) {
        snprintf(why, WHYSIZE, "larger than %d MB, more than any song may be", SOUNDFILEMAX >> 20);
        return 1;
    }
    if (format == SONG_XM)
        return checkxm(w);
    // DUMB's MOD reader crashes on every "FLT8" module
    if (format == SONG_MOD && !memcmp(data + 1080, "FLT8", 4)) {
        snprintf(why, WHYSIZE, "an 8-channel StarTrekker module (FLT8), which DUMB cannot read");
        return 1;
    }
    if (format == SONG_IT)
        return checkit(w);
    if (format == SONG_S3M)
        return checks3m(w);
    if (format == SONG_OGG)
        return checkogg(w);
    if (format != SONG_NONE)
        return 0; // DUMB refuses a damaged MOD whole, freeing all it took
    snprintf(why, WHYSIZE, "not a song of a format the game plays (an XM, MOD, S3M or IT module, or Ogg Vorbis)");
    return 1;
}

int readsoundfile(const char* path, std::vector<unsigned char>& data, char* why)
{
    int r = readbounded(path, data, SOUNDFILEMAX);
    if (r == READ_CANNOTOPEN)
        snprintf(why, WHYSIZE, "cannot open: %s", strerror(errno));
    else if (r == READ_TOOLONG)
        snprintf(why, WHYSIZE, "larger than %d MB, more than any sound the game plays", SOUNDFILEMAX >> 20);
    else if (r != READ_OK)
        snprintf(why, WHYSIZE, "cannot read: %s", strerror(errno ? errno : EIO));
    return r != READ_OK;
}

DUH* readsong(int format, const unsigned char* data, size_t size)
{
    static DUH* (*const readers[SONG_FORMATS])(DUMBFILE*) = {NULL, dumb_read_xm_quick, dumb_read_mod_quick,
                                                              dumb_read_s3m_quick, dumb_read_it_quick};
    DUMBFILE* f = format > SONG_NONE && format < SONG_FORMATS && readers[format] ? dumbfile_open_memory((const char*)data, (long)size) : NULL;
    DUH* duh = f ? readers[format](f) : NULL;
    if (f)
        dumbfile_close(f);
    return duh;
}

int loadsong(const char* path, std::vector<unsigned char>& data, char* why)
{
    if (readsoundfile(path, data, why))
        return SONG_NONE;
    int format = songformat(data.data(), data.size());
    char fault[WHYSIZE];
    if (checksong(format, data.data(), data.size(), fault)) {
        snprintf(why, WHYSIZE, "%s%s%s", format ? songformatnames[format] : "",
                 format == SONG_OGG ? " song refused: " : format ? " module refused: " : "", fault);
        return SONG_NONE;
    }
    return format;
}
