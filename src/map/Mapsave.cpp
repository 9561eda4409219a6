// Map: the map part of a saved game — the map file's layout with each
// entity's speed added — and, when scripts changed cells, the changes part
// after it. plunkmap appends both to a save being built; yoinkmap makes a
// checked save's map and changes current, within the menu's tick.
#include "map/Map.h"
#include "gfx/Gfx.h"
#include "shell/Files.h"
#include "shell/Vek.h"
#include "state/savefile.h"
#include <cstring>
#include <filesystem>

const char changemark[CHANGEMARKSIZE + 1] = "VEKCELLS";

std::array<Savefield, 5> changefields(Tilechange& t)
{
    return {{{t.map, 32}, {&t.grid, 1}, {&t.x, 1}, {&t.y, 1}, {&t.tile, 1}}};
}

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
    // A game whose scripts changed no cell saves exactly what it always did.
    if (changes.empty())
        return;
    int32_t c = changes.size();
    putfields(file, std::array<Savefield, 3>{{{(void*)changemark, CHANGEMARKSIZE}, {filename, 32}, {&c, 4}}});
    for (Tilechange t : changes)
        putfields(file, changefields(t));
}

// The map file that a save without a changes part was made on: the one file
// under MAPS/ with the save's title, names and upper grid (which only
// changes cells alter), or "" when none or several have them.
static void findmapfile(const unsigned char* part, char* name, size_t size)
{
    namespace fs = std::filesystem;
    name[0] = 0;
    std::error_code err;
    int found = 0;
    for (fs::recursive_directory_iterator it("MAPS", err), end; !err && it != end; it.increment(err)) {
        std::vector<unsigned char> data;
        std::string inside = it->path().generic_string().substr(5);
        if (!it->is_regular_file(err) || inside.size() >= size ||
            readbounded(it->path().string().c_str(), data, MAPHEADER) == READ_CANNOTOPEN || data.size() < MAPHEADER - 4)
            continue;
        if (memcmp(data.data(), part, 64) == 0 && memcmp(&data[64 + MAPCELLS], part + 64 + MAPCELLS, MAPCELLS) == 0) {
            snprintf(name, size, "%s", inside.c_str());
            found++;
        }
    }
    if (found != 1)
        name[0] = 0;
}

void Map::readchanges(const std::vector<unsigned char>& file, const Savecheck& c, int lookup)
{
    changes.clear();
    if (!c.changepart) {
        filename[0] = 0;
        if (lookup)
            findmapfile(&file[c.mappart], filename, sizeof filename);
        return;
    }
    const unsigned char* at = &file[c.changepart + CHANGEMARKSIZE];
    int32_t n;
    at = getfields(at, std::array<Savefield, 2>{{{filename, 32}, {&n, 4}}});
    Tilechange t;
    for (int i = 0; i < n; i++) {
        at = getfields(at, changefields(t));
        changes.push_back(t);
    }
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

int Map::yoinkmap(const std::vector<unsigned char>& file, const Savecheck& c)
{
    // The pictures come first: if one does not load, nothing is replaced.
    const unsigned char* part = &file[c.mappart];
    char tiles[16], back[16];
    memcpy(tiles, part + 32, 16);
    memcpy(back, part + 48, 16);
    if (gfx.loadtiles(tiles, back))
        return 1;
    readsaved(part);
    readchanges(file, c, 1);
    reset_speed_counter();
    return 0;
}
