// Pngfile: the PNG reader behind every picture the game and its tools read,
// and the writer behind the program's screenshots and the asset tools.
// libpng reports errors by longjmp, so everything that must be freed after
// a failure lives outside the jump's scope.
#include "gfx/Pngfile.h"
#include "gfx/Picformat.h"
#include "shell/Platform.h"
#include <png.h>
#include <cstdio>
#include <cstring>

// What the reader reads from, and the message of the error that stopped it
// with the last warning before it (libpng says what is wrong with a header
// in a warning, then refuses it in an error).
struct Pngsource {
    const unsigned char* p;
    size_t n, at;
    char warning[64];
    char why[160];
};

static void readerror(png_structp png, png_const_charp msg)
{
    Pngsource* s = (Pngsource*)png_get_error_ptr(png);
    snprintf(s->why, sizeof s->why, *s->warning ? "PNG picture: %s (%s)" : "PNG picture: %s%s", msg, s->warning);
    png_longjmp(png, 1);
}

static void readwarning(png_structp png, png_const_charp msg)
{
    Pngsource* s = (Pngsource*)png_get_error_ptr(png);
    snprintf(s->warning, sizeof s->warning, "%s", msg);
}

static void readbytes(png_structp png, png_bytep to, png_size_t len)
{
    Pngsource* s = (Pngsource*)png_get_io_ptr(png);
    if (len > s->n - s->at)
        png_error(png, "cut short");
    memcpy(to, s->p + s->at, len);
    s->at += len;
}

// The libpng part: the header, its checks, then the rows straight into argb
// as B, G, R, A bytes (0xAARRGGBB on the little-endian machines the game runs on).
static int readrows(Pngsource& s, long maxpixels, int maxside, int& w, int& h, std::vector<unsigned>& argb,
                    std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, readerror, readwarning);
    if (!png) {
        snprintf(s.why, sizeof s.why, "PNG picture: no memory for the reader");
        return 1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_set_user_limits(png, (png_uint_32)maxside, (png_uint_32)maxside);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8 << 20);
    png_set_read_fn(png, &s, readbytes);
    png_read_info(png, info);
    w = (int)png_get_image_width(png, info);
    h = (int)png_get_image_height(png, info);
    if ((long long)w * h > maxpixels) {
        snprintf(s.why, sizeof s.why, "picture is %dx%d, more than the %ld pixels a picture may hold", w, h, maxpixels);
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    int type = png_get_color_type(png, info);
    png_set_expand(png); // palette to colour, grey of 1, 2 or 4 bits to 8, a transparent colour to alpha
    png_set_scale_16(png);
    if (!(type & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)w * 4)
        png_error(png, "unexpected row size");
    argb.assign((size_t)w * h, 0);
    rows.resize(h);
    for (int y = 0; y < h; y++)
        rows[y] = (png_bytep)&argb[(size_t)y * w];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}

// Every chunk inside the file, up to the last: libpng takes memory for a
// chunk by the length it claims before it reads it.
static const char* chunksfit(const unsigned char* p, size_t n)
{
    static char why[128];
    for (size_t at = 8; at < n;) {
        if (n - at < 12)
            return "PNG picture: cut short in a chunk header";
        unsigned long len = (unsigned long)p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3];
        if (len > n - at - 12) {
            snprintf(why, sizeof why, "PNG picture: the chunk at byte %zu claims %lu bytes, more than the file holds", at, len);
            return why;
        }
        if (!memcmp(p + at + 4, "IEND", 4))
            return nullptr;
        at += 12 + len;
    }
    return "PNG picture: no IEND chunk: cut short";
}

const char* decodepng(const unsigned char* p, size_t n, long maxpixels, int maxside, int& w, int& h,
                      std::vector<unsigned>& argb)
{
    static char why[160];
    Pngsource s = {p, n, 0, "", ""};
    std::vector<png_bytep> rows;
    w = h = 0;
    if (n < 8 || png_sig_cmp(p, 0, 8))
        return "not a PNG picture";
    if (const char* fault = chunksfit(p, n))
        return fault;
    if (readrows(s, maxpixels, maxside, w, h, argb, rows)) {
        argb.clear();
        snprintf(why, sizeof why, "%s", s.why);
        return why;
    }
    return nullptr;
}

// Pixels less than half opaque become the mask colour; the library's BMP
// reader then converts the colours as it does for every other picture.
const char* checkpng(Picfile& f)
{
    std::vector<unsigned> argb;
    if (const char* why = decodepng(f.p, f.n, PICTUREPIXELS, PICTUREPIXELS, f.w, f.h, argb))
        return why;
    for (unsigned& c : argb)
        if (c >> 24 < 128)
            c = 0xFFFF00FFu;
    plainbmp24(f, argb);
    return nullptr;
}

// Fills row with the RGB bytes of bitmap row y.
static void packrow(BITMAP* bmp, int depth, int y, unsigned char* row)
{
    for (int x = 0; x < bmp->w; x++) {
        int c = getpixel(bmp, x, y);
        row[3 * x] = (unsigned char)getr_depth(depth, c);
        row[3 * x + 1] = (unsigned char)getg_depth(depth, c);
        row[3 * x + 2] = (unsigned char)getb_depth(depth, c);
    }
}

// The libpng part; returns 0 when every byte reached the file.
static int writerows(FILE* f, BITMAP* bmp, std::vector<unsigned char>& row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    if (!png)
        return 1;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 1;
    }
    int depth = bitmap_color_depth(bmp);
    png_init_io(png, f);
    png_set_IHDR(png, info, bmp->w, bmp->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bmp->h; y++) {
        packrow(bmp, depth, y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

int savepng(const char* path, BITMAP* bmp)
{
    if (!bmp || bmp->w <= 0 || bmp->h <= 0) {
        fprintf(stderr, "%s: no picture to write\n", path);
        return 1;
    }
    char tmp[1024];
    if (snprintf(tmp, sizeof tmp, "%s.tmp", path) >= (int)sizeof tmp) {
        fprintf(stderr, "%s: path too long\n", path);
        return 1;
    }
    FILE* f = fopen(tmp, "wb");
    if (!f) {
        fprintf(stderr, "%s: cannot create %s\n", path, tmp);
        return 1;
    }
    std::vector<unsigned char> row(3 * (size_t)bmp->w);
    int bad = writerows(f, bmp, row);
    if (fflush(f) != 0 || ferror(f))
        bad = 1;
    if (fclose(f) != 0)
        bad = 1;
    if (!bad && replacefile(tmp, path) < 0)
        bad = 1;
    if (bad) {
        remove(tmp);
        fprintf(stderr, "%s: cannot write the PNG picture\n", path);
        return 1;
    }
    return 0;
}
