// Gfx: the surfaces and their per-tick use: tiles and sprites into the game
// picture, the tilted world-map floor, the composition of the picture from
// its layers every tick through the tables of Fastdraw.h, and the scaled
// frame with its scanlines, made only when it is shown (the rows that
// changed) or read.
#include "gfx/Gfx.h"
#include "gfx/Scale.h"
#include "script/Vekscrpt.h"
#include "shell/Device.h"
#include "shell/Random.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

Gfx::Gfx()
{
    memset(glyph, 0, sizeof glyph);
    memset(warned, 0, sizeof warned);
    boxh = 0;
    slow = 0;
    for (Particle& p : particles) {
        p.x = gamerand() % 320;
        p.y = gamerand() % 240;
        p.dx = p.dy = 0;
    }
    float s = 0;
    for (int i = 0; i < 240; i++) {
        s = s + (1.5f - (float)i / 240.0f);
        if (s > 239)
            s = 239;
        floorrow[i] = (int)s;
    }
    particlefx = 0;
}

int Gfx::init()
{
    background = create_bitmap(320, 240);
    buffer = create_bitmap(320, 240);
    floorbuf = create_bitmap(320, 240);
    bigbuffer = create_bitmap(640, 480);
    pic = create_bitmap(320, 240);
    overlay = create_bitmap(320, 240);
    BITMAP* t = create_bitmap(128, 512);
    shown = create_bitmap(320, 240);
    held = create_bitmap(320, 240);
    scale = 2;
    composed = framed = pending = holding = 0;
    redraw = 1;
    clear_bitmap(shown);
    clear_bitmap(held);
    clear_bitmap(background);
    clear_bitmap(buffer);
    clear_bitmap(bigbuffer);
    clear_to_color(pic, makecol(255, 0, 255));
    clear_to_color(overlay, makecol(255, 0, 255));
    erased(pic, 0, 0, 319, 239);
    erased(overlay, 0, 0, 319, 239);
    clear_bitmap(t);
    tiles.make(t);
    set_trans_blender(0, 0, 0, 64);
    floormap.make(floorrow);
    myfont = loadfont("gfx/myfont.dat", "myfont");
    if (!myfont)
        return 1;
    findglyphs();
    // The sprite sheet is the same for every map: it is read once, here.
    BITMAP* s = loadpicture("gfx/sprites.pcx");
    if (!s)
        return 1;
    sprites.make(s);
    return 0;
}

// A background fills the game picture from its top left: a larger one is
// cut to 320x240, a smaller one has black beside and below it.
static BITMAP* loadbackground(const char* path)
{
    BITMAP* p = loadpicture(path);
    if (!p || (p->w == 320 && p->h == 240))
        return p;
    BITMAP* b = create_bitmap(320, 240);
    clear_bitmap(b);
    blit(p, b, 0, 0, 0, 0, 320, 240);
    destroy_bitmap(p);
    return b;
}

int Gfx::loadtiles(const char* tilesheet, const char* backdrop)
{
    char tilepath[32], backpath[32];
    snprintf(tilepath, sizeof tilepath, "GFX/%s", tilesheet);
    snprintf(backpath, sizeof backpath, "GFX/%s", backdrop);
    soundsys.keepGroovin();
    BITMAP* t = loadpicture(tilepath);
    soundsys.keepGroovin();
    BITMAP* b = t ? loadbackground(backpath) : nullptr;
    if (!b) {
        // Nothing is replaced unless both pictures loaded.
        if (t)
            destroy_bitmap(t);
        return 1;
    }
    destroy_bitmap(tiles.pic);
    destroy_bitmap(background);
    tiles.make(t);
    background = b;
    // The next tick starts from the new background; a picture composed in
    // this tick is kept aside until its frame has been shown or read.
    if (pending && !holding) {
        blit(buffer, held, 0, 0, 0, 0, 320, 240);
        holding = 1;
    }
    blit(background, buffer, 0, 0, 0, 0, 320, 240);
    return 0;
}

void Gfx::puttile(int x, int y, int tile, int xoff, int yoff)
{
    int sx = (tile % 8) * 16, sy = (tile / 8) * 16, dx = x * 16 - xoff, dy = y * 16 - yoff;
    if (slow)
        masked_blit(tiles.pic, buffer, sx, sy, dx, dy, 16, 16);
    else
        tiles.draw(buffer, sx, sy, dx, dy, 16, 16);
}

