// Pngfile: writes an Allegro bitmap of any colour depth as an 8-bit RGB PNG.
// Used by the program's --screenshot and by the asset tool for Tiled's
// tileset pictures; never called during a tick.
#pragma once
#include <allegro.h>

// Writes bmp to path (through path + ".tmp", renamed when complete).
// Returns 0 on success, 1 on failure with a one-line message on standard
// error and no file left behind.
int savepng(const char* path, BITMAP* bmp);
