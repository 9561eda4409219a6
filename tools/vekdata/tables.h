// Tablefile: the item table (gamedata/items.dat, 96-byte records) or the
// starting party (gamedata/players.dat, 40-byte records) compiled from its
// readable text source. The vekdata tool and its tests use it.
#pragma once
#include <string>
#include <vector>

class Tablefile {
public:
    std::vector<unsigned char> bytes; // the records, in the game's file layout
    int records;
    int recsize;
    const char* kind;                 // "item" or "player", from the first record
    std::string why;                  // "file:line: cause" of the last refusal

    Tablefile();
    // Each returns 0, or 1 with the cause in why (and no records kept).
    int compile(const char* path);
    int parse(const char* source, const std::string& text);
    int write(const char* path);
};
