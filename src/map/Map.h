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

    Map();
    int load(const char* name); // 0 loaded; 1 refused with a message, the map unchanged
    void show();
    void update();
    int testcollide(int x, int y);
    void iamhere(int x, int y, int cantrigger, int dir);
    int findentity(int x, int y, int talk);
    void clicked();

    // Saved games: the map part of a save file (Mapsave.cpp).
    void plunkmap(std::vector<unsigned char>& file); // appends it
    int yoinkmap(const std::vector<unsigned char>& file, size_t pos); // from a checked file; 0, or 1 unchanged
    void readsaved(const unsigned char* part); // its names, grids and entities, pictures aside
};

extern Map map;
