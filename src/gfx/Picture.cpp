// Picture loading for tile sheets, backgrounds, the sprite sheet and script
// pictures: only PCX and BMP files, their headers checked before Allegro
// reads them, since its readers trust whatever sizes a file claims.
#include "gfx/Gfx.h"
#include <cstdio>
#include <cstring>
#include <strings.h>

static int le16(const unsigned char* p) { return p[0] | p[1] << 8; }
static int le32(const unsigned char* p) { return (int)((unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24); }

// Returns why the header is unusable, or NULL; sets the picture's size.
static const char* checkpcx(const unsigned char* h, long size, int* w, int* ht)
{
    if (size < 128 + 1 || h[0] != 10 || h[2] != 1)
        return "not a PCX picture";
    *w = le16(h + 8) - le16(h + 4) + 1;
    *ht = le16(h + 10) - le16(h + 6) + 1;
    if (h[3] != 8 || (h[65] != 1 && h[65] != 3))
        return "PCX picture is neither 8-bit paletted nor 24-bit";
    if (*w > 0 && le16(h + 66) < *w)
        return *w > 4096 ? "PCX picture is wider than any picture the game uses" : "PCX picture's line length is shorter than its width";
    if (h[65] == 1 && size < 128 + 769)
        return "PCX picture has no room for its palette";
    return nullptr;
}

static const char* checkbmp(const unsigned char* h, long size, int* w, int* ht)
{
    if (size < 54 || h[0] != 'B' || h[1] != 'M')
        return "not a BMP picture";
    *w = le32(h + 18);
    *ht = le32(h + 22);
    if (*ht < 0 && *ht != -2147483647 - 1)
        *ht = -*ht;
    int bits = le16(h + 28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "BMP picture has an unknown number of bits per pixel";
    return nullptr;
}

BITMAP* loadpicture(const char* path, int maxw, int maxh)
{
    const char* dot = strrchr(path, '.');
    int pcx = dot && strcasecmp(dot, ".pcx") == 0;
    if (!pcx && !(dot && strcasecmp(dot, ".bmp") == 0)) {
        fprintf(stderr, "vek: %s: pictures must be .pcx or .bmp files\n", path);
        return nullptr;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "vek: %s: cannot open picture\n", path);
        return nullptr;
    }
    unsigned char h[128] = {0};
    size_t got = fread(h, 1, sizeof h, f);
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    int w = 0, ht = 0;
    const char* why = got < 54 ? "picture file too short" : pcx ? checkpcx(h, size, &w, &ht) : checkbmp(h, size, &w, &ht);
    if (!why && (w < 1 || ht < 1 || w > maxw || ht > maxh)) {
        fprintf(stderr, "vek: %s: picture is %dx%d, at most %dx%d fits\n", path, w, ht, maxw, maxh);
        return nullptr;
    }
    BITMAP* bmp = why ? nullptr : load_bitmap(path, nullptr);
    if (!why && !bmp)
        why = "picture cannot be read";
    if (bmp && (bmp->w != w || bmp->h != ht)) {
        destroy_bitmap(bmp);
        bmp = nullptr;
        why = "picture size differs from its header";
    }
    if (why)
        fprintf(stderr, "vek: %s: %s\n", path, why);
    return bmp;
}
