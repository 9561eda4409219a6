// Gfx: the surfaces and their per-tick use — tiles and sprites into the game
// picture, the tilted world-map floor, the composition of the picture from
// its layers every tick, and the scaled frame with its scanlines, made only
// when it is shown (the rows that changed) or read.
#include "gfx/Gfx.h"
#include "gfx/Scale.h"
#include "shell/Device.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

Gfx::Gfx()
{
    boxh = 0;
    for (Particle& p : particles) {
        p.x = rand() % 320;
        p.y = rand() % 240;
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
    tiles = create_bitmap(128, 512);
    sprites = create_bitmap(192, 4096);
    shown = create_bitmap(320, 240);
    scale = 2;
    composed = framed = pending = 0;
    redraw = 1;
    clear_bitmap(shown);
    clear_bitmap(background);
    clear_bitmap(buffer);
    clear_bitmap(bigbuffer);
    clear_to_color(pic, makecol(255, 0, 255));
    clear_to_color(overlay, makecol(255, 0, 255));
    clear_bitmap(tiles);
    clear_bitmap(sprites);
    set_trans_blender(0, 0, 0, 64);
    fontdat = load_datafile_object("gfx/myfont.dat", "myfont");
    if (!fontdat || fontdat->type != DAT_FONT) {
        fprintf(stderr, "vek: gfx/myfont.dat: cannot load the font object \"myfont\"\n");
        return 1;
    }
    myfont = (FONT*)fontdat->dat;
    return 0;
}

int Gfx::loadtiles(const char* tilesheet, const char* backdrop)
{
    char tilepath[32], backpath[32];
    snprintf(tilepath, sizeof tilepath, "GFX/%s", tilesheet);
    snprintf(backpath, sizeof backpath, "GFX/%s", backdrop);
    soundsys.keepGroovin();
    BITMAP* t = loadpicture(tilepath, 128, 512);
    soundsys.keepGroovin();
    BITMAP* b = t ? loadpicture(backpath, 320, 240) : nullptr;
    if (b && (b->w != 320 || b->h != 240)) {
        fprintf(stderr, "vek: %s: a background must be 320x240, not %dx%d\n", backpath, b->w, b->h);
        destroy_bitmap(b);
        b = nullptr;
    }
    soundsys.keepGroovin();
    BITMAP* s = b ? loadpicture("gfx/sprites.pcx", 192, 4096) : nullptr;
    if (!s) {
        // Nothing is replaced unless all three pictures loaded.
        if (t)
            destroy_bitmap(t);
        if (b)
            destroy_bitmap(b);
        return 1;
    }
    destroy_bitmap(tiles);
    destroy_bitmap(background);
    destroy_bitmap(sprites);
    tiles = t;
    background = b;
    sprites = s;
    blit(background, buffer, 0, 0, 0, 0, 320, 240);
    return 0;
}

void Gfx::puttile(int x, int y, int tile, int xoff, int yoff)
{
    masked_blit(tiles, buffer, (tile % 8) * 16, (tile / 8) * 16, x * 16 - xoff, y * 16 - yoff, 16, 16);
}

void Gfx::putsprite(int x, int y, short sprite, int xoff, int yoff, int facing, int walking, int phase)
{
    int frame = 0;
    if (walking)
        frame = phase < 6 ? 0 : phase < 12 ? 1 : phase < 18 ? 0 : 2;
    if (sprite == 0)
        return;
    masked_blit(sprites, buffer, (facing + frame) * 16, sprite * 32, x * 16 + xoff, y * 16 + yoff - 16, 16, 32);
}

void Gfx::renderfloor()
{
    for (int i = 0; i < 240; i++)
        stretch_blit(buffer, floorbuf, i / 4, floorrow[i], 320 - i / 2, 1, 0, i, 320, 1);
    blit(floorbuf, buffer, 0, 0, 0, 0, 320, 240);
}

void Gfx::mergelayers()
{
    if (particlefx)
        doparticles();
    if (transition)
        dotransition();
    masked_blit(pic, buffer, 0, 0, 0, 0, 320, 240);
    masked_blit(overlay, buffer, 0, 0, 0, 0, 320, 240);
    if (paused == 4)
        masked_blit(sprites, buffer, 16, 0, mouse_x, mouse_y, 8, 8);
    composed++;
    pending = 1;
}

// In a window only the rows that differ from the last frame shown are
// scaled and sent to the screen; headless nothing is made here. The
// composed picture becomes the shown one and buffer starts afresh from the
// background.
void Gfx::blitme()
{
    if (pending && !device.headless) {
        for (int y = 0, h; y < 240; y += h ? h : 1) {
            for (h = 0; y + h < 240; h++)
                if (!redraw && memcmp(buffer->line[y + h], shown->line[y + h], 640) == 0)
                    break;
            if (h && framed != composed)
                scalerows(buffer, bigbuffer, scale, scanlines, y, y + h);
            if (h)
                device.show(bigbuffer, y * scale, h * scale);
        }
        framed = composed;
        redraw = 0;
    }
    if (pending)
        std::swap(buffer, shown);
    pending = 0;
    blit(background, buffer, 0, 0, 0, 0, 320, 240);
}

BITMAP* Gfx::frame()
{
    if (framed != composed) {
        scalerows(pending ? buffer : shown, bigbuffer, scale, scanlines, 0, 240);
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
    if (fontdat)
        unload_datafile_object(fontdat);
    fontdat = nullptr;
    myfont = nullptr;
    BITMAP** all[] = {&background, &floorbuf, &buffer, &bigbuffer, &overlay, &sprites, &tiles, &pic, &shown};
    for (BITMAP** b : all) {
        if (*b)
            destroy_bitmap(*b);
        *b = nullptr;
    }
}
