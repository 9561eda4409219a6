// veklint: checks a game folder before it runs, loading what the game loads
// as the game loads it, reporting each problem as FILE:LINE:COL: error|warning:
// message. Exit status 1 when there is an error, 2 for a folder without maps.
#include "lint.h"
#include <cstdio>
#include <cstring>
#include <string>

static const char* usage =
    "usage: veklint [--help] [--werror] GAMEDIR\n"
    "Checks a game folder as the game will load it: gfx.ini, soundsys.ini and gamedata/game.ini\n"
    "(keys, values, the start song and map), the tables, every map in GAMEDIR/MAPS and its\n"
    "subfolders with its tile sheet, background and sprite rows, the effects, and every map's\n"
    "script file: sections, jumps, maps and their entities, pictures, songs, items and variables\n"
    "that are not there, words the section scan misreads, texts and move blocks without their\n"
    "end, loops that never wait, and the file's end.\n"
    "  --werror   count warnings as errors\n";

int main(int argc, char** argv)
{
    int werror = 0;
    const char* dir = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(argv[i], "--werror") == 0) {
            werror = 1;
        } else if (argv[i][0] == '-' || dir) {
            fprintf(stderr, "veklint: unexpected argument \"%s\"\n%s", argv[i], usage);
            return 2;
        } else {
            dir = argv[i];
        }
    }
    if (!dir) {
        fputs(usage, stderr);
        return 2;
    }
    Lint lint;
    lint.game(dir);
    if (!lint.mapfiles) {
        fprintf(stderr, "veklint: %s: no map files in %s/MAPS\n", dir, dir);
        return 2;
    }
    for (const Lintreport& r : lint.reports)
        printf("%s\n", r.text().c_str());
    int errors = lint.errors(), warnings = lint.warnings();
    if (errors || warnings)
        fprintf(stderr, "veklint: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    return errors || (werror && warnings) ? 1 : 0;
}
