// Scale: blowing the game picture up to the frame in one pass over its rows;
// at scale 2 (the usual window) with 128-bit vectors, sixteen frame pixels at a time,
// the scanline row written beside the plain one.
#include "gfx/Scale.h"
#include "gfx/Simd.h"
#include <cstdint>
#include <cstring>

typedef uint16_t px;

// floor(3c/4) for each channel of eight 5-6-5 pixels: what the library's
// translucent blender gives when it draws black at alpha 64.
static __m128i darker(__m128i v)
{
    const __m128i five = _mm_set1_epi16(0x1f), six = _mm_set1_epi16(0x3f);
    __m128i r = _mm_srli_epi16(v, 11);
    __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), six);
    __m128i b = _mm_and_si128(v, five);
    r = _mm_srli_epi16(_mm_add_epi16(r, _mm_add_epi16(r, r)), 2);
    g = _mm_srli_epi16(_mm_add_epi16(g, _mm_add_epi16(g, g)), 2);
    b = _mm_srli_epi16(_mm_add_epi16(b, _mm_add_epi16(b, b)), 2);
    return _mm_or_si128(_mm_slli_epi16(r, 11), _mm_or_si128(_mm_slli_epi16(g, 5), b));
}

static void doublerow(const px* s, px* plain, px* line, int lines)
{
    for (int x = 0; x < 320; x += 8) {
        __m128i v = _mm_loadu_si128((const __m128i*)(s + x));
        __m128i lo = _mm_unpacklo_epi16(v, v), hi = _mm_unpackhi_epi16(v, v);
        _mm_storeu_si128((__m128i*)(plain + 2 * x), lo);
        _mm_storeu_si128((__m128i*)(plain + 2 * x + 8), hi);
        if (lines == 2) {
            __m128i d = darker(v);
            lo = _mm_unpacklo_epi16(d, d);
            hi = _mm_unpackhi_epi16(d, d);
        } else if (lines) {
            lo = hi = _mm_setzero_si128();
        }
        _mm_storeu_si128((__m128i*)(line + 2 * x), lo);
        _mm_storeu_si128((__m128i*)(line + 2 * x + 8), hi);
    }
}

// Any other scale: one widened row, copied to the block's other rows.
static void widenrow(const px* s, BITMAP* frame, int n, int lines, int y)
{
    px* first = (px*)frame->line[n * y + (n > 1)];
    for (int x = 0; x < 320; x++)
        for (int k = 0; k < n; k++)
            first[n * x + k] = s[x];
    const size_t bytes = 320 * n * sizeof(px);
    for (int k = 2; k < n; k++)
        memcpy(frame->line[n * y + k], first, bytes);
    if (n == 1)
        return;
    px* line = (px*)frame->line[n * y];
    if (lines == 0)
        memcpy(line, first, bytes);
    else if (lines != 2)
        memset(line, 0, bytes);
    else
        for (int x = 0; x < 320 * n; x += 8)
            _mm_storeu_si128((__m128i*)(line + x), darker(_mm_loadu_si128((const __m128i*)(first + x))));
}

void scalerows(BITMAP* pic, BITMAP* frame, int n, int lines, int y0, int y1)
{
    for (int y = y0; y < y1; y++) {
        const px* s = (const px*)pic->line[y];
        if (n == 2)
            doublerow(s, (px*)frame->line[2 * y + 1], (px*)frame->line[2 * y], lines);
        else
            widenrow(s, frame, n, lines, y);
    }
}

void libraryscale(BITMAP* pic, BITMAP* frame, int n, int lines)
{
    stretch_blit(pic, frame, 0, 0, 320, 240, 0, 0, 320 * n, 240 * n);
    if (lines == 0 || n == 1)
        return;
    if (lines == 2)
        drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    for (int y = 0; y < 240 * n; y += n)
        hline(frame, 0, y, 320 * n, 0);
    if (lines == 2)
        drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}
