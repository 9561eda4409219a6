// The font datafile's check, run once at start-up before the library reads
// the font: every object, property and glyph of the unpacked datafile is
// walked with each count and length bounded by the file, and the library's
// font reader then reads the checked font object from memory, so it only
// ever sees a whole monochrome font.
#include "gfx/Gfx.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include <allegro/internal/aintern.h>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

struct Datafile {
    std::vector<unsigned char> b;
    size_t at;

    int has(size_t len) const { return len <= b.size() - at; }
    unsigned long be32()
    {
        unsigned long v = (unsigned long)b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
        at += 4;
        return v;
    }
    int be16()
    {
        int v = b[at] << 8 | b[at + 1];
        at += 2;
        return v;
    }
};

unsigned long tag(const char* t) { return (unsigned long)t[0] << 24 | t[1] << 16 | t[2] << 8 | t[3]; }

// The font object's data, which fills exactly len bytes: the new format
// (a zero height, then ranges), each range monochrome, every glyph's
// bitmap whole inside the object and its size within a 16-bit signed field.
const char* checkfont(Datafile& d, size_t len)
{
    size_t end = d.at + len;
    if (len < 4 || d.be16() != 0)
        return "the font is in the old datafile format, which is not read";
    int ranges = d.be16();
    if (ranges < 1)
        return "the font has no characters";
    for (int r = 0; r < ranges; r++) {
        if (end - d.at < 9)
            return "the font is cut short";
        if (d.b[d.at++] != 1)
            return "the font is a colour font; only monochrome fonts are read";
        unsigned long first = d.be32(), last = d.be32();
        if (first > last || last > 0x10ffff)
            return "a range of the font has no characters or characters beyond Unicode";
        if ((last - first + 1) > (end - d.at) / 4)
            return "the font is cut short";
        for (unsigned long c = first; c <= last; c++) {
            if (end - d.at < 4)
                return "the font is cut short";
            int w = d.be16(), h = d.be16();
            if (w > 32767 || h > 32767)
                return "a glyph of the font is larger than 32767 pixels";
            size_t bytes = (size_t)(w + 7) / 8 * h;
            if (bytes > end - d.at)
                return "a glyph of the font runs past the font's end";
            d.at += bytes;
        }
    }
    return d.at == end ? nullptr : "the font's data is longer than its glyphs";
}

} // namespace

// Reads the datafile at path and walks it to the font object: why it
// cannot be used, or nullptr with the font object's data at d.b[at], len
// bytes.
static const char* findfont(const char* path, const char* object, Datafile& d, size_t& at, size_t& len)
{
    static char why[160];
    d.at = 0;
    switch (readbounded(path, d.b, 64L << 20)) {
    case READ_CANNOTOPEN:
        return "cannot open the font file";
    case READ_CANNOTREAD:
        return "cannot read the font file";
    case READ_TOOLONG:
        return "the font file is larger than 64 MB";
    }
    if (!d.has(12))
        return "not a datafile: shorter than its header";
    unsigned long magic = d.be32();
    if (magic == tag("slh!"))
        return "the datafile is packed, which is not read: save it unpacked";
    if (magic != tag("slh.") || d.be32() != tag("ALL."))
        return "not an Allegro datafile";
    unsigned long count = d.be32();
    if (count < 1 || count > (d.b.size() - d.at) / 12)
        return "the datafile counts more objects than it holds";
    for (unsigned long i = 0; i < count; i++) {
        // Properties, each a tag, a type, a length and its bytes, then the
        // object's type and its two lengths (packed, unpacked).
        int named = 0;
        for (;;) {
            if (!d.has(12))
                return "the datafile is cut short";
            unsigned long type = d.be32();
            if (type != tag("prop")) {
                d.at -= 4;
                break;
            }
            unsigned long prop = d.be32(), bytes = d.be32();
            if (!d.has(bytes))
                return "the datafile is cut short";
            if (prop == tag("NAME"))
                named = bytes == strlen(object) && strncasecmp((const char*)&d.b[d.at], object, bytes) == 0;
            d.at += bytes;
        }
        unsigned long type = d.be32(), packed = d.be32();
        len = d.be32();
        if (packed & 0x80000000UL)
            return "an object of the datafile is packed, which is not read: save it unpacked";
        if (!d.has(packed) || packed != len)
            return "the datafile is cut short";
        if (named) {
            if (type != tag("FONT")) {
                snprintf(why, sizeof why, "the object \"%s\" is not a font", object);
                return why;
            }
            at = d.at;
            return checkfont(d, len);
        }
        d.at += len;
    }
    snprintf(why, sizeof why, "the datafile has no object \"%s\"", object);
    return why;
}

const char* fontfault(const char* path, const char* object)
{
    Datafile d;
    size_t at, len;
    return findfont(path, object, d, at, len);
}

FONT* loadfont(const char* path, const char* object)
{
    Datafile d;
    size_t at = 0, len = 0;
    const char* why = findfont(path, object, d, at, len);
    // The reader the library's datafile loader calls for a font object.
    void* (*reader)(PACKFILE*, long) = nullptr;
    for (int i = 0; !why && i < MAX_DATAFILE_TYPES; i++)
        if (_datafile_type[i].type == DAT_FONT)
            reader = _datafile_type[i].load;
    FONT* font = nullptr;
    if (!why && reader) {
        Memread m = {d.b.data() + at, (long)len, 0};
        PACKFILE* pf = openmemory(m);
        font = pf ? (FONT*)reader(pf, (long)len) : nullptr;
        if (pf)
            pack_fclose(pf);
    }
    if (!font)
        fprintf(stderr, "vek: %s: %s\n", shown(path).text, why ? why : "the library cannot read the font");
    return font;
}
