// TGA pictures, read at map loads: the header and colour map are checked,
// and run-length data is unpacked here, every packet inside the picture and
// the file, so the library's reader only ever reads an uncompressed TGA.
#include "gfx/Picformat.h"

const char* checktga(Picfile& f)
{
    const char* none = "not a BMP, LBM, PCX, PNG or TGA picture";
    if (!f.has(0, 18))
        return none;
    const unsigned char* h = f.p;
    int mapped = h[1], type = h[2] & 7, packed = h[2] & 8, bits = h[16];
    if (mapped > 1 || (h[2] & ~0xb) || type < 1 || type > 3)
        return none;
    // What each kind of picture may hold: colour-mapped and grey pictures
    // one byte a pixel, true-colour pictures 15, 16, 24 or 32 bits.
    if (type == 1 ? !mapped || bits != 8 : type == 3 ? bits != 8 : bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return "TGA picture has a number of bits per pixel its kind does not allow";
    int first = f.le16(3), colours = f.le16(5), entry = h[7];
    if (mapped && entry != 15 && entry != 16 && entry != 24 && entry != 32)
        return "TGA colour map has entries of an unknown size";
    if (mapped && first + colours > 256)
        return "TGA colour map holds more than 256 colours";
    f.w = f.le16(12);
    f.h = f.le16(14);
    if (const char* why = picturesize(f.w, f.h))
        return why;
    size_t at = 18 + h[0] + (mapped ? (size_t)colours * ((entry + 7) / 8) : 0);
    if (!f.has(0, at))
        return "TGA picture is cut short";
    size_t px = (bits + 7) / 8, total = (size_t)f.w * f.h;
    f.plain.assign(h, h + at);
    f.plain[2] &= 7;
    // A 15-bit colour map entry is laid out as a 16-bit one (five bits of
    // each colour, the top bit unused), which the library reads in its
    // colours where it reads 15-bit entries as black.
    if (mapped && entry == 15)
        f.plain[7] = 16;
    f.reader = load_tga_pf;
    if (!packed) {
        if (!f.has(at, total * px))
            return "TGA picture is cut short";
        f.plain.insert(f.plain.end(), h + at, h + at + total * px);
        return nullptr;
    }
    f.plain.reserve(at + total * px);
    for (size_t got = 0; got < total;) {
        if (!f.has(at, 1))
            return "TGA picture is cut short";
        int c = h[at++];
        size_t k = (c & 0x7f) + 1;
        if (k > total - got)
            return "TGA picture's run-length packet runs past the end of the picture";
        if (!f.has(at, c & 0x80 ? px : k * px))
            return "TGA picture is cut short";
        if (c & 0x80) {
            for (size_t i = 0; i < k; i++)
                f.plain.insert(f.plain.end(), h + at, h + at + px);
            at += px;
        } else {
            f.plain.insert(f.plain.end(), h + at, h + at + k * px);
            at += k * px;
        }
        got += k;
    }
    return nullptr;
}
