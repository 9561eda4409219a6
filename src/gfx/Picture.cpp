// Picture loading for tile sheets, backgrounds, the sprite sheet and script
// pictures, at map loads and script steps, never per tick: the format (BMP,
// LBM, PCX, PNG or TGA) is found from the file's content, and the file is
// checked whole and handed to the library's reader in a plain form, from
// memory. PCX lives here too.
#include "gfx/Gfx.h"
#include "gfx/Picformat.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include <cstdio>
#include <cstring>

const char* picturesize(int w, int h)
{
    static char why[112];
    if (w >= 1 && h >= 1 && (long long)w * h <= PICTUREPIXELS)
        return nullptr;
    snprintf(why, sizeof why, w < 1 || h < 1 ? "picture is %dx%d: it has no pixels"
                                             : "picture is %dx%d, more than the %d pixels a picture may hold",
             w, h, PICTUREPIXELS);
    return why;
}

void put16(std::vector<unsigned char>& v, int x)
{
    v.push_back(x & 255);
    v.push_back(x >> 8 & 255);
}

void put32(std::vector<unsigned char>& v, long x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16 & 0xffff);
}

// One byte as the library's PCX reader reads it back.
static void pcxbyte(std::vector<unsigned char>& v, int ch)
{
    if (ch >= 0xc0)
        v.push_back(0xc1);
    v.push_back(ch);
}

// Rows are walked as the library decodes them (a run passing the end of a
// row ends there), so that every byte it reads is inside the file, up to
// the 256-colour palette where the library looks for it: the first byte 12
// after the pixels. An unencoded file, which the library would take for
// runs, is written again as runs.
const char* checkpcx(Picfile& f)
{
    const unsigned char* h = f.p;
    if (f.n < 128 || h[0] != 10)
        return "not a PCX picture";
    if (h[3] != 8 || (h[65] != 1 && h[65] != 3))
        return "PCX picture is neither 8-bit paletted nor 24-bit";
    if (h[2] > 1)
        return "PCX picture has an unknown encoding";
    int w = f.le16(8) - f.le16(4) + 1, ht = f.le16(10) - f.le16(6) + 1;
    if (const char* why = picturesize(w, ht))
        return why;
    int line = f.le16(66) * h[65], packed = h[2];
    if (f.le16(66) < w)
        return "PCX picture's line length is shorter than its width";
    if (picturesize(line, ht))
        return "PCX picture's line length is longer than any picture may be";
    if (!packed) {
        f.plain.assign(h, h + 128);
        f.plain[2] = 1;
    }
    size_t at = 128;
    for (int y = 0; y < ht; y++)
        for (int x = 0; x < line;) {
            int c = 1, ch = f.has(at, 1) ? h[at++] : -1;
            if (ch >= 0 && packed && (ch & 0xc0) == 0xc0) {
                c = ch & 0x3f;
                ch = f.has(at, 1) ? h[at++] : -1;
            }
            if (ch < 0)
                return "PCX picture is cut short";
            if (!packed)
                pcxbyte(f.plain, ch);
            x += c;
        }
    if (h[65] == 1) {
        const void* mark = memchr(h + at, 12, f.n - at);
        size_t pal = mark ? (const unsigned char*)mark - h + 1 : f.n;
        if (!f.has(pal, 768))
            return "PCX picture has no 256-colour palette after its pixels";
        if (!packed) {
            f.plain.push_back(12);
            f.plain.insert(f.plain.end(), h + pal, h + pal + 768);
        }
    }
    f.w = w;
    f.h = ht;
    f.asread = packed;
    f.reader = load_pcx_pf;
    return nullptr;
}

// Reads and checks the whole file. The format is found by content: by the
// mark each format begins with, and TGA, which has none, last.
static const char* readpicture(const char* path, std::vector<unsigned char>& data, Picfile& f)
{
    switch (readbounded(path, data, 8L * PICTUREPIXELS)) {
    case READ_CANNOTOPEN:
        return "cannot open picture";
    case READ_CANNOTREAD:
        return "cannot read picture";
    case READ_TOOLONG:
        return "picture file is larger than any picture may be";
    }
    f.p = data.data();
    f.n = data.size();
    static const struct {
        const char* mark;
        const char* (*check)(Picfile&);
    } kinds[] = {{"BM", checkbmp}, {"FORM", checklbm}, {"\x0a", checkpcx}, {"\x89PNG", checkpng}};
    const char* first = nullptr;
    for (const auto& k : kinds)
        if (f.n >= strlen(k.mark) && memcmp(f.p, k.mark, strlen(k.mark)) == 0) {
            const char* why = k.check(f);
            if (!why)
                return nullptr;
            first = first ? first : why;
        }
    const char* why = checktga(f);
    return why && first ? first : why;
}

const char* picturefault(const char* path)
{
    std::vector<unsigned char> data;
    Picfile f;
    return readpicture(path, data, f);
}

BITMAP* loadpicture(const char* path)
{
    std::vector<unsigned char> data;
    Picfile f;
    f.asread = 0;
    const char* why = readpicture(path, data, f);
    BITMAP* bmp = nullptr;
    if (!why) {
        Memread m = {f.asread ? f.p : f.plain.data(), (long)(f.asread ? f.n : f.plain.size()), 0};
        PACKFILE* pf = openmemory(m);
        bmp = pf ? f.reader(pf, nullptr) : nullptr;
        if (pf)
            pack_fclose(pf);
        why = !bmp ? "picture cannot be read" : bmp->w != f.w || bmp->h != f.h ? "picture size differs from its header" : nullptr;
        if (why && bmp)
            destroy_bitmap(bmp);
    }
    if (why) {
        fprintf(stderr, "vek: %s: %s\n", shown(path).text, why);
        return nullptr;
    }
    return bmp;
}
