// Xmsong: checking a module against the XM format's limits and writing it
// byte for byte as FastTracker 2 does (276-byte song header, 9-byte pattern
// headers, 263-byte instrument headers, 40-byte sample headers, delta samples).
#include "common/Xmsong.h"
#include <cstdio>
#include <cstring>

// Holds a song as patterns, an order list and instruments, and turns it into the bytes of an XM
// module. A caller sets the fields and sizes the pattern cells, fills them through cell, runs
// check, and calls bytes only if check returns 0, because bytes tests nothing itself. The put
// helpers append little-endian values to one growing buffer, so the order of the calls is the
// file's layout.
Xminstrument::Xminstrument()
    : name(), points(0), envx(), envy(), sustain(-1), vibtype(0), vibsweep(0),
      vibdepth(0), vibrate(0), fadeout(0), looptype(0), loopfrom(0), looplen(0), volume(64), finetune(0),
      pan(128), relnote(0)
{
}

// These defaults pass check, but the order list and patterns start empty, so a new song is refused
// until both are filled.
Xmsong::Xmsong() : name(), tracker("vekmusic"), channels(2), speed(6), tempo(125), restart(0)
{
}

// Cells lie row after row: with 4 channels, row 2 channel 3 is cell 11. Nothing is bounds-checked,
// and changing channels after filling a pattern would shift every cell.
Xmcell& Xmsong::cell(int pattern, int row, int channel)
{
    return patterns[pattern].cells[(size_t)row * channels + channel];
}

// what is the format and must hold exactly one %ld. The constant result lets check report and
// return in one statement.
static int bad(char* why, int whylen, const char* what, long value)
{
    snprintf(why, whylen, what, value);
    return 1;
}

