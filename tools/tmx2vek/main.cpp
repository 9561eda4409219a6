// tmx2vek: the command line of the map converter. Turns a map drawn in Tiled
// into the game's map file (MAPS/*.VEK), or exports a map file back to Tiled.
// Runs at build time; the game never calls it.
#include "tmxmap.h"
#include <cstdio>
#include <cstring>
#include <memory>

static const char usage[] =
    "usage: tmx2vek IN.tmx OUT.VEK\n"
    "       tmx2vek --export IN.VEK OUT.tmx TILESET.tsx [COLLISION.tsx]\n"
    "Converts a Tiled map (orthogonal, 16x16 tiles, at most 128x128; tile layers ground,\n"
    "upper and collision; object layer entities, the first object being the player)\n"
    "into the game's map file, or exports a map file to a Tiled map that refers to\n"
    "the given tilesets. See docs/tmx2vek.md.\n";

static void warn(const char* file, const Vekmap& m)
{
    for (const std::string& w : m.warnings)
        fprintf(stderr, "tmx2vek: %s: warning: %s\n", file, w.c_str());
}

static int refuse(const char* file, const Vekmap& m)
{
    fprintf(stderr, "tmx2vek: %s: %s\n", file, m.why.c_str());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc == 2 && !strcmp(argv[1], "--help")) {
        fputs(usage, stdout);
        return 0;
    }
    std::unique_ptr<Vekmap> m(new Vekmap);
    if (argc == 3 && argv[1][0] != '-') {
        if (m->readtmx(argv[1]))
            return refuse(argv[1], *m);
        warn(argv[1], *m);
        return m->writevek(argv[2]) ? refuse(argv[2], *m) : 0;
    }
    if ((argc == 5 || argc == 6) && !strcmp(argv[1], "--export")) {
        if (m->readvek(argv[2]))
            return refuse(argv[2], *m);
        return m->writetmx(argv[3], argv[4], argc == 6 ? argv[5] : nullptr) ? refuse(argv[3], *m) : 0;
    }
    fputs(usage, stderr);
    return 2;
}