void Gfx::putsprite(int x, int y, short sprite, int xoff, int yoff, int facing, int walking, int phase)
{
    int frame = 0;
    if (walking)
        frame = phase < 6 ? 0 : phase < 12 ? 1 : phase < 18 ? 0 : 2;
    if (sprite == 0)
        return;
    int sx = (facing + frame) * 16, sy = sprite * 32, dx = x * 16 + xoff, dy = y * 16 + yoff - 16;
    if (slow)
        masked_blit(sprites.pic, buffer, sx, sy, dx, dy, 16, 32);
    else
        sprites.draw(buffer, sx, sy, dx, dy, 16, 32);
}

void Gfx::renderfloor()
{
    if (!slow) {
        floormap.apply(buffer);
        return;
    }
    tilt(buffer, floorbuf, floorrow);
    blit(floorbuf, buffer, 0, 0, 0, 0, 320, 240);
}

void Gfx::mergelayers()
{
    composelayers();
    composed++;
    pending = 1;
    holding = 0;
}

void Gfx::composelayers()
{
    if (particlefx)
        doparticles();
    if (transition)
        dotransition();
    if (slow) {
        masked_blit(pic, buffer, 0, 0, 0, 0, 320, 240);
        masked_blit(overlay, buffer, 0, 0, 0, 0, 320, 240);
    } else {
        picrows.merge(pic, buffer);
        overrows.merge(overlay, buffer);
    }
    // The pointer, in the menu and over the answers of a question.
    if (paused == 4 || (paused == 3 && scripting.state == Scripting::askwait))
        masked_blit(sprites.pic, buffer, 16, 0, mouse_x, mouse_y, 8, 8);
}

// The picture the next frame is made from: the one composed last (kept
// aside if a map load has since put its background into buffer), or the one
// shown last.
BITMAP* Gfx::lastpicture()
{
    return !pending ? shown : holding ? held : buffer;
}

// In a window only the rows that differ from the last frame shown are
// scaled and sent to the screen; headless nothing is made here. The
// composed picture becomes the shown one and buffer starts afresh from the
// background.
void Gfx::blitme()
{
    BITMAP* p = lastpicture();
    if (pending && !device.headless) {
        for (int y = 0, h; y < 240; y += h ? h : 1) {
            for (h = 0; y + h < 240; h++)
                if (!redraw && memcmp(p->line[y + h], shown->line[y + h], 640) == 0)
                    break;
            if (h && framed != composed)
                scalerows(p, bigbuffer, scale, scanlines, y, y + h);
            if (h)
                device.show(bigbuffer, y * scale, h * scale);
        }
        framed = composed;
        redraw = 0;
    }
    if (pending)
        std::swap(holding ? held : buffer, shown);
    pending = holding = 0;
    blit(background, buffer, 0, 0, 0, 0, 320, 240);
}

void Gfx::drawn(BITMAP* layer, int y1, int y2)
{
    (layer == pic ? picrows : overrows).drawn(layer, y1, y2);
}

void Gfx::erased(BITMAP* layer, int x1, int y1, int x2, int y2)
{
    (layer == pic ? picrows : overrows).erased(layer, x1, y1, x2, y2);
}

BITMAP* Gfx::frame()
{
    if (framed != composed) {
        scalerows(lastpicture(), bigbuffer, scale, scanlines, 0, 240);
        framed = composed;
    }
    return bigbuffer;
}

void Gfx::setscale(int n)
{
    if (bigbuffer)
        destroy_bitmap(bigbuffer);
    scale = n;
    bigbuffer = create_bitmap(320 * n, 240 * n);
    clear_bitmap(bigbuffer);
    framed = -1;
    redraw = 1;
}

void Gfx::unload()
{
    if (myfont)
        destroy_font(myfont);
    myfont = nullptr;
    BITMAP** all[] = {&background, &floorbuf, &buffer, &bigbuffer, &overlay, &sprites.pic, &tiles.pic, &pic, &shown, &held};
    for (BITMAP** b : all) {
        if (*b)
            destroy_bitmap(*b);
        *b = nullptr;
    }
}