// Stops at the first fault and describes it in why. The limits guard the writer too: values are
// cut to one or two bytes there without a warning.
int Xmsong::check(char* why, int whylen)
{
    if (channels < 2 || channels > XM_MAXCHANNELS || channels % 2)
        return bad(why, whylen, "the channel count must be even, from 2 to 32, not %ld", channels);
    if (speed < 1 || speed > 31)
        return bad(why, whylen, "the speed must be from 1 to 31 ticks a row, not %ld", speed);
    if (tempo < 32 || tempo > 255)
        return bad(why, whylen, "the tempo must be from 32 to 255, not %ld", tempo);
    if (orders.empty() || orders.size() > XM_MAXORDERS)
        return bad(why, whylen, "the order list must hold 1 to 256 patterns, not %ld", (long)orders.size());
    if (restart < 0 || restart >= (int)orders.size())
        return bad(why, whylen, "the restart position %ld is outside the order list", restart);
    if (patterns.empty() || patterns.size() > XM_MAXPATTERNS)
        return bad(why, whylen, "a song holds 1 to 256 patterns, not %ld", (long)patterns.size());
    if (instruments.size() > XM_MAXINSTRUMENTS)
        return bad(why, whylen, "a song holds at most 128 instruments, not %ld", (long)instruments.size());
    for (unsigned char o : orders)
        if (o >= patterns.size())
            return bad(why, whylen, "the order list names pattern %ld, which does not exist", o);
    for (size_t p = 0; p < patterns.size(); p++) {
        const Xmpattern& pat = patterns[p];
        // cells must match rows times channels exactly, as the reader of the file finds rows only
        // by counting cells.
        if (pat.rows < 1 || pat.rows > XM_MAXROWS || pat.cells.size() != (size_t)pat.rows * channels)
            return bad(why, whylen, "pattern %ld must have 1 to 256 rows of every channel", (long)p);
        // Instruments count from 1 and 0 means none, so a number equal to the list's size is
        // valid. In the volume column 0 is empty, 0x10 to 0x50 set volumes 0 to 64, and commands
        // start at 0x60; the gaps are refused. Effect 35 is the letter Z, the last in the 0-9, A-Z
        // numbering.
        for (const Xmcell& c : pat.cells)
            if (c.note > XM_KEYOFF || c.instrument > instruments.size() || (c.volume && c.volume < 0x10) ||
                (c.volume > 0x50 && c.volume < 0x60) || c.effect > 35)
                return bad(why, whylen, "pattern %ld holds a note, instrument or effect out of range", (long)p);
    }
    for (size_t i = 0; i < instruments.size(); i++) {
        const Xminstrument& in = instruments[i];
        long n = (long)in.data.size();
        // No points at all means no envelope and is allowed; a single point is not. The upper
        // bound also keeps the loop below inside envx and envy.
        if (in.points == 1 || in.points < 0 || in.points > XM_MAXPOINTS)
            return bad(why, whylen, "instrument %ld: an envelope has 2 to 12 points", (long)i + 1);
        for (int k = 0; k < in.points; k++)
            if ((k == 0 ? in.envx[0] != 0 : in.envx[k] <= in.envx[k - 1]) || in.envx[k] > 65535 ||
                in.envy[k] < 0 || in.envy[k] > 64)
                return bad(why, whylen, "instrument %ld: envelope points start at tick 0, go forward, "
                                        "and hold volumes 0 to 64", (long)i + 1);
        // A negative sustain means none. Without an envelope, any sustain from 0 up is refused.
        if (in.sustain >= in.points)
            return bad(why, whylen, "instrument %ld: the envelope's sustain point is not one of its points",
                       (long)i + 1);
        if (in.vibtype < 0 || in.vibtype > 3 || in.vibsweep < 0 || in.vibsweep > 255 || in.vibdepth < 0 ||
            in.vibdepth > 15 || in.vibrate < 0 || in.vibrate > 63)
            return bad(why, whylen, "instrument %ld: vibrato is type 0-3, sweep 0-255, depth 0-15, rate 0-63",
                       (long)i + 1);
        if (in.fadeout < 0 || in.fadeout > 4095 || in.volume < 0 || in.volume > 64 || in.finetune < -128 ||
            in.finetune > 127 || in.pan < 0 || in.pan > 255 || in.relnote < -96 || in.relnote > 95)
            return bad(why, whylen, "instrument %ld: fade, volume, finetune, pan or relative note out of range",
                       (long)i + 1);
        if (n < 1 || n > (1L << 24))
            return bad(why, whylen, "instrument %ld: the sample must hold 1 to 16M samples", (long)i + 1);
        // Loop points are checked only when a loop is set, and count samples: a start of 10 and a
        // length of 20 just fit in 30 samples.
        if (in.looptype < 0 || in.looptype > 2 ||
            (in.looptype && (in.loopfrom < 0 || in.looplen < 1 || in.loopfrom + (long)in.looplen > n)))
            return bad(why, whylen, "instrument %ld: the sample's loop lies outside the sample", (long)i + 1);
    }
    return 0;
}

static void put8(std::vector<unsigned char>& out, int v)
{
    out.push_back((unsigned char)v);
}

// Low byte first, so 0x0104 is stored as 04 01.
static void put16(std::vector<unsigned char>& out, int v)
{
    put8(out, v & 0xff);
    put8(out, (v >> 8) & 0xff);
}

static void put32(std::vector<unsigned char>& out, long v)
{
    put16(out, (int)(v & 0xffff));
    put16(out, (int)((v >> 16) & 0xffff));
}

// Appends exactly size bytes, cutting long text and filling short text with zeros. Text that fills
// the field gets no terminator, which is how the 17 characters of the signature fit.
static void puttext(std::vector<unsigned char>& out, const char* text, size_t size)
{
    size_t n = strnlen(text, size);
    out.insert(out.end(), text, text + n);
    out.insert(out.end(), size - n, 0);
}

