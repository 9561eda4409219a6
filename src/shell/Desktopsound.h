// Desktopsound: the desktop's own sound driver for the library (SDL2's
// audio), registered after the library is installed and before sound is,
// so that sound autodetection tries it first.
#pragma once
#include <allegro/base.h>

enum { DIGI_SDL = AL_ID('S', 'D', 'L', '2') };

void registersound();
