// Map: loading a map file, and the map's side of movement — the collision
// test, arrivals (reservations, trail marks, touch scripts), talking, and
// the per-tick update of every entity with the re-sorting of the drawing order.
#include "map/Map.h"
#include "gfx/Gfx.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Vek.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

const char* const gridnames[NGRIDS] = {"ground", "upper", "collision"};

Map::Map() : track(0), animcount(0), filename() {}

unsigned char* Map::grid(int which)
{
    unsigned char* grids[NGRIDS] = {ground, upper, collision};
    return grids[which];
}

int Map::changetile(int which, int x, int y, int tile)
{
    grid(which)[y * MAPW + x] = tile;
    // A map loaded from a save that could not tell its file keeps the cell
    // in its grids (and in a save made now) but cannot be found again.
    if (!filename[0])
        return 0;
    for (Tilechange& c : changes)
        if (c.grid == which && c.x == x && c.y == y && strcmp(c.map, filename) == 0) {
            c.tile = tile;
            return 0;
        }
    if (changes.size() >= MAXCHANGES) {
        fprintf(stderr, "vek: %s: more than %d cells changed in this game; this one lasts only while the map is shown\n",
                shown(filename).text, (int)MAXCHANGES);
        return 1;
    }
    Tilechange c = {};
    memcpy(c.map, filename, sizeof c.map);
    c.grid = which;
    c.x = x;
    c.y = y;
    c.tile = tile;
    changes.push_back(c);
    return 0;
}

static int ongrid(int x, int y)
{
    return x >= 0 && x < MAPW && y >= 0 && y < MAPH;
}

// Copies a 16-byte name field, ending it within its size.
static void takename(char* dest, const unsigned char* src)
{
    memcpy(dest, src, 16);
    dest[15] = 0;
}

