// BMP (Windows and OS/2) and LBM (ILBM and PBM) pictures, read at map loads
// and script steps: each is checked whole and rewritten as a plain bottom-up
// Windows BMP, run-length data decoded here with every packet inside the
// picture and the file, so the library's BMP reader only converts colours.
#include "gfx/Picformat.h"
#include <cstdio>
#include <cstring>

// The 14-byte file header and the 40-byte Windows header of a plain BMP
// whose pixels follow `before` bytes of bit fields or palette.
static void bmphead(std::vector<unsigned char>& v, int w, int h, int bits, int fields, long before, long size)
{
    v.clear();
    v.push_back('B');
    v.push_back('M');
    // 54 is the two headers together, 14 + 40; the pixels' offset below is the same sum without
    // the pixel data.
    put32(v, 54 + before + size);
    put32(v, 0);
    put32(v, 54 + before);
    put32(v, 40);
    put32(v, w);
    put32(v, h);
    put16(v, 1);
    put16(v, bits);
    // Compression 3 announces bit fields and 0 plain pixels; run-length data never gets this far
    // packed.
    put32(v, fields ? 3 : 0);
    put32(v, size);
    // Resolution and colour counts stay zero; a count of zero stands for the full palette of the
    // depth.
    for (int i = 0; i < 4; i++)
        put32(v, 0);
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
static long bmpstride(int w, int bits) { return ((long)w * bits + 31) / 32 * 4; }

void plainbmp8(Picfile& f, const std::vector<unsigned char>& rows, const unsigned char* rgb)
{
    long stride = bmpstride(f.w, 8);
    bmphead(f.plain, f.w, f.h, 8, 0, 1024, stride * f.h);
    // 256 entries of 4 bytes make the 1024 given to bmphead; a BMP stores blue first, so each RGB
    // triple is turned round.
    for (int i = 0; i < 256; i++) {
        f.plain.push_back(rgb[3 * i + 2]);
        f.plain.push_back(rgb[3 * i + 1]);
        f.plain.push_back(rgb[3 * i]);
        f.plain.push_back(0);
    }
    // Rows come top first and a BMP wants the bottom one first. The resize adds the zero bytes
    // that fill the row up to stride.
    for (int y = f.h - 1; y >= 0; y--) {
        f.plain.insert(f.plain.end(), rows.begin() + (size_t)y * f.w, rows.begin() + (size_t)(y + 1) * f.w);
        f.plain.resize(f.plain.size() + stride - f.w);
    }
    f.reader = load_bmp_pf;
}

void plainbmp24(Picfile& f, const std::vector<unsigned>& argb)
{
    long stride = bmpstride(f.w, 24);
    bmphead(f.plain, f.w, f.h, 24, 0, 0, stride * f.h);
    f.plain.reserve(f.plain.size() + stride * f.h);
    for (int y = f.h - 1; y >= 0; y--) {
        for (int x = 0; x < f.w; x++) {
            unsigned c = argb[(size_t)y * f.w + x];
            f.plain.push_back(c & 255);
            f.plain.push_back(c >> 8 & 255);
            f.plain.push_back(c >> 16 & 255);
        }
        f.plain.resize(f.plain.size() + stride - 3 * f.w);
    }
    f.reader = load_bmp_pf;
}

// RLE8 or RLE4 data from `at` into 8-bit rows, top row first. A packet may
// reach into the padding of its row, which is then dropped.
static const char* unrle(const Picfile& f, size_t at, int four, std::vector<unsigned char>& rows)
{
    const char* cut = "BMP picture's run-length data is cut short";
    const char* outside = "BMP picture's run-length data runs outside the picture";
    // The limit is the padded row in pixels: 5 pixels of 4 bits take 4 bytes, so x may reach 8.
    long limit = bmpstride(f.w, four ? 4 : 8) * (four ? 2 : 1), x = 0, line = 0;
    rows.assign((size_t)f.w * f.h, 0);
    auto put = [&](int v) {
        if (x < f.w)
            rows[(size_t)(f.h - 1 - line) * f.w + x] = v;
        x++;
    };
    for (;;) {
        if (!f.has(at, 2))
            return cut;
        int a = f.p[at], b = f.p[at + 1];
        at += 2;
        // A first byte above 0 is a run of that length; after a 0, a second byte above 2 is a
        // count of literal pixels, and 0 to 2 are the marks handled below.
        if (a || b > 2) {
            long bytes = a ? 0 : four ? (b + 1) / 2 : b;
            // Literal data is padded to an even length: 5 four-bit pixels need 3 bytes and take up
            // 4.
            bytes += bytes & 1;
            int count = a ? a : b;
            if (!f.has(at, bytes))
                return cut;
            // Checked before the first put, which does not check the line itself; a jump may have
            // left line equal to f.h.
            if (line >= f.h || x + count > limit)
                return outside;
            for (int k = 0; k < count; k++) {
                int v = a ? b : f.p[at + (four ? k / 2 : k)];
                // Four-bit pixels take the high half first, and a run alternates the two halves of
                // b: 3 pixels of 0x12 give 1, 2, 1.
                put(!four ? v : k & 1 ? v & 15 : v >> 4);
            }
            at += bytes;
        } else if (b == 0) {
            x = 0;
            // Ending the top row finishes the picture, even if no end mark follows.
            if (++line == f.h)
                return nullptr;
        } else if (b == 1) {
            return nullptr;
        } else {
            if (!f.has(at, 2))
                return cut;
            // A jump moves right and up, and the pixels it skips keep colour 0. Landing on line
            // f.h is accepted here, but a later run or literal there is refused.
            x += f.p[at];
            line += f.p[at + 1];
            at += 2;
            if (x > limit || line > f.h)
                return outside;
        }
    }
}

// Works from the headers inwards, each check making the later reads and sums valid. Run-length
// pictures leave through unrle and plainbmp8; the others have their rows copied as they are under
// a new header. Messages with numbers sit in a static buffer that the next such message
// overwrites.
const char* checkbmp(Picfile& f)
{
    static char why[112];
    if (!f.has(0, 18) || f.p[0] != 'B' || f.p[1] != 'M')
        return "not a BMP picture";
    long pixels = f.le32(10), info = f.le32(14), w, h;
    // OS/2 palettes have 3 bytes an entry, Windows ones 4.
    int bits, comp = 0, entry = info == 12 ? 3 : 4;
    if (info != 12 && info != 40) {
        snprintf(why, sizeof why, "BMP picture has a %ld-byte header; only Windows (40) and OS/2 (12) headers are read", info);
        return why;
    }
    if (!f.has(14, info))
        return "BMP picture is cut short";
    if (info == 12) {
        w = f.le16(18);
        h = f.le16(20);
        bits = f.le16(24);
    } else {
        w = f.le32(18);
        h = f.le32(22);
        bits = f.le16(28);
        comp = f.le32(30);
    }
    // A negative height marks rows stored top first. The 12-byte header's height is read unsigned,
    // so this arises only with the 40-byte one.
    int topdown = h < 0;
    h = topdown ? -h : h;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        snprintf(why, sizeof why, "BMP picture has %d bits per pixel", bits);
        return why;
    }
    // Run-length data only for the depth it is made for, bit fields only
    // for 16 and 32 bits.
    static const int compbits[] = {0, 8, 4, 0};
    if (comp < 0 || comp > 3) {
        snprintf(why, sizeof why, "BMP picture has an unknown compression (%d)", comp);
        return why;
    }
    if ((comp == 1 || comp == 2) && bits != compbits[comp]) {
        snprintf(why, sizeof why, "BMP picture claims %s compression for %d-bit pixels", comp == 1 ? "RLE8" : "RLE4", bits);
        return why;
    }
    if (comp == 3 && bits != 16 && bits != 32)
        return "BMP picture claims bit fields for pixels of neither 16 nor 32 bits";
    // picturesize takes ints, so a value too large for one is passed as 0 and refused rather than
    // cut to some other size.
    if (const char* bad = picturesize(w > 0x7fffffffL ? 0 : w, h > 0x7fffffffL ? 0 : h))
        return bad;
    f.w = w;
    f.h = h;
    if (topdown && comp != 0 && comp != 3)
        return "BMP picture is top-down and run-length encoded, which the format does not allow";
    long palette = 14 + info, fields = 0;
    if (comp == 3) {
        if (!f.has(54, 12))
            return "BMP picture is cut short";
        static const long masks[][3] = {{0x7c00, 0x3e0, 0x1f}, {0xf800, 0x7e0, 0x1f}, {0xff0000, 0xff00, 0xff}};
        int known = 0;
        // The last comparison ties the depth to the masks: 8-8-8 is accepted only at 32 bits, the
        // other two only at 16.
        for (const auto& m : masks)
            known |= f.le32(54) == m[0] && f.le32(58) == m[1] && f.le32(62) == m[2] && (m[0] == 0xff0000) == (bits == 32);
        if (!known)
            return "BMP picture's bit fields are neither 5-5-5, 5-6-5 nor 8-8-8";
        palette = 66;
        fields = 12;
    }
    // Also refuses a negative offset, and keeps the subtraction that counts the colours from going
    // below zero.
    if (pixels < palette || (size_t)pixels > f.n)
        return "BMP picture's pixels start outside the file";
    // The gap before the pixels gives the number of colours, not the header's own count: from 54
    // to 118 at 4 bytes each is 16.
    long colours = bits <= 8 ? (pixels - palette) / entry : 0;
    colours = colours > 256 ? 256 : colours;
    if (comp == 1 || comp == 2) {
        unsigned char rgb[768] = {0};
        for (long i = 0; i < colours; i++)
            for (int c = 0; c < 3; c++)
                rgb[3 * i + c] = f.p[palette + i * entry + 2 - c];
        std::vector<unsigned char> rows;
        if (const char* bad = unrle(f, pixels, comp == 2, rows))
            return bad;
        plainbmp8(f, rows, rgb);
        return nullptr;
    }
    long stride = bmpstride(w, bits);
    if (!f.has(pixels, stride * h))
        return "BMP picture is cut short";
    // A palette with every colour the pixels can name, those the file
    // leaves out black.
    long entries = bits <= 8 ? 1L << bits : 0;
    bmphead(f.plain, w, h, bits, comp == 3, fields + entries * 4, stride * h);
    f.plain.insert(f.plain.end(), f.p + 54, f.p + 54 + fields);
    for (long i = 0; i < entries; i++) {
        // These entries keep the file's blue-first order; the fourth byte is written as 0 whether
        // or not the file has one.
        for (int c = 0; c < 3; c++)
            f.plain.push_back(i < colours ? f.p[palette + i * entry + c] : 0);
        f.plain.push_back(0);
    }
    for (long y = 0; y < h; y++) {
        // Output runs bottom row first, so a top-down picture is read from its last stored row
        // back.
        const unsigned char* row = f.p + pixels + stride * (topdown ? h - 1 - y : y);
        f.plain.insert(f.plain.end(), row, row + stride);
    }
    f.reader = load_bmp_pf;
    return nullptr;
}

