// veklint's one door into the engine: every rule the game applies when it
// loads a file is asked here, of the game's own functions, run in the game
// folder headless, with what they print on standard error kept as the reason.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// An entity of a loaded map, as the checks need it.
struct Engineent {
    std::string name;
    int touch, solid, sprite;
    int x, y; // its cell
};

// What a map load left behind for the checks.
struct Enginemap {
    std::string script, tiles, back;
    std::vector<Engineent> entities;
    std::vector<unsigned char> ground, collision; // the grids, 128 x 128, as loaded
    int upperzero;   // cells of the upper layer that draw tile 0
    int tile0clear;  // tile 0 of the sheet is all mask colour
    int spriterows;  // rows of 32 pixels in the sprite sheet
    int tilecount;   // tiles in the tile sheet, 8 to a row of 16 pixels
};

class Engine {
public:
    std::string dir;  // the game folder
    std::string said; // what the last call printed, "vek: " left out, one line each
    int started = 0;  // the surfaces are there (maps, pictures and the font can be loaded)
    int sounding = 0; // a sound driver is there (songs and effects can be tried)

    int start(const std::string& gamedir); // game library, surfaces, font; 0, or 1 (said)
    int tables();                          // the item table and the starting party; 0 or 1
    int sound();                           // sound with soundsys.ini; 0 or 1
    const char* namefault(const char* name, int maxlen);
    // 0 loaded; 1 the file refused; 2 its pictures refused (the entities read)
    int map(const char* name, Enginemap* m);
    int picture(const char* path);                     // a script picture: 0 loads, 1 refused
    int song(const char* name);                        // MUSIC/name; 0 plays (or no sound), 1 refused
    int effect(const char* path);                      // 0 plays (or no sound), 1 refused
    int config(const char* path);                      // the settings file may be read; 0 or 1
    std::string configstring(const char* section, const char* key, const char* def);
    int configint(const char* section, const char* key, int def);
    int hasitem(const std::string& name); // the item table holds it
    int fontheight();
    int textwidth(const char* text); // in the game's font, 0 without it

private:
    std::string back; // the folder to return to
    void enter();
    int leave(int result); // keeps what was printed in said
    int saved = -1;
    FILE* catcher = nullptr;
};
