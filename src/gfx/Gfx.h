// Gfx: every drawing surface and the font. Map::show draws tiles and sprites
// into buffer; mergelayers adds weather, the wipe, the picture and text
// layers and the pointer; the frame (each game pixel scale x scale, 640x480
// at the usual scale 2) is made from it only when it is shown or read.
#pragma once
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
    DATAFILE* fontdat;
    FONT* myfont;
    BITMAP* floorbuf;
    BITMAP* overlay;
    BITMAP* bigbuffer;
    BITMAP* background;
    BITMAP* sprites;
    BITMAP* tiles;
    BITMAP* shown;  // the game picture of the last frame shown
    int scale;      // the frame's scale: bigbuffer is 320*scale x 240*scale
    long composed;  // pictures composed so far
    long framed;    // the picture bigbuffer was last made from
    int pending;    // buffer holds a composed picture not shown yet
    int redraw;     // the next frame shown sends every row to the screen

    Gfx();
    int init();   // 0, or 1 with a message when the font cannot be loaded
    int loadtiles(const char* tilesheet, const char* backdrop); // 0, or 1 with nothing replaced
    void puttile(int x, int y, int tile, int xoff, int yoff);
    void putsprite(int x, int y, short sprite, int xoff, int yoff, int facing, int walking, int phase);
    void renderfloor();
    void mergelayers();
    void blitme();
    BITMAP* frame(); // the finished frame of the last composed picture
    void setscale(int n); // a frame of 320n x 240n from now on
    void unload();

    // Text layer (overlay)
    void dobox(int x1, int y1, int x2, int y2);
    void clearover(int x1, int y1, int x2, int y2);
    void clearover();
    void dotext(int x, int y, const char* text);
    void dotext(int x, int y, const char* text, int number);
    void textbox(int mode, int x, int y, int w, int h);

    // Weather and the map-change wipe
    void doparticles();
    void dotransition();
};

extern Gfx gfx;

// Loads a .pcx or .bmp picture after checking its header, refusing other
// kinds, damaged headers and pictures larger than maxw x maxh. Returns NULL
// with a one-line message naming the file.
BITMAP* loadpicture(const char* path, int maxw, int maxh);
