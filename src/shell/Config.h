// Config: the settings files (gfx.ini, gamedata/game.ini, soundsys.ini,
// controls.ini), read at start-up through the game library's config calls
// after the file has been checked whole; the game's identity, and the
// player's own folders for settings and saves that it names.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

enum { CONFIGMAX = 65536 }; // no settings file is longer
enum { GAMEIDMAX = 63 };    // the longest identity a game may give itself

// Makes path the file that the library's config calls read. A missing file
// is no error (every key takes its default); 1 with one line naming the file
// when it is there but cannot be used: unreadable, longer than CONFIGMAX, or
// holding bytes the library's reader would loop on for ever. Either way the
// current settings are then empty, never those of the file before.
int useconfig(const char* path);

// useconfig for a settings file a player may choose (gfx.ini, soundsys.ini,
// controls.ini): the game folder's file, then the player's own copy of it
// in settingsfolder() (by the name's last part), checked as the game's is,
// whose keys take the place of the game folder's one by one.
int usesettings(const char* name);

// The file a key of the current settings is read from, as the library
// finds keys: the player's copy when it holds the key, else the game's.
const char* configfrom(const char* section, const char* key);

// A key of the current file read as get_config_int reads it (a leading
// number, the rest ignored; a missing or empty key gives def), clamped to
// lo..hi with one line on standard error naming the file, key and value;
// a value that holds no number gives def, with such a line.
int configint(const char* section, const char* key, int def, int lo, int hi);

// A key of the current file that names one of n ways (in any case): its
// number; a missing or empty key gives def, and a word that names none
// gives def with one line naming the file, the key and the choices.
int configchoice(const char* section, const char* key, const char* const* names, int n, int def);

// The sections of a settings file and the keys the game reads in each.
struct Configsection {
    const char* name;
    const char* const* keys;
    int n;
};

// One line on standard error for each section of the current settings that
// holds a key the game does not read there, naming the keys it does.
void configkeys(const Configsection* sections, int n);

// One line when the current file holds keys, but none under the section
// the game reads all of its keys from (gamedata/game.ini's [startup]).
void configsection(const Configsection& section);

// The bytes the library's reader is given for a settings file that passed
// its checks: the file less a byte-order mark, ended so that the reader's
// decoding of a character never runs past the last byte.
std::vector<unsigned char> configtext(const std::vector<unsigned char>& file);

// The game in the current folder as saves and settings know it, wherever it
// is installed: [startup] id of gamedata/game.ini (one folder name, by the
// loaders' name rule), else the game folder's own name.
const char* gameid();

// The player's own folders for this game: settings in
// $XDG_CONFIG_HOME/vek/<id> (by default ~/.config/vek/<id>), data such as
// saves in $XDG_DATA_HOME/vek/<id> (by default ~/.local/share/vek/<id>);
// "" when neither the variable nor the home folder names a folder. Nothing
// here makes them.
std::string settingsfolder();
std::string datafolder();
