// Saved games on disk: the layout of a save file (the game part, then the map
// part), the check that the loader and veksave share, and the crash-safe
// writing of a whole file. The menu saves and loads within one of its ticks.
#pragma once
#include "map/Map.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    MEMBERRECORD = 57,  // one party member
    VARRECORD = 44,     // one script variable: 40-byte name, 4-byte value
    GAMEPARTFIXED = 82, // the counts, inventory, counts of copies, song name, weather
    SONGNAME = 30,
    SAVEENTRECORD = 29, // a map file's entity record and the 4-byte speed
    // The changes part, after the last entity of a game whose scripts changed
    // cells: the mark, the current map's file name, the count, the records.
    CHANGEMARKSIZE = 8,
    CHANGEHEAD = CHANGEMARKSIZE + 32 + 4,
    CHANGERECORD = 36, // a Tilechange: map name 32, grid, x, y, tile
};
extern const char changemark[CHANGEMARKSIZE + 1]; // "VEKCELLS"

// Length of a whole save file for these counts, without a changes part; a
// save with one is changeslength(C) longer.
uint64_t savelength(int64_t members, int64_t vars, int64_t entities);
uint64_t changeslength(int64_t changes);

// What checksave found: the counts and where the map part begins, or the
// first fault with the byte offset of the field that holds it.
struct Savecheck {
    int32_t members, vars, entities;
    int32_t changes;   // changed cells in the changes part
    size_t mappart;
    size_t changepart; // where the changes part begins; 0 when the save has none
    size_t at;
    char why[160]; // "" when the file is whole and loadable
};

// Checks a whole save file before anything is taken from it: every count
// against the file's length, at least one member and one entity, names that
// end within their fields, entity speeds of 1 or more, file names for the
// song and the map's script and pictures that pass the loaders' name rule
// (shell/Names.h), an inventory the game could have made and, when
// itemcount is above 0, only items below itemcount; and in a changes part,
// map names that pass the rule, grids, columns and rows that are there.
// Returns 0, or 1 with the fault in c.
int checksave(const std::vector<unsigned char>& file, int itemcount, Savecheck& c);

// Reads a whole file (at most SAVEMAX bytes). 0, or 1 with a message naming it.
enum { SAVEMAX = 16 << 20 };
int readwhole(const char* path, std::vector<unsigned char>& data);

// The file of save slot n (1 to 4) of the game in the current folder:
// saves/slotN.sav when the game can write there, else (an installed game)
// slotN.sav in the saves folder of the player's data folder for this game
// (datafolder() in shell/Config.h: $XDG_DATA_HOME/vek/<the game's id>/saves,
// by default under ~/.local/share), said once on standard error. The menu and veksave
// both ask here; the folder is made by the first save.
std::string savepath(int slot);

// Writes data as path so that a crash at any moment leaves either the old
// file or the new one: a new temporary file of this save's own in the same
// folder (created with the folders above it when missing; a folder that is
// a symbolic link is refused), flushed and synced, renamed over path, then
// the folder synced. A file size limit fails the save as a full disk does.
// 0, or 1 with a message on standard error, the old file untouched and no
// temporary file left.
int writewhole(const char* path, const std::vector<unsigned char>& data);

// A record field: where it lives in memory and its size in the file. Every
// binary file of the game (map files, the item and party tables, saves) is
// little-endian, as the machine is, so fields are copied as they are; a
// field with no place in memory (at == nullptr) is bytes the game skips.
struct Savefield {
    void* at;
    int size;
};
void putfields(std::vector<unsigned char>& out, const Savefield* fields, int n);
const unsigned char* getfields(const unsigned char* in, const Savefield* fields, int n); // past the record

template <size_t N>
void putfields(std::vector<unsigned char>& out, const std::array<Savefield, N>& f)
{
    putfields(out, f.data(), N);
}
template <size_t N>
const unsigned char* getfields(const unsigned char* in, const std::array<Savefield, N>& f)
{
    return getfields(in, f.data(), N);
}

// The fields of a member record and of a saved entity record, in file order.
// A party table's member record is the first 15 (no proplist) and a map
// file's entity record the first 9 (no speed).
class Player;
std::array<Savefield, 16> memberfields(Player& p);
std::array<Savefield, 10> entityfields(Mapent& e);
enum { TABLEMEMBERFIELDS = 15, MAPENTFIELDS = 9 };

// The head of a map file and of a save's map part: names and the three grids.
std::array<Savefield, 7> mapheadfields(Map& m);
std::array<Savefield, 5> changefields(Tilechange& t);
