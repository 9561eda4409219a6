// tmx2vek: the command line of the map converter. Turns a map drawn in Tiled
// into the game's map file (MAPS/*.VEK), or exports a map file back to Tiled.
// Runs at build time; the game never calls it.
#include "tmxmap.h"
#include "shell/Names.h"
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

static const char usage[] =
    "usage: tmx2vek [--gfx DIR] IN.tmx|IN.tmj OUT.VEK\n"
    "       tmx2vek --export IN.VEK OUT.tmx TILESET.tsx [COLLISION.tsx]\n"
    "Converts a Tiled map (orthogonal, 16x16 tiles, at most 128x128; an object layer\n"
    "entities whose first object is the player; the tile layers under it make the\n"
    "ground, those over it the upper layer; a layer collision) into the game's map\n"
    "file. When the map's tilesets are not laid out as the game's sheet, the sheet is\n"
    "built and written into DIR, or GFX/ beside MAPS/. --export writes a\n"
    "map file as a Tiled map that refers to the given tilesets. See docs/tmx2vek.md.\n";

// A message line; the names in it come from the map and its tilesets and
// are escaped, so none can write control codes to the terminal.
static void say(const char* file, const char* kind, const std::string& text)
{
    fprintf(stderr, "tmx2vek: %s: %s", file, kind);
    putshown(stderr, text.c_str());
    fputc('\n', stderr);
}

static void warn(const char* file, const Vekmap& m)
{
    for (const std::string& w : m.warnings)
        say(file, "warning: ", w);
}

static int refuse(const char* file, const Vekmap& m)
{
    say(file, "", m.why);
    return 1;
}

// A command line that is not one of the usage's: the argument at fault
// named in one line, then the usage; status 2.
static int wrong(const std::string& why)
{
    fprintf(stderr, "tmx2vek: ");
    putshown(stderr, why.c_str());
    fprintf(stderr, "\n%s", usage);
    return 2;
}

int main(int argc, char** argv)
{
    if (argc == 2 && !strcmp(argv[1], "--help")) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc == 1) {
        fputs(usage, stderr);
        return 2;
    }
    int exporting = !strcmp(argv[1], "--export");
    if (exporting && argc < 5)
        return wrong("--export needs IN.VEK, OUT.tmx and TILESET.tsx");
    if (exporting && argc > 6)
        return wrong(std::string("\"") + argv[6] + "\": one argument too many for --export");
    // Converting: IN and OUT, with --gfx DIR before, between or after them.
    const char* gfx = nullptr;
    std::vector<const char*> files;
    for (int i = 1; !exporting && i < argc; i++) {
        if (!strcmp(argv[i], "--gfx")) {
            if (gfx)
                return wrong("--gfx is given twice");
            if (i + 1 == argc)
                return wrong("--gfx needs a folder after it");
            gfx = argv[++i];
        } else if (argv[i][0] == '-')
            return wrong(std::string("\"") + argv[i] + "\" is not an option (--gfx DIR, --export, --help)");
        else if (files.size() == 2)
            return wrong(std::string("\"") + argv[i] + "\": one argument too many (IN and OUT are " + files[0] +
                         " and " + files[1] + ")");
        else
            files.push_back(argv[i]);
    }
    if (!exporting && files.size() < 2)
        return wrong(files.empty() ? "IN and OUT are missing" : "OUT.VEK is missing after the map to convert");
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "tmx2vek: cannot start Allegro\n");
        return 1;
    }
    std::unique_ptr<Vekmap> m(new Vekmap);
    if (exporting) {
        if (m->readvek(argv[2]))
            return refuse(argv[2], *m);
        return m->writetmx(argv[3], argv[4], argc == 6 ? argv[5] : nullptr) ? refuse(argv[3], *m) : 0;
    }
    if (m->readtmx(files[0]))
        return refuse(files[0], *m);
    warn(files[0], *m);
    return m->writegame(files[1], gfx) ? refuse(files[1], *m) : 0;
}