// One row of an LBM body, unpacked (ByteRun1 when packed) into len bytes.
static const char* lbmrow(const Picfile& f, size_t& at, size_t end, int packed, unsigned char* row, long len)
{
    // at belongs to the caller and moves on with the data, so successive calls read successive
    // rows.
    for (long x = 0; x < len;) {
        if (at >= end)
            return "LBM picture is cut short";
        // Read as signed: 0 to 127 means c + 1 literal bytes follow, -1 to -127 means the next
        // byte is repeated 1 - c times (-3 gives 4), and -128 does nothing.
        int c = (signed char)f.p[at++];
        if (!packed) {
            row[x++] = c;
        } else if (c >= 0) {
            if (end - at < (size_t)c + 1 || x + c + 1 > len)
                return end - at < (size_t)c + 1 ? "LBM picture is cut short" : "LBM picture's packed data runs outside its row";
            memcpy(row + x, f.p + at, c + 1);
            at += c + 1;
            x += c + 1;
        } else if (c != -128) {
            if (at >= end)
                return "LBM picture is cut short";
            if (x + 1 - c > len)
                return "LBM picture's packed data runs outside its row";
            memset(row + x, f.p[at++], 1 - c);
            x += 1 - c;
        }
    }
    return nullptr;
}

// Walks the chunks to collect size, palette and body, then unpacks the body row by row into one
// byte a pixel for plainbmp8.
const char* checklbm(Picfile& f)
{
    if (!f.has(0, 12) || memcmp(f.p, "FORM", 4) != 0)
        return "not an LBM picture";
    int chunky = memcmp(f.p + 8, "PBM ", 4) == 0;
    if (!chunky && memcmp(f.p + 8, "ILBM", 4) != 0)
        return "LBM file holds neither an ILBM nor a PBM picture";
    // The FORM's length counts its kind ("ILBM") and its chunks.
    if ((unsigned long)f.be32(4) > f.n - 8 || f.be32(4) < 4)
        return "LBM picture is cut short";
    size_t end = 8 + f.be32(4), at = 12, body = 0, bodyend = 0;
    int planes = -1, masking = 0, packed = 0;
    unsigned char rgb[768] = {0};
    // at never passes end, so the unsigned subtraction cannot wrap round.
    while (end - at >= 8) {
        unsigned long len = f.be32(at + 4);
        if (len > end - at - 8)
            return "LBM picture is cut short";
        if (memcmp(f.p + at, "BMHD", 4) == 0 && len >= 20) {
            f.w = f.be16(at + 8);
            f.h = f.be16(at + 10);
            planes = f.p[at + 16];
            masking = f.p[at + 17];
            packed = f.p[at + 18];
        } else if (memcmp(f.p + at, "CMAP", 4) == 0) {
            // A short palette leaves the remaining colours black; bytes beyond 256 colours are
            // ignored.
            memcpy(rgb, f.p + at + 8, len < 768 ? len : 768);
        } else if (memcmp(f.p + at, "BODY", 4) == 0 && planes >= 0) {
            body = at + 8;
            bodyend = body + len;
        }
        // Chunks of odd length are followed by a pad byte. The last one may lack it, so at is held
        // to end.
        at += 8 + len + (len & 1);
        at = at < end ? at : end;
    }
    if (planes < 0 || !body)
        return "LBM picture has no header or no body";
    if (chunky ? planes != 8 : planes < 1 || planes > 8)
        return "LBM picture has neither 1 to 8 bit planes nor 8-bit pixels";
    if (packed > 1 || (masking == 1 && chunky))
        return "LBM picture has an unknown compression or mask";
    if (const char* bad = picturesize(f.w, f.h))
        return bad;
    // Planes of a row in turn (and the mask plane, dropped), or one byte a
    // pixel in a PBM; each row padded to an even length.
    long len = chunky ? f.w + (f.w & 1) : (f.w + 15) / 16 * 2;
    int stored = chunky ? 1 : planes + (masking == 1);
    std::vector<unsigned char> rows((size_t)f.w * f.h, 0), row(len * stored);
    for (int y = 0; y < f.h; y++) {
        // A mask plane is unpacked as well, to move body past it, though the loop over planes
        // below leaves it out.
        for (int k = 0; k < stored; k++)
            if (const char* bad = lbmrow(f, body, bodyend, packed, &row[len * k], len))
                return bad;
        unsigned char* out = &rows[(size_t)y * f.w];
        for (int x = 0; x < f.w; x++)
            for (int k = 0; k < planes && !chunky; k++)
                out[x] |= (row[len * k + x / 8] >> (7 - x % 8) & 1) << k;
        if (chunky)
            memcpy(out, row.data(), f.w);
    }
    plainbmp8(f, rows, rgb);
    return nullptr;
}
