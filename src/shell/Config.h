// Config: the settings files (gfx.ini, gamedata/game.ini, soundsys.ini,
// controls.ini), read at start-up through the game library's config calls
// after the file has been checked whole.
#pragma once

enum { CONFIGMAX = 65536 }; // no settings file is longer

// Makes path the file that the library's config calls read. A missing file
// is no error (every key takes its default); 1 with one line naming the file
// when it is there but cannot be used: unreadable, longer than CONFIGMAX, or
// holding bytes the library's reader would loop on for ever. Either way the
// current settings are then empty, never those of the file before.
int useconfig(const char* path);

// A key of the current file read as get_config_int reads it (a leading
// number, the rest ignored; a missing or empty key gives def), clamped to
// lo..hi with one line on standard error naming the file, key and value;
// a value that holds no number gives def, with such a line.
int configint(const char* section, const char* key, int def, int lo, int hi);

// One line on standard error when the current file is there but its keys are
// not where the game reads them: a key in section that is not one of keys,
// or no such section while the file holds keys elsewhere.
void configkeys(const char* section, const char* const* keys, int n);
