// Gfx: every drawing surface and the font. Map::show draws tiles and sprites
// into buffer; mergelayers adds weather, the wipe, the picture and text
// layers and the pointer; the frame (each game pixel scale x scale, 640x480
// at the usual scale 2) is made from it only when it is shown or read.
#pragma once
#include "gfx/Fastdraw.h"
#include <allegro.h>

struct Particle {
    int x, y, dx, dy;
};

enum { NPARTICLES = 100 };

class Gfx {
public:
    BITMAP* buffer;
    BITMAP* pic;
    int floorrow[240];
    Particle particles[NPARTICLES];
    int textx, texty;
    int boxh;
    FONT* myfont;
    BITMAP* floorbuf;
    BITMAP* overlay;
    BITMAP* bigbuffer;
    BITMAP* background;
    Sheet sprites; // the sprite sheet, read once at start-up
    Sheet tiles;   // the map's tile sheet
    // The composition's tables: the rows the picture and text layers hold,
    // the tilt of the world floor (and the sheets' row classes above). With
    // slow set, the tick is drawn through the library's own calls instead
    // (the reference the tables are checked against).
    Layerrows picrows, overrows;
    Floormap floormap;
    int slow;
    BITMAP* shown;  // the game picture of the last frame shown
    int scale;      // the frame's scale: bigbuffer is 320*scale x 240*scale
    long composed;  // pictures composed so far
    long framed;    // the picture bigbuffer was last made from
    int pending;    // a composed picture is not shown yet
    BITMAP* held;   // that picture, when a map load has put its background into buffer
    int holding;
    int redraw;     // the next frame shown sends every row to the screen
    // Text is 8-bit, one byte a character of the font's code page; the
    // font's glyph for byte b is its character b. Bytes the font has no
    // glyph for are drawn as '?', each reported once.
    unsigned char glyph[256]; // the font draws byte b
    unsigned char warned[256];
    char utf[1024];           // the text last made drawable, as the library reads text

    Gfx();
    int init();   // 0, or 1 with a message when the font or the sprite sheet cannot be loaded
    int loadtiles(const char* tilesheet, const char* backdrop); // 0, or 1 with nothing replaced
    void puttile(int x, int y, int tile, int xoff, int yoff);
    void putsprite(int x, int y, short sprite, int xoff, int yoff, int facing, int walking, int phase);
    void renderfloor();
    void mergelayers();   // composelayers; the picture is then the one a frame is made from
    void composelayers(); // weather, the wipe, the picture and text layers, the pointer into buffer
    void blitme();
    BITMAP* frame(); // the finished frame of the last composed picture
    BITMAP* lastpicture();
    void setscale(int n); // a frame of 320n x 240n from now on
    void unload();
    // Every writer of pic and overlay reports the rows it drew on, or filled
    // with the mask colour, so that merging skips rows that hold nothing.
    void drawn(BITMAP* layer, int y1, int y2);
    void erased(BITMAP* layer, int x1, int y1, int x2, int y2);

    // Text layer (overlay)
    void dobox(int x1, int y1, int x2, int y2);
    void clearover(int x1, int y1, int x2, int y2);
    void clearover();
    void dotext(int x, int y, const char* text);
    void dotext(int x, int y, const char* text, int number);
    void findglyphs(); // glyph[] from the font's ranges
    // The 8-bit text as the library draws it (its UTF-8), the bytes the font
    // has no glyph for as '?'; at most 255 bytes of it. Valid until the next call.
    const char* drawable(const char* text);
    int textwidth(const char* text); // in the font, as dotext draws it
    void textbox(int mode, int x, int y, int w, int h);
    // Answer n (from 0) of a question, on its own line under the words the
    // box holds; returns the line's top row.
    int answer(int n, const char* text);

    // Weather and the map-change wipe
    void doparticles();
    void dotransition();
};

extern Gfx gfx;

// Loads a picture, BMP (Windows or OS/2), LBM, PCX, PNG or TGA as its
// content says, after checking the whole file; at most 16M pixels of any
// size; PNG pixels less than half opaque become the mask colour. Returns
// NULL with a one-line message naming the file.
BITMAP* loadpicture(const char* path);
// Why loadpicture refuses the file, or NULL: the same check, without loading.
const char* picturefault(const char* path);
// Why the datafile at path cannot give the font object named object (the
// name matched without regard to case), or NULL when the library may read it.
const char* fontfault(const char* path, const char* object);
// The font object of the datafile at path, checked by fontfault's check
// and read by the library's font reader from the checked bytes. NULL with a
// one-line message naming the file.
FONT* loadfont(const char* path, const char* object);
