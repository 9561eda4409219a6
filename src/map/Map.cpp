// Map: loading a map file, and the map's side of movement — the collision
// test, arrivals (reservations, trail marks, touch scripts), talking, and
// the per-tick update of every entity with the re-sorting of the drawing order.
#include "map/Map.h"
#include "gfx/Gfx.h"
#include "shell/Names.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

Map::Map() : track(0), animcount(0) {}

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
    char path[48];
    snprintf(path, sizeof path, "MAPS/%s", name);

    // The whole file is read and checked before anything of the current map
    // is touched, so a bad file leaves the game where it was.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "vek: %s: cannot open map file\n", path);
        return 1;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < MAPHEADER) {
        fprintf(stderr, "vek: %s: map file is %zu bytes, shorter than its %d-byte header\n", path,
                data.size(), MAPHEADER);
        return 1;
    }
    int32_t n = le32(&data[MAPHEADER - 4]);
    if (n < 1) {
        fprintf(stderr, "vek: %s: map file holds %d entities; the player needs at least 1\n", path, n);
        return 1;
    }
    if ((data.size() - MAPHEADER) / ENTRECORD < (size_t)n) {
        fprintf(stderr, "vek: %s: map file counts %d entities but holds only %zu\n", path, n,
                (data.size() - MAPHEADER) / ENTRECORD);
        return 1;
    }
    char newtiles[16], newback[16];
    takename(newtiles, &data[32]);
    takename(newback, &data[48]);

    if (startofgame) {
        gfx.dotext(150, 80, "Loading...");
        gfx.mergelayers();
        gfx.blitme();
    } else {
        blit(gfx.buffer, gfx.pic, 0, 0, 0, 0, 320, 240);
        gfx.drawn(gfx.pic, 0, 239);
        transition = 32;
    }
    if (gfx.loadtiles(newtiles, newback))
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

void Map::update()
{
    for (Mapent& e : entities)
        e.update();
    int n = draworder.size();
    for (int i = 0; i < n; i++) {
        int a = i, best = entities[draworder[i]].ypos;
        for (int j = i; j < n; j++)
            if (entities[draworder[j]].ypos < best) {
                a = j;
                best = entities[draworder[j]].ypos;
            }
        int t = draworder[i];
        draworder[i] = draworder[a];
        draworder[a] = t;
    }
}
