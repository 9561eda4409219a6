// Fast drawing for the tick's composition: tiles and sprites from the sheets'
// row classes, the picture and text layers merged on their drawn rows, and
// the world floor tilted from its table. 128-bit vectors throughout (Simd.h);
// the floor's gather uses SSSE3's shuffle where the processor has it.
#include "gfx/Fastdraw.h"
#include "gfx/Simd.h"
#include <algorithm>
#include <cstring>

enum { EMPTY, OPAQUE, MIXED };

static uint16_t* row16(BITMAP* b, int y)
{
    return (uint16_t*)b->line[y];
}

// d = s wherever s is not the mask colour; blocks of 8 that are all mask are not touched.
static void selectrow(uint16_t* d, const uint16_t* s, int n, uint16_t mask)
{
    const __m128i m = _mm_set1_epi16((short)mask);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m128i v = _mm_loadu_si128((const __m128i*)(s + x));
        __m128i k = _mm_cmpeq_epi16(v, m);
        int bits = _mm_movemask_epi8(k);
        if (bits == 0xFFFF)
            continue;
        if (bits) {
            __m128i o = _mm_loadu_si128((const __m128i*)(d + x));
            v = _mm_or_si128(_mm_andnot_si128(k, v), _mm_and_si128(k, o));
        }
        _mm_storeu_si128((__m128i*)(d + x), v);
    }
    for (; x < n; x++)
        if (s[x] != mask)
            d[x] = s[x];
}

void Sheet::make(BITMAP* sheet)
{
    pic = sheet;
    cols = (sheet->w + 15) / 16;
    rowclass = std::vector<unsigned char>((size_t)sheet->h * cols, EMPTY);
    uint16_t mask = bitmap_mask_color(sheet);
    const __m128i m = _mm_set1_epi16((short)mask);
    for (int y = 0; y < sheet->h; y++) {
        const uint16_t* p = row16(sheet, y);
        for (int c = 0; c < cols; c++) {
            const uint16_t* q = p + c * 16;
            int n = std::min(16, sheet->w - c * 16), masked = 0;
            if (n == 16) { // a bit for each byte that is mask colour
                unsigned a = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128((const __m128i*)q), m));
                unsigned b = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128((const __m128i*)(q + 8)), m));
                masked = (a | b << 16) == 0xFFFFFFFFu ? 16 : (a | b) == 0 ? 0 : 1;
            } else
                for (int x = 0; x < n; x++)
                    masked += q[x] == mask;
            rowclass[(size_t)c * sheet->h + y] = masked == n ? EMPTY : masked == 0 ? OPAQUE : MIXED;
        }
    }
}

void Sheet::draw(BITMAP* dest, int sx, int sy, int dx, int dy, int w, int h)
{
    // The library's clipping of a blit: to the source, then to the clip
    // rectangle of the destination.
    if (sx >= pic->w || sy >= pic->h || dx >= dest->cr || dy >= dest->cb)
        return;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (sx + w > pic->w)
        w = pic->w - sx;
    if (sy + h > pic->h)
        h = pic->h - sy;
    if (dx < dest->cl) {
        dx -= dest->cl;
        w += dx;
        sx -= dx;
        dx = dest->cl;
    }
    if (dy < dest->ct) {
        dy -= dest->ct;
        h += dy;
        sy -= dy;
        dy = dest->ct;
    }
    if (dx + w > dest->cr)
        w = dest->cr - dx;
    if (dy + h > dest->cb)
        h = dest->cb - dy;
    // Each 16-pixel column of the sheet the draw crosses, by its own classes.
    for (int x = sx, end = sx + w; x < end;) {
        int next = std::min(end, (x / 16 + 1) * 16);
        column(dest, x / 16, x, sy, dx + x - sx, dy, next - x, h);
        x = next;
    }
}

// The part of one column of 16 from sx, w pixels wide (w <= 16), already clipped.
void Sheet::column(BITMAP* dest, int c, int sx, int sy, int dx, int dy, int w, int h)
{
    if (h <= 0)
        return;
    uint16_t mask = bitmap_mask_color(pic);
    const __m128i m = _mm_set1_epi16((short)mask);
    const unsigned char* classes = &rowclass[(size_t)c * pic->h + sy];
    if (h == 16) { // a whole tile's rows: all mask colour, or all opaque
        __m128i k = _mm_loadu_si128((const __m128i*)classes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(k, _mm_setzero_si128())) == 0xFFFF)
            return;
        if (w == 16 && _mm_movemask_epi8(_mm_cmpeq_epi8(k, _mm_set1_epi8(OPAQUE))) == 0xFFFF) {
            for (int r = 0; r < 16; r++) {
                const __m128i* s = (const __m128i*)(row16(pic, sy + r) + sx);
                __m128i* d = (__m128i*)(row16(dest, dy + r) + dx);
                _mm_storeu_si128(d, _mm_loadu_si128(s));
                _mm_storeu_si128(d + 1, _mm_loadu_si128(s + 1));
            }
            return;
        }
    }
    for (int r = 0; r < h; r++) {
        int cls = classes[r];
        if (cls == EMPTY)
            continue;
        const uint16_t* s = row16(pic, sy + r) + sx;
        uint16_t* d = row16(dest, dy + r) + dx;
        if (w == 16) { // a whole row of a column: two blocks of 8
            __m128i a = _mm_loadu_si128((const __m128i*)s), b = _mm_loadu_si128((const __m128i*)(s + 8));
            if (cls == MIXED) {
                __m128i ka = _mm_cmpeq_epi16(a, m), kb = _mm_cmpeq_epi16(b, m);
                a = _mm_or_si128(_mm_andnot_si128(ka, a), _mm_and_si128(ka, _mm_loadu_si128((const __m128i*)d)));
                b = _mm_or_si128(_mm_andnot_si128(kb, b),
                                 _mm_and_si128(kb, _mm_loadu_si128((const __m128i*)(d + 8))));
            }
            _mm_storeu_si128((__m128i*)d, a);
            _mm_storeu_si128((__m128i*)(d + 8), b);
        } else if (cls == OPAQUE)
            memcpy(d, s, w * 2);
        else
            selectrow(d, s, w, mask);
    }
}

