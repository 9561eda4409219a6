// Desktop: what the Allegro desktop device (Desktop.cpp) leaves to the system
// it runs on, the X server with POSIX signals and Linux's joystick devices
// (Desktopx.cpp) or Windows (Desktopwin.cpp). All of it runs on the main
// thread: at start-up, at a change of mode, and once a tick.
#pragma once
#include <vector>

// The signals the library takes over: what they were, before it is
// installed; after, each given back, and end (the game's end at the end of
// the tick) for those that ask the game to end.
void keepsignals();
void givesignals(void (*end)(int));

// The library's window is made (not yet shown): the game's ties to it.
void windowopened();
// The game's icon, GFX/ICON.PCX, on the window before it is first shown.
void windowicon();
// The game's title as the desktop's own name of the window, in UTF-8 (the
// library sets only the old Latin-1 one): when the window is made and when
// the game names itself.
void windowtitle();
// Full screen as the desktop knows it, on or off: before the library shows
// the window (shown 0) and once it has (shown 1).
void windowfull(int on, int shown);
// The room a window has on a desktop of dw x dh: its work area (less the
// panels) less the window's frame (full: coming from full screen, which
// has none).
void windowroom(int dw, int dh, int full, int* w, int* h);
// The window's events, read on the main thread at each tick and before the
// game sleeps: keys, pointer, the close button, the window destroyed.
void windowevents();

// The game's icon, GFX/ICON.PCX (or any picture the game reads there, at
// most 256x256): its width, its height, then its pixels row by row as
// 0xAARRGGBB, the mask colour transparent. Empty when there is none.
std::vector<unsigned long> iconpixels();

// The system's own reports that are not the player's business (ALSA's, on a
// machine without a sound card) kept quiet: before anything is installed.
void quietreports();

// The first gamepad there is, installed as the library's first joystick and
// read once: 1 when a pad is in use.
int findpad();
