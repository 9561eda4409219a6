// Map: the current map — three 128x128 tile grids, its entities and the view.
// show() draws it each tick, update() steps every entity and re-sorts the
// drawing order; load() replaces it from a map file under MAPS/.
#pragma once
#include "map/Mapent.h"
#include <cstddef>
#include <vector>

enum { MAPW = 128, MAPH = 128, MAPCELLS = MAPW * MAPH };
enum { MAPHEADER = 64 + 3 * MAPCELLS + 4, ENTRECORD = 25 };
// The most entities a map may hold: so many that a save of the map still
// fits the largest save (16 MB), and the bound of a map file's length.
enum { MAPENTITIESMAX = 1 << 19, MAPFILEMAX = MAPHEADER + ENTRECORD * MAPENTITIESMAX };

// The three grids, as scripts and saves number them (the order of the file).
enum { GRIDGROUND, GRIDUPPER, GRIDCOLLISION, NGRIDS };
extern const char* const gridnames[NGRIDS]; // "ground", "upper", "collision"

// A cell that a script changed: on which map (its file name under MAPS/),
// in which grid, where, and what it holds now. Changes belong to the game,
// not to the visit: every load of that map puts them back, and saves keep
// them, until a saved game from before them is loaded.
struct Tilechange {
    char map[32];
    unsigned char grid, x, y, tile;
};
enum { MAXCHANGES = 100000 }; // cells a game remembers: two whole maps of three grids

struct Savecheck;

class Map {
public:
    char title[16];
    char scriptname[16];
    char tilename[16];
    char backname[16];
    int worldmap;
    int camx;
    int camy;
    int track;
    std::vector<Mapent> entities;
    std::vector<int> draworder;
    int animcount;
    unsigned char collision[MAPCELLS];
    unsigned char ground[MAPCELLS];
    unsigned char upper[MAPCELLS];
    Mapent readent;
    char filename[32]; // the current map's file under MAPS/; "" when a save could not tell
    std::vector<Tilechange> changes; // every cell scripts changed, on any map, in the order first changed

    Map();
    int load(const char* name); // 0 loaded; 1 refused with a message, the map unchanged
    void show();
    void update();
    int testcollide(int x, int y);
    void iamhere(int x, int y, int cantrigger, int dir);
    int findentity(int x, int y, int talk);
    void clicked();
    unsigned char* grid(int which); // GRIDGROUND, GRIDUPPER or GRIDCOLLISION
    // Sets a cell of the current map and remembers it for this map's later
    // loads and for saves (unless the map's file is not known). 0, or 1
    // with a message when no more are kept.
    int changetile(int which, int x, int y, int tile);

    // Saved games: the map part of a save file (Mapsave.cpp).
    void plunkmap(std::vector<unsigned char>& file); // appends it
    int yoinkmap(const std::vector<unsigned char>& file, const Savecheck& c); // a checked file; 0, or 1 unchanged
    void readsaved(const unsigned char* part); // its names, grids and entities, pictures aside
    // The save's changed cells and the current map's file name, from its
    // changes part; a save without one changed nothing, and its map file is
    // looked for among MAPS/ when lookup is 1.
    void readchanges(const std::vector<unsigned char>& file, const Savecheck& c, int lookup);
};

extern Map map;
