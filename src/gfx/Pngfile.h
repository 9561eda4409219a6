// Pngfile: the PNG reader and writer. The reader serves every picture the
// game reads (through the picture checks of Picformat.h, at map loads and
// script steps) and the asset tools; the writer makes the program's
// --screenshot and the tools' pictures. Never called during a tick.
#pragma once
#include <allegro.h>
#include <cstddef>
#include <vector>

// Decodes a PNG held in memory, of any kind (palette, grey or colour, with
// or without alpha or a transparent colour, 1 to 16 bits, interlaced or
// not) into 0xAARRGGBB pixels, top row first, colours as stored (no gamma
// applied). libpng's limits and the picture rules of size (at most
// maxpixels, each side at most maxside) are checked before the pixels'
// memory is taken. Returns why it cannot, or nullptr.
const char* decodepng(const unsigned char* p, size_t n, long maxpixels, int maxside, int& w, int& h,
                      std::vector<unsigned>& argb);

// Writes bmp to path (through path + ".tmp", renamed when complete).
// Returns 0 on success, 1 on failure with a one-line message on standard
// error and no file left behind.
int savepng(const char* path, BITMAP* bmp);
