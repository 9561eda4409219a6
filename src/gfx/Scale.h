// Scale: the game picture as it is shown — each 320x240 pixel as an NxN
// block of the frame, the first row of each block darkened as a scanline.
// Made when a frame is shown or read, never per tick for nothing.
#pragma once
#include <allegro.h>

// Rows y0..y1-1 of the 16-bit picture into rows N*y0..N*y1-1 of the frame
// (320N x 240N). lines: 0 no scanlines, 2 translucent (each 5-6-5 channel
// c becomes floor(3c/4)), any other value solid black. Scale 1 has no room
// between rows and shows no scanlines.
void scalerows(BITMAP* pic, BITMAP* frame, int n, int lines, int y0, int y1);

// The same whole frame made with the library's own stretch and line calls:
// the reference that the fast path is held to.
void libraryscale(BITMAP* pic, BITMAP* frame, int n, int lines);