void Layerrows::adopt(BITMAP* layer)
{
    if (layer == owner)
        return;
    owner = layer;
    memset(rows, 1, sizeof rows);
}

void Layerrows::drawn(BITMAP* layer, int y1, int y2)
{
    adopt(layer);
    int top = std::max(0, std::min(y1, y2)), bottom = std::min(239, std::max(y1, y2));
    for (int y = top; y <= bottom; y++)
        rows[y] = 1;
}

void Layerrows::erased(BITMAP* layer, int x1, int y1, int x2, int y2)
{
    adopt(layer);
    if (std::min(x1, x2) > 0 || std::max(x1, x2) < layer->w - 1)
        return; // rows partly erased may still hold pixels
    int top = std::max(0, std::min(y1, y2)), bottom = std::min(239, std::max(y1, y2));
    for (int y = top; y <= bottom; y++)
        rows[y] = 0;
}

void Layerrows::merge(BITMAP* layer, BITMAP* dest)
{
    adopt(layer);
    uint16_t mask = bitmap_mask_color(layer);
    for (int y = 0; y < 240; y++)
        if (rows[y])
            selectrow(row16(dest, y), row16(layer, y), 320, mask);
}

void tilt(BITMAP* from, BITMAP* to, const int* floorrow)
{
    for (int i = 0; i < 240; i++)
        stretch_blit(from, to, i / 4, floorrow[i], 320 - i / 2, 1, 0, i, 320, 1);
}

void Floormap::make(const int* floorrow)
{
    // Pictures whose pixels are their own column, then their own row,
    // tilted by the library: what lands where is the table.
    BITMAP* from = create_bitmap(320, 240);
    BITMAP* to = create_bitmap(320, 240);
    srccol.resize(240 * 320);
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                row16(from, y)[x] = pass ? y : x;
        tilt(from, to, floorrow);
        for (int i = 0; i < 240; i++) {
            if (pass)
                srcrow[i] = row16(to, i)[0];
            else
                memcpy(&srccol[i * 320], row16(to, i), 640);
        }
    }
    destroy_bitmap(from);
    destroy_bitmap(to);
    // Each block of 8 pixels reads at most 8 neighbouring source pixels
    // (every row is stretched, never squeezed), so one load and one byte
    // shuffle make it.
    start.resize(240 * 40);
    control.resize(240 * 40 * 16);
    shuffled = hasssse3();
    for (int b = 0; b < 240 * 40; b++) {
        const uint16_t* c = &srccol[b * 8];
        start[b] = std::min<int>(*std::min_element(c, c + 8), 320 - 8);
        for (int j = 0; j < 8; j++) {
            int k = c[j] - start[b];
            if (k < 0 || k > 7)
                shuffled = 0;
            control[b * 16 + 2 * j] = 2 * k;
            control[b * 16 + 2 * j + 1] = 2 * k + 1;
        }
    }
}

SSSE3_CODE static void gathershuffled(const Floormap& f, int i, const uint16_t* s, uint16_t* row)
{
    for (int k = 0; k < 40; k++) {
        int b = i * 40 + k;
        __m128i v = _mm_loadu_si128((const __m128i*)(s + f.start[b]));
        __m128i c = _mm_loadu_si128((const __m128i*)&f.control[b * 16]);
        _mm_storeu_si128((__m128i*)(row + k * 8), _mm_shuffle_epi8(v, c));
    }
}

void Floormap::apply(BITMAP* buffer)
{
    uint16_t row[320];
    for (int i = 0; i < 240; i++) {
        const uint16_t* s = row16(buffer, srcrow[i]);
        if (shuffled)
            gathershuffled(*this, i, s, row);
        else
            for (int x = 0; x < 320; x++)
                row[x] = s[srccol[i * 320 + x]];
        memcpy(row16(buffer, i), row, 640);
    }
}
