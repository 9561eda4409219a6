// Charsheet: a character sheet from elsewhere (a PNG of three walking frames
// for each of four directions) put into the game's sprite sheet as one
// sprite row; vekart's charsheet mode, run by authors, never by the game.
#pragma once
#include <allegro.h>
#include <string>

// The sprite sheet at sheet (a new one where there is none, made taller
// where needed) with the character sheet at png put in as sprite number
// sprite, at 24 bits. order names the character sheet's rows of frames top
// to bottom ("down,left,right,up"); key, unless negative, is an RGB colour
// that is transparent too. NULL with why when either cannot be used.
BITMAP* charsheet(const char* png, const char* sheet, int sprite, const char* order, long key, std::string& why);
