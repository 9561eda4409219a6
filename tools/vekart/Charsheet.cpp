// Charsheet: the frames are found from the sheet's size (a third of its
// width, a quarter of its height), scaled by a whole number to 16x32 or
// 16x16 (a 16x16 frame stands at the bottom of its cell), and placed in the
// game's columns: the middle frame of each three stands, the outer two walk.
#include "Charsheet.h"
#include "common/toolkit.h"
#include "gfx/Gfx.h"
#include "gfx/Picformat.h"
#include "gfx/Pngfile.h"
#include "shell/Files.h"
#include <allegro.h>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

const int SIDE = 8192; // the largest character sheet read
const unsigned MASK = 0xFF00FF;

// The game's first column of each direction.
struct Direction {
    const char* name;
    int column;
};
const Direction directions[] = {{"down", 0}, {"left", 3}, {"up", 6}, {"right", 9}};

// The four rows of the sheet as the game's columns, from "down,left,right,up".
int readorder(const char* order, int* column, std::string& why)
{
    std::string s = order;
    int used = 0;
    for (int row = 0; row < 4; row++) {
        size_t comma = s.find(',');
        std::string name = s.substr(0, comma);
        s = comma == std::string::npos ? "" : s.substr(comma + 1);
        column[row] = -1;
        for (int d = 0; d < 4; d++)
            if (name == directions[d].name && !(used >> d & 1)) {
                column[row] = directions[d].column;
                used |= 1 << d;
            }
        if (column[row] < 0) {
            why = format("--order %s: the four directions down, left, up and right, each once, separated by commas", order);
            return 1;
        }
    }
    return s.empty() ? 0 : (why = format("--order %s: more than four directions", order), 1);
}

// The colour of one game pixel from its block of the sheet (up to k x k
// pixels): transparent unless at least half of them are at least half
// opaque, else the mean of those; a colour the game's 16-bit picture would
// take for the mask colour moves one step of green off it, as tmx2vek does.
unsigned blockcolour(const std::vector<unsigned>& px, int w, int x0, int y0, int k, long key)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y0 + k; y++)
        for (int x = x0; x < x0 + k; x++) {
            unsigned c = px[(size_t)y * w + x];
            if (c >> 24 < 128 || (c & 0xFFFFFF) == MASK || (key >= 0 && (long)(c & 0xFFFFFF) == key))
                continue;
            r += c >> 16 & 255;
            g += c >> 8 & 255;
            b += c & 255;
            n++;
        }
    if (2 * n < (long)k * k || n == 0)
        return MASK;
    unsigned rr = (unsigned)((r + n / 2) / n), gg = (unsigned)((g + n / 2) / n), bb = (unsigned)((b + n / 2) / n);
    if (rr >> 3 == 31 && gg >> 2 == 0 && bb >> 3 == 31)
        gg = 4;
    return rr << 16 | gg << 8 | bb;
}

// The sprite sheet as it is, at 24 bits, or a new one all mask colour; as
// tall as the sprite needs.
BITMAP* opensheet(const char* sheet, int sprite, std::string& why)
{
    int depth = get_color_depth();
    set_color_depth(24);
    BITMAP* old = access(sheet, F_OK) == 0 ? loadpicture(sheet) : nullptr;
    set_color_depth(depth);
    if (access(sheet, F_OK) == 0 && !old) {
        why = format("%s: the sprite sheet cannot be read", sheet);
        return nullptr;
    }
    if (old && old->w < 192) {
        why = format("%s is %d pixels wide, not the 192 of a sprite sheet", sheet, old->w);
        destroy_bitmap(old);
        return nullptr;
    }
    int w = old ? old->w : 192, h = old ? old->h : 0;
    if (h < 32 * (sprite + 1))
        h = 32 * (sprite + 1);
    BITMAP* b = create_bitmap_ex(24, w, h);
    clear_to_color(b, makecol24(255, 0, 255));
    if (old) {
        blit(old, b, 0, 0, 0, 0, old->w, old->h);
        destroy_bitmap(old);
    }
    return b;
}

} // namespace

BITMAP* charsheet(const char* png, const char* sheet, int sprite, const char* order, long key, std::string& why)
{
    int column[4];
    if (readorder(order, column, why))
        return nullptr;
    if (sprite < 1 || 32L * (sprite + 1) * 192 > (long)PICTUREPIXELS) {
        why = format("sprite %d: a character is sprite 1 to %d (row 0 holds the mouse pointer)", sprite,
                     PICTUREPIXELS / 192 / 32 - 1);
        return nullptr;
    }
    std::vector<unsigned char> data;
    if (readbounded(png, data, 64L << 20) != READ_OK) {
        why = format("%s: cannot read the character sheet", png);
        return nullptr;
    }
    int w, h;
    std::vector<unsigned> px;
    if (const char* fault = decodepng(data.data(), data.size(), (long)SIDE * SIDE, SIDE, w, h, px)) {
        why = format("%s: %s", png, fault);
        return nullptr;
    }
    // Frames of fw x fh: down by k, or up by 1/k, to 16 wide and 32 or 16 high.
    int fw = w / 3, fh = h / 4, down = fw >= 16 && fw % 16 == 0 ? fw / 16 : 0, up = fw && 16 % fw == 0 ? 16 / fw : 0;
    int tall = down ? fh == 32 * down ? 32 : fh == 16 * down ? 16 : 0 : up ? fh * up == 32 ? 32 : fh * up == 16 ? 16 : 0 : 0;
    if (w % 3 || h % 4 || !tall) {
        why = format("%s is %dx%d: three frames across and four down, each a whole number of times 16x32 or "
                     "16x16 (or a whole part of it), as 48x128, 96x256 or 72x96",
                     png, w, h);
        return nullptr;
    }
    BITMAP* b = opensheet(sheet, sprite, why);
    if (!b)
        return nullptr;
    // The middle frame stands (the game's first of three), the outer two walk.
    const int game[3] = {1, 0, 2};
    for (int row = 0; row < 4; row++)
        for (int f = 0; f < 3; f++) {
            int cx = (column[row] + game[f]) * 16, cy = sprite * 32 + 32 - tall;
            rectfill(b, cx, sprite * 32, cx + 15, sprite * 32 + 31, makecol24(255, 0, 255));
            for (int y = 0; y < tall; y++)
                for (int x = 0; x < 16; x++) {
                    unsigned c = down ? blockcolour(px, w, f * fw + x * down, row * fh + y * down, down, key)
                                      : blockcolour(px, w, f * fw + x / up, row * fh + y / up, 1, key);
                    putpixel(b, cx + x, cy + y, makecol24(c >> 16, c >> 8 & 255, c & 255));
                }
        }
    return b;
}
