// Settings: the player's own settings files written as the options screen
// changes them: one key set in the player's copy in settingsfolder(), every
// other line of it kept, the whole file replaced in one step. Runs on a
// choice, never per tick, and never writes into the game folder.
#pragma once
#include <string>

// text with key = value under [section] (names matched in any case, as the
// library finds them): the key's first line in that section replaced, else
// a line added after the section's last key, else the section added at the
// end. Every other line stays as it was, comments and line ends too.
std::string setkey(const std::string& text, const char* section, const char* key, const std::string& value);

// Sets a key in the player's own copy of a settings file (gfx.ini,
// controls.ini, soundsys.ini), the folder made when missing: 0; 1 when it
// was not written, after one line on standard error saying where and why
// (a reason already given is not repeated, so a read-only folder costs one
// line however often the player changes something; play goes on).
int savesetting(const char* file, const char* section, const char* key, const std::string& value);