// A cell with all five fields is stored as they are; any other cell as a
// mask byte (high bit set, one bit per field present) and those fields.
static void putcell(std::vector<unsigned char>& out, const Xmcell& c)
{
    // The order here is the order in the file, and the index is the field's bit in the mask.
    const unsigned char f[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
    int mask = 0;
    for (int k = 0; k < 5; k++)
        if (f[k])
            mask |= 1 << k;
    // The reader tells the two forms apart by the high bit of the first byte, so this form depends
    // on the note being below 0x80.
    if (mask == 31) {
        out.insert(out.end(), f, f + 5);
        return;
    }
    // Note 49 with instrument 1 becomes 0x83, 49, 1, and an empty cell is the single byte 0x80.
    put8(out, 0x80 | mask);
    for (int k = 0; k < 5; k++)
        if (f[k])
            put8(out, f[k]);
}

void Xmsong::bytes(std::vector<unsigned char>& out)
{
    out.clear();
    puttext(out, "Extended Module: ", 17);
    puttext(out, name, 20);
    put8(out, 0x1a);
    puttext(out, tracker, 20);
    put16(out, 0x0104);
    put32(out, 276); // the header's size, counted from this field on
    put16(out, (int)orders.size());
    put16(out, restart);
    put16(out, channels);
    put16(out, (int)patterns.size());
    put16(out, (int)instruments.size());
    put16(out, 1); // linear frequency table
    put16(out, speed);
    put16(out, tempo);
    // The table is written at full length whatever the song uses: 4 bytes of size, 16 of settings
    // and 256 orders make up the 276 declared above.
    for (int o = 0; o < XM_MAXORDERS; o++)
        put8(out, o < (int)orders.size() ? orders[o] : 0);

    for (const Xmpattern& p : patterns) {
        // Packed into a buffer first because the size goes ahead of the data. At most 5 bytes a
        // cell, 256 rows of 32 channels take 40960 bytes, which fits the 16-bit size field.
        std::vector<unsigned char> packed;
        for (const Xmcell& c : p.cells)
            putcell(packed, c);
        put32(out, 9);
        put8(out, 0);
        put16(out, p.rows);
        put16(out, (int)packed.size());
        out.insert(out.end(), packed.begin(), packed.end());
    }

    for (const Xminstrument& in : instruments) {
        // Remembered so that the header can be padded to its declared length below.
        size_t start = out.size();
        put32(out, 263);
        puttext(out, in.name, 22);
        put8(out, 0);
        put16(out, 1);
        put32(out, 40);
        out.insert(out.end(), 96, 0); // every note plays the one sample
        for (int k = 0; k < XM_MAXPOINTS; k++) {
            put16(out, k < in.points ? in.envx[k] : 0);
            put16(out, k < in.points ? in.envy[k] : 0);
        }
        out.insert(out.end(), 48, 0); // no panning envelope
        put8(out, in.points);
        put8(out, 0);
        put8(out, in.sustain < 0 ? 0 : in.sustain);
        out.insert(out.end(), 5, 0); // no envelope loop; no panning envelope
        // Bit 0 turns the envelope on and bit 1 its sustain point, so 3 means both. The flag is
        // what separates no sustain, written as 0 above, from a sustain at point 0.
        put8(out, (in.points ? 1 : 0) | (in.points && in.sustain >= 0 ? 2 : 0));
        put8(out, 0);
        put8(out, in.vibtype);
        put8(out, in.vibsweep);
        put8(out, in.vibdepth);
        put8(out, in.vibrate);
        put16(out, in.fadeout);
        // The fields so far take 241 bytes; 22 zeros fill the rest. A field added above must keep
        // the total within 263, or this would cut it off.
        out.resize(start + 263, 0);

        long n = (long)in.data.size();
        // The sample header starts here, followed directly by its data, as each instrument has one
        // sample. 100 samples are declared as 200 bytes.
        put32(out, n * 2); // lengths and loop points count bytes
        put32(out, in.looptype ? in.loopfrom * 2L : 0);
        put32(out, in.looptype ? in.looplen * 2L : 0);
        put8(out, in.volume);
        // Negative values go out in two's complement: -1 is stored as 0xff.
        put8(out, in.finetune & 0xff);
        // The low bits hold the loop type: 0 for none, 1 for forward, 2 for back and forth.
        put8(out, 0x10 | in.looptype); // 16-bit
        put8(out, in.pan);
        put8(out, in.relnote & 0xff);
        put8(out, 0);
        puttext(out, in.name, 22);
        // Each sample is stored as its difference from the one before, starting from 0 for every
        // instrument: 100, 150, 120 become 100, 50, -30, the last stored as 0xFFE2. Differences
        // too large for 16 bits wrap round, and the reader's 16-bit sum wraps back to the right
        // value.
        short last = 0;
        for (short s : in.data) {
            put16(out, (unsigned short)(s - last) & 0xffff);
            last = s;
        }
    }
}
