// Gfx text layer: shadowed text, shaded boxes, erasing, and the script's
// text box, which opens, writes one word (or a question's answer) and closes
// by one step a tick.
#include "gfx/Gfx.h"
#include "script/Vekscrpt.h"
#include "shell/Names.h"
#include "sound/Soundsys.h"
#include <cstdio>
#include <cstring>

// Filling overlay with this colour uncovers what lies beneath, since merging the layer skips such
// pixels.
static int mask() { return makecol(255, 0, 255); }

void Gfx::dobox(int x1, int y1, int x2, int y2)
{
    // Each fill starts at y1 and is shorter than the one before, which leaves five bands, darkest
    // on top. With y1 = 0 and h = 40 the later fills end at rows 32, 24, 16 and 8.
    int h = y2 - y1;
    rectfill(overlay, x1, y1, x2, y2, makecol(100, 0, 0));
    rectfill(overlay, x1, y1, x2, y1 + h * 8 / 10, makecol(90, 0, 0));
    rectfill(overlay, x1, y1, x2, y1 + h * 6 / 10, makecol(80, 0, 0));
    rectfill(overlay, x1, y1, x2, y1 + h * 4 / 10, makecol(70, 0, 0));
    rectfill(overlay, x1, y1, x2, y1 + h / 5, makecol(60, 0, 0));
    rect(overlay, x1, y1, x2, y2, makecol(255, 200, 200));
    drawn(overlay, y1, y2);
}

void Gfx::clearover(int x1, int y1, int x2, int y2)
{
    rectfill(overlay, x1, y1, x2, y2, mask());
    erased(overlay, x1, y1, x2, y2);
}

void Gfx::clearover()
{
    clear_to_color(overlay, mask());
    erased(overlay, 0, 0, overlay->w - 1, overlay->h - 1);
}

void Gfx::findglyphs()
{
    memset(glyph, 0, sizeof glyph);
    memset(warned, 0, sizeof warned);
    // Without a font the loop never runs, and every byte counts as having no glyph.
    for (int r = 0; myfont && r < get_font_ranges(myfont); r++)
        for (int c = get_font_range_begin(myfont, r); c <= get_font_range_end(myfont, r) && c < 256; c++)
            if (c >= 0)
                glyph[c] = 1;
}

// Returns the shared utf buffer, so a second call, even through textwidth, overwrites the first
// result. At most 255 bytes become two each, which with the ending zero is 511 of its 1024.
const char* Gfx::drawable(const char* text)
{
    char* out = utf;
    for (int n = 0; text[n] && n < 255; n++) {
        unsigned char b = (unsigned char)text[n];
        if (!glyph[b]) {
            // The :: reaches the function shown; the bare name here is the Gfx bitmap.
            if (!warned[b])
                fprintf(stderr, "vek: the font has no character 0x%02x (in \"%s\"): it is drawn as ?\n", b,
                        ::shown(text).text);
            warned[b] = 1;
            b = '?';
        }
        // Bytes from 0x80 up become two UTF-8 bytes: 0xe9 gives 0xc3 0xa9.
        if (b < 0x80) {
            *out++ = (char)b;
        } else {
            *out++ = (char)(0xc0 | b >> 6);
            *out++ = (char)(0x80 | (b & 0x3f));
        }
    }
    *out = 0;
    return utf;
}

int Gfx::textwidth(const char* text) { return text_length(myfont, drawable(text)); }

void Gfx::dotext(int x, int y, const char* text)
{
    const char* glyphs = drawable(text);
    textout_ex(overlay, myfont, glyphs, x + 1, y + 1, makecol(64, 0, 0), -1);
    textout_ex(overlay, myfont, glyphs, x, y, makecol(255, 128, 128), -1);
    // The shadow sits one row lower than the text, so the reported range reaches y plus the full
    // text height.
    drawn(overlay, y, y + text_height(myfont));
}

void Gfx::dotext(int x, int y, const char* text, int number)
{
    char line[300];
    snprintf(line, sizeof line, "%s %d", text, number);
    dotext(x, y, line);
}

// One call is one step, and boxh carries the progress between calls: with h = 40 it opens through
// 12, 24, 36 and 40, and closes through 28, 16, 4 and 0. scripting.hold changes only on the last
// step either way.
void Gfx::textbox(int mode, int x, int y, int w, int h)
{
    if (mode == 1) {
        if (boxh == 0) {
            textx = x + 6;
            texty = y + 4;
            soundsys.playSound("sfx/popup.wav", 0);
        }
        boxh += 12;
        if (boxh >= h) {
            boxh = h;
            scripting.hold = 0;
        }
        dobox(x, y, x + w, y + boxh);
    } else if (mode == 0) {
        if (scripting.wordlen == 0)
            return;
        int width = textwidth(scripting.word);
        // A word that would pass the right margin moves whole to the next line; it is never split.
        if (textx + width > x + w - 4) {
            textx = x + 12;
            texty += 10;
        }
        dotext(textx, texty, scripting.word);
        textx += width + textwidth(" ");
    } else if (mode == -1) {
        if (boxh == h)
            soundsys.playSound("sfx/popdown.wav", 0);
        boxh -= 12;
        if (boxh <= 0) {
            boxh = 0;
            scripting.hold = 2;
        }
        // The full height is wiped first, taking the words and the previous bottom border with it,
        // before the shorter box is drawn.
        rectfill(overlay, x, y, x + w, y + h, mask());
        erased(overlay, x, y, x + w, y + h);
        if (boxh > 0) {
            rectfill(overlay, x, y, x + w, y + boxh, makecol(boxh, 0, 0));
            rect(overlay, x, y, x + w, y + boxh, makecol(255, 200, 200));
            drawn(overlay, y, y + boxh);
        }
    }
}

int Gfx::answer(int n, const char* text)
{
    // texty stays as it is, so answers 0 and 1 land 10 and 20 rows below the last line of words.
    int y = texty + 10 * (n + 1);
    dotext(TEXTBOXX + 18, y, text);
    return y;
}
