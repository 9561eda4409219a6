// Map: the map part of a saved game — the map file's layout with each
// entity's speed added. plunkmap appends it to a save being built; yoinkmap
// makes a checked save's map current, within the menu's tick.
#include "map/Map.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include "state/savefile.h"
#include <cstring>

std::array<Savefield, 10> entityfields(Mapent& e)
{
    // One byte of facing: its low byte, the first on a little-endian machine.
    return {{{e.name, 16}, {&e.sprite, 2}, {&e.xpos, 1}, {&e.ypos, 1}, {&e.wander, 1}, {&e.touch, 1},
             {&e.active, 1}, {&e.solid, 1}, {&e.facing, 1}, {&e.speed, 4}}};
}

std::array<Savefield, 7> mapheadfields(Map& m)
{
    return {{{m.title, 16}, {m.scriptname, 16}, {m.tilename, 16}, {m.backname, 16}, {m.ground, MAPCELLS},
             {m.upper, MAPCELLS}, {m.collision, MAPCELLS}}};
}

void Map::plunkmap(std::vector<unsigned char>& file)
{
    putfields(file, mapheadfields(*this));
    int32_t n = entities.size();
    putfields(file, std::array<Savefield, 1>{{{&n, 4}}});
    for (Mapent e : entities)
        putfields(file, entityfields(e));
}

void Map::readsaved(const unsigned char* part)
{
    const unsigned char* at = getfields(part, mapheadfields(*this));
    int32_t n;
    at = getfields(at, std::array<Savefield, 1>{{{&n, 4}}});
    worldmap = strcmp(tilename, "WORLDMAP.PCX") == 0;
    entities.clear();
    draworder.clear();
    for (int i = 0; i < n; i++) {
        // Offsets, step and cantrigger start as a new entity's; so does the
        // upper byte of facing.
        readent = Mapent();
        at = getfields(at, entityfields(readent));
        entities.push_back(readent);
        draworder.push_back(i);
    }
    entities[0].cantrigger = 1;
    if (track >= n)
        track = 0;
}

int Map::yoinkmap(const std::vector<unsigned char>& file, size_t pos)
{
    // The pictures come first: if one does not load, nothing is replaced.
    const unsigned char* part = &file[pos];
    char tiles[16], back[16];
    memcpy(tiles, part + 32, 16);
    memcpy(back, part + 48, 16);
    if (gfx.loadtiles(tiles, back))
        return 1;
    readsaved(part);
    reset_speed_counter();
    return 0;
}
