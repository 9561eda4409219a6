// Fast drawing over the library's 16-bit memory bitmaps, pixel for pixel what
// masked_blit and stretch_blit make there: sheets classified row by row when
// they load, layers merged only on the rows they have drawn on, and the tilted
// world floor from a table the library's own stretch made once at start-up.
#pragma once
#include <allegro.h>
#include <cstdint>
#include <vector>

// A picture sheet (tiles, sprites) with its classes, in columns of 16
// pixels: each pixel row of each column is all mask colour (skipped), opaque
// (copied whole) or mixed (selected). The classes belong to the sheet: they
// are made with it when it loads, and a sheet drawn on afterwards must be
// made again.
class Sheet {
public:
    BITMAP* pic = nullptr; // the picture; its owner frees it
    int cols = 0;
    std::vector<unsigned char> rowclass; // [x / 16 * height + y]

    void make(BITMAP* sheet); // pic becomes sheet, classified
    // masked_blit(pic, dest, sx, sy, dx, dy, w, h) for any position and size,
    // clipped as the library clips.
    void draw(BITMAP* dest, int sx, int sy, int dx, int dy, int w, int h);

private:
    void column(BITMAP* dest, int c, int sx, int sy, int dx, int dy, int w, int h);
};

// The rows of a 320x240 layer that may hold pixels other than the mask
// colour. Every writer of the layer tells it; a layer bitmap it has not seen
// before counts as drawn on everywhere.
class Layerrows {
public:
    BITMAP* owner = nullptr;
    unsigned char rows[240];

    void drawn(BITMAP* layer, int y1, int y2);
    void erased(BITMAP* layer, int x1, int y1, int x2, int y2); // a fill with the mask colour
    // masked_blit(layer, dest, 0, 0, 0, 0, 320, 240) on the rows drawn on.
    void merge(BITMAP* layer, BITMAP* dest);

private:
    void adopt(BITMAP* layer);
};

// The world map's tilted floor: for each row of the picture the row it is
// taken from and, for each pixel, the column, as the 240 one-row stretches
// place them.
class Floormap {
public:
    int srcrow[240];
    std::vector<uint16_t> srccol; // [row * 320 + x]
    int shuffled;                 // the processor can gather 8 pixels at once
    std::vector<uint16_t> start;  // per 8-pixel block: the first source column loaded
    std::vector<uint8_t> control; // per block: the 16 byte indices into what was loaded

    void make(const int* floorrow);
    // The tilt, in place: each row reads a row at or below itself.
    void apply(BITMAP* buffer);
};

// The 240 one-row stretches of the tilted floor from one picture into another.
void tilt(BITMAP* from, BITMAP* to, const int* floorrow);