static int32_t le32(const unsigned char* p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

int Map::load(const char* name)
{
    if (!goodname("map", name, 31))
        return 1;
    char path[48], newname[32];
    snprintf(path, sizeof path, "MAPS/%s", name);
    snprintf(newname, sizeof newname, "%s", name);

    // The whole file is read and checked before anything of the current map
    // is touched, so a bad file leaves the game where it was.
    std::vector<unsigned char> data;
    switch (readbounded(path, data, MAPFILEMAX)) {
    case READ_CANNOTOPEN:
        fprintf(stderr, "vek: %s: cannot open map file\n", shown(path).text);
        return 1;
    case READ_CANNOTREAD:
        fprintf(stderr, "vek: %s: cannot read map file: %s\n", shown(path).text, strerror(errno ? errno : EIO));
        return 1;
    case READ_TOOLONG:
        fprintf(stderr, "vek: %s: map file is longer than %d bytes, the most a map of %d entities takes\n",
                shown(path).text, (int)MAPFILEMAX, (int)MAPENTITIESMAX);
        return 1;
    }
    if (data.size() < MAPHEADER) {
        fprintf(stderr, "vek: %s: map file is %zu bytes, shorter than its %d-byte header\n", shown(path).text,
                data.size(), MAPHEADER);
        return 1;
    }
    int32_t n = le32(&data[MAPHEADER - 4]);
    if (n < 1) {
        fprintf(stderr, "vek: %s: map file holds %d entities; the player needs at least 1\n", shown(path).text, n);
        return 1;
    }
    if ((data.size() - MAPHEADER) / ENTRECORD < (size_t)n) {
        fprintf(stderr, "vek: %s: map file counts %d entities but holds only %zu\n", shown(path).text, n,
                (data.size() - MAPHEADER) / ENTRECORD);
        return 1;
    }
    // The names the map gives pass the loaders' rule before any is opened;
    // a map may have no script.
    char newscript[16], newtiles[16], newback[16];
    takename(newscript, &data[16]);
    takename(newtiles, &data[32]);
    takename(newback, &data[48]);
    if ((newscript[0] && !goodname("script file", newscript, 15, path)) ||
        !goodname("tile sheet", newtiles, 15, path) || !goodname("background", newback, 15, path))
        return 1;

    // A later map freezes the last frame for the wipe, but only once its
    // pictures have loaded: a map that cannot be shown changes nothing.
    BITMAP* last = startofgame ? nullptr : create_bitmap(320, 240);
    if (startofgame) {
        gfx.dotext(150, 80, tr("Loading..."));
        gfx.mergelayers();
        gfx.blitme();
    } else if (last) {
        blit(gfx.buffer, last, 0, 0, 0, 0, 320, 240);
    }
    int failed = gfx.loadtiles(newtiles, newback);
    if (last && !failed) {
        blit(last, gfx.pic, 0, 0, 0, 0, 320, 240);
        gfx.drawn(gfx.pic, 0, 239);
        transition = 32;
    }
    if (last)
        destroy_bitmap(last);
    if (failed)
        return 1;

    worldmap = 0;
    int facing = entities.empty() ? 0 : entities[0].facing;
    entities.clear();
    draworder.clear();
    getfields(data.data(), mapheadfields(*this));
    for (char* name : {scriptname, tilename, backname})
        name[15] = 0;
    if (strcmp(tilename, "WORLDMAP.PCX") == 0)
        worldmap = 1;
    // What scripts changed on this map stays changed, however often it is left.
    memcpy(filename, newname, sizeof filename);
    for (const Tilechange& c : changes)
        if (strcmp(c.map, filename) == 0)
            grid(c.grid)[c.y * MAPW + c.x] = c.tile;
    for (int i = 0; i < n; i++) {
        readent = Mapent();
        getfields(&data[MAPHEADER + (size_t)i * ENTRECORD], entityfields(readent).data(), MAPENTFIELDS);
        readent.name[15] = 0;
        readent.speed = 2;
        entities.push_back(readent);
        draworder.push_back(i);
    }
    Mapent& player = entities[0];
    player.wander = 0;
    player.solid = 1;
    player.facing = facing;
    player.sprite = gamevars.party[0].sprite;
    player.cantrigger = 1;
    if (track >= (int)entities.size())
        track = 0;
    if (startofgame) {
        gfx.clearover();
        startofgame = 0;
    }
    reset_speed_counter();
    return 0;
}

int Map::testcollide(int x, int y)
{
    if (x <= 0 || x > 126 || y <= 0 || y > 126)
        return 1;
    if (collision[y * MAPW + x])
        return 1;
    for (const Mapent& e : entities)
        if (e.xpos == x && e.ypos == y && e.solid == 1 && e.active)
            return 1;
    collision[y * MAPW + x] = 2;
    return 0;
}

void Map::iamhere(int x, int y, int cantrigger, int dir)
{
    if (ongrid(x, y)) {
        unsigned char& c = collision[y * MAPW + x];
        if (c == 2)
            c = 0;
        unsigned char& g = ground[y * MAPW + x];
        if (g == 248)
            g = 248 + dir;
    }
    if (cantrigger && paused == 0) {
        scriptme = findentity(entities[0].xpos, entities[0].ypos, 0);
        if (scriptme)
            paused = 2;
    }
}

int Map::findentity(int x, int y, int talk)
{
    int found = 0;
    for (int i = 1; i < (int)entities.size(); i++) {
        const Mapent& e = entities[i];
        if (e.xpos == x && e.ypos == y && e.step == 0 && e.active && (talk ? e.solid != 0 : e.touch != 0))
            found = i;
    }
    return found;
}

void Map::clicked()
{
    Mapent& p = entities[0];
    int x = p.xpos, y = p.ypos;
    switch (p.facing) {
    case 0: y++; break;
    case 3: x--; break;
    case 6: y--; break;
    case 9: x++; break;
    }
    scriptme = findentity(x, y, 1);
    if (!scriptme)
        return;
    Mapent& e = entities[scriptme];
    if (e.wander) {
        switch (p.facing) {
        case 0: e.facing = 6; break;
        case 3: e.facing = 9; break;
        case 6: e.facing = 0; break;
        case 9: e.facing = 3; break;
        }
    }
    paused = 2;
}

// The drawing order by tile row, exactly as a selection sort leaves it: for
// each place in turn, the first entity of the smallest row among the places
// from there on is swapped into it. An order that is already sorted, as it is
// on most ticks, is found in one pass and left alone; otherwise a tree holds
// the smallest (row, place) of every span of the places not yet filled, so
// each place is filled in log n steps rather than n.
static void sortbyrow(std::vector<int>& order, const std::vector<Mapent>& ents)
{
    int n = order.size();
    int k = 1;
    while (k < n && ents[order[k - 1]].ypos <= ents[order[k]].ypos)
        k++;
    if (k >= n)
        return;
    int leaves = 1;
    while (leaves < n)
        leaves *= 2;
    const int64_t none = INT64_MAX;
    std::vector<int64_t> tree(2 * leaves, none);
    auto key = [&](int place) { return (int64_t)ents[order[place]].ypos * ((int64_t)1 << 32) + place; };
    auto set = [&](int place, int64_t v) {
        int at = leaves + place;
        for (tree[at] = v; at > 1; at /= 2)
            tree[at / 2] = std::min(tree[at & ~1], tree[at | 1]);
    };
    for (int i = 0; i < n; i++)
        tree[leaves + i] = key(i);
    for (int at = leaves - 1; at >= 1; at--)
        tree[at] = std::min(tree[2 * at], tree[2 * at + 1]);
    for (int i = 0; i < n; i++) {
        int a = (int)(tree[1] & 0xffffffff);
        if (a != i) {
            std::swap(order[i], order[a]);
            set(a, key(a));
        }
        set(i, none);
    }
}

void Map::update()
{
    for (Mapent& e : entities)
        e.update();
    sortbyrow(draworder, entities);
}
