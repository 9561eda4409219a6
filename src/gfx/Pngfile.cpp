// Pngfile: the PNG writer behind the program's screenshots and the asset
// tool. libpng reports errors by longjmp, so everything that must be freed
// after a failure lives outside the jump's scope.
#include "gfx/Pngfile.h"
#include "shell/Platform.h"
#include <png.h>
#include <cstdio>
#include <cstring>
#include <vector>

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
