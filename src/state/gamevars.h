// Gamevars: the state that lives across maps — the party, the item table,
// the 20-slot inventory and the script variables. Scripts and the menu
// read and write it directly during their ticks.
#pragma once
#include "state/player.h"
#include <cstddef>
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

// The script variables in the order they were made, as saves and the state
// JSON hold them, with an index by name, so that finding one costs the same
// whatever their number. A save may hold several of one name: all are kept,
// and the last of them is the one found. Read it as a vector; change it
// only through these methods, which keep the index.
class Varlist {
public:
    Varlist() : slots(16, -1), used(0) {}
    Varlist(const std::vector<Scriptvars>& v) { *this = v; }
    Varlist& operator=(const std::vector<Scriptvars>& v);

    size_t size() const { return list.size(); }
    bool empty() const { return list.empty(); }
    const Scriptvars& operator[](size_t i) const { return list[i]; }
    std::vector<Scriptvars>::const_iterator begin() const { return list.begin(); }
    std::vector<Scriptvars>::const_iterator end() const { return list.end(); }
    const std::vector<Scriptvars>& all() const { return list; }
    int32_t& value(int i) { return list[i].value; }

    int find(const char* name) const; // index of the last variable so named, or -1
    void push_back(const Scriptvars& v);
    // Removes variable i; returns how many variables moved up a place (the
    // work it took: those after it are renumbered).
    size_t erase(int i);
    void clear();

private:
    std::vector<Scriptvars> list;
    // Open addressing by the name's hash: each used slot holds the index of
    // the last variable of one name (-1: free), at most half of them used.
    std::vector<int> slots;
    size_t used;
    std::vector<int> before; // per variable, the index of the one before it of the same name, or -1
    size_t slotof(const char* name) const; // the slot of that name, or the free one where it would go
    void grow();
};

enum { INVSLOTS = 20 };

struct Savecheck; // what the check of a save file found (savefile.h)

class Gamevars {
public:
    std::vector<Player> party;
    std::vector<Item> items;
    Varlist vars;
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
