// Gamevars: the state that lives across maps — the party, the item table,
// the 20-slot inventory and the script variables. Scripts and the menu
// read and write it directly during their ticks.
#pragma once
#include "state/player.h"
#include <cstdint>
#include <vector>

class Item {
public:
    char name[16];
    char desc[32];
    char desc2[32];
    uint8_t prop1, prop2, nodrop, prop4, prop5, prop6;
    uint32_t spare;
};

class Scriptvars {
public:
    char name[40];
    int32_t value;
};

enum { INVSLOTS = 20 };

struct Savecheck; // what the check of a save file found (savefile.h)

class Gamevars {
public:
    std::vector<Player> party;
    std::vector<Item> items;
    std::vector<Scriptvars> vars;
    Scriptvars newvar;
    uint8_t inventory[INVSLOTS];
    uint8_t invcount[INVSLOTS];

    Gamevars();
    void readtables(); // the item table and the starting party, from gamedata/
    void grabitem(int item);
    void dropitem(int item);

    // Saved games (savegame.cpp): 0, or 1 with a message and nothing changed.
    int savegame(const char* file);
    int loadgame(const char* file);
    // The party, variables and inventory of a checked save, and its song name
    // (30 bytes) and weather.
    void readsaved(const std::vector<unsigned char>& file, const Savecheck& c, char* song,
                   int32_t& weather);
};

extern Gamevars gamevars;
