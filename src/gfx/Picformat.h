// The picture readers' shared parts: each format's check reads a whole file
// and rewrites it into one plain form that the library's own reader then
// decodes from memory, so the library never sees a damaged or unusual file.
#pragma once
#include <allegro.h>
#include <cstddef>
#include <vector>

// The largest picture, in pixels: 64 MB even when decoded at 32 bits.
enum { PICTUREPIXELS = 1 << 24 };

struct Picfile {
    const unsigned char* p; // the file as read
    size_t n;
    std::vector<unsigned char> plain; // the plain form handed to the reader
    int asread;                       // or 1: the file is its own plain form
    int w, h;
    BITMAP* (*reader)(PACKFILE*, RGB*);

    int has(size_t at, size_t len) const { return at <= n && len <= n - at; }
    int le16(size_t at) const { return p[at] | p[at + 1] << 8; }
    long le32(size_t at) const { return (long)(int)((unsigned)le16(at) | (unsigned)le16(at + 2) << 16); }
    int be16(size_t at) const { return p[at] << 8 | p[at + 1]; }
    long be32(size_t at) const { return (long)((unsigned long)be16(at) << 16 | (unsigned)be16(at + 2)); }
};

// Why the size cannot be decoded, or nullptr.
const char* picturesize(int w, int h);
// Little-endian stores for the plain forms.
void put16(std::vector<unsigned char>& v, int x);
void put32(std::vector<unsigned char>& v, long x);

// Each returns why the file cannot be used, or nullptr with f.plain, f.w,
// f.h and f.reader set.
const char* checkpcx(Picfile& f);
const char* checkbmp(Picfile& f);
const char* checklbm(Picfile& f);
const char* checktga(Picfile& f);
const char* checkpng(Picfile& f); // in Pngfile.cpp

// A paletted picture as a plain bottom-up 8-bit BMP: rows top row first,
// w bytes each; the palette as 256 RGB triples of 0-255.
void plainbmp8(Picfile& f, const std::vector<unsigned char>& rows, const unsigned char* rgb);
// A picture of 0xAARRGGBB pixels (alpha ignored), top row first, as a plain
// bottom-up 24-bit BMP.
void plainbmp24(Picfile& f, const std::vector<unsigned>& argb);
