// veklint: checks a game folder before it runs, loading what the game loads
// as the game loads it, reporting each problem as FILE:LINE:COL: error|warning:
// message. Exit status 1 when there is an error, 2 for a folder without maps.
#include "common/toolkit.h"
#include "lint.h"
#include "shell/Files.h"
#include "state/Lang.h"
#include <cstdio>
#include <nlohmann/json.hpp>
#include <cstring>
#include <string>

static const char* usage =
    "usage: veklint [--help] [--werror] GAMEDIR\n"
    "       veklint --pot GAMEDIR [OUT.pot]\n"
    "       veklint --po FILE.po\n"
    "Checks a game folder as the game will load it: gfx.ini, soundsys.ini and gamedata/game.ini\n"
    "(keys, values, the start song and map), the tables, every map in GAMEDIR/MAPS and its\n"
    "subfolders with its tile sheet, background and sprite rows, the effects, and every map's\n"
    "script file: sections, jumps, maps and their entities, pictures, songs, items and variables\n"
    "that are not there, words the section scan misreads, texts and move blocks without their\n"
    "end, loops that never wait, and the file's end; and every translation in GAMEDIR/lang/*.po:\n"
    "entries that no text of the game reads any more (stale), texts it does not translate, and\n"
    "characters the font cannot draw, in texts and translations.\n"
    "  --werror   count warnings as errors\n"
    "  --pot      write the template for translators: every text of the game's scripts (a text's\n"
    "             or question's words, each answer), the item and party names and the menu's\n"
    "             words, with where each stands, in UTF-8 (to OUT.pot, else standard output)\n"
    "  --po       print the entries the game reads from a PO file, one JSON object a line\n"
    "             (msgctxt, msgid, msgstr, line), or the fault that makes it read none\n";

// --po: what the game's reader makes of a PO file.
static int dumppo(const char* file)
{
    // Read with the same size limit and the same parser as languages uses, so what is printed
    // matches what the checks see.
    std::vector<unsigned char> data;
    if (readbounded(file, data, POMAX) != READ_OK) {
        fprintf(stderr, "veklint: %s: cannot read the file, or it is longer than 16 MB\n", file);
        return 1;
    }
    std::vector<Poentry> entries;
    std::string why;
    if (readpo(data.data(), data.size(), file, entries, why)) {
        // The message already starts with the file's name, so none is added.
        fprintf(stderr, "veklint: %s\n", why.c_str());
        return 1;
    }
    // The JSON library escapes newlines inside a text, which keeps each entry on one line of
    // output.
    for (const Poentry& e : entries)
        printf("%s\n", nlohmann::json{{"msgctxt", e.ctxt}, {"msgid", e.id}, {"msgstr", e.str}, {"line", e.line}}
                           .dump()
                           .c_str());
    return 0;
}

// Reports go to standard output, while usage faults and the closing count go to standard error, so
// the reports can be piped on their own.
int main(int argc, char** argv)
{
    int werror = 0, pot = 0;
    const char* dir = nullptr;
    const char* out = nullptr;
    // Accepted only as the first of exactly two arguments. Anywhere else --po falls through to the
    // unexpected argument below.
    if (argc == 3 && strcmp(argv[1], "--po") == 0)
        return dumppo(argv[2]);
    // The order of the tests matters. An output name is taken only once both --pot and GAMEDIR
    // have been seen, so "DIR --pot OUT.pot" works but "DIR OUT.pot --pot" is refused at OUT.pot.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(argv[i], "--pot") == 0) {
            pot = 1;
        } else if (pot && dir && !out && argv[i][0] != '-') {
            out = argv[i];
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
    // The returned count is not used; errors and warnings are both counted from the reports
    // further down.
    lint.game(dir);
    // Counts map files found, whether they loaded or not, so a folder whose maps are all broken
    // still gets its reports.
    if (!lint.mapfiles) {
        fprintf(stderr, "veklint: %s: no map files in %s/MAPS\n", dir, dir);
        return 2;
    }
    // With --pot the reports are not printed and do not affect the exit status: the template is
    // written even for a game with errors.
    if (pot) {
        std::string text = lint.pot(), why;
        if (!out)
            fputs(text.c_str(), stdout);
        else if (writeatomic(out, text.data(), text.size(), why)) {
            fprintf(stderr, "veklint: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    for (const Lintreport& r : lint.reports)
        printf("%s\n", r.text().c_str());
    int errors = lint.errors(), warnings = lint.warnings();
    if (errors || warnings)
        fprintf(stderr, "veklint: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    // The condition of ?: is the whole left side, so warnings alone give 1 only under --werror.
    return errors || (werror && warnings) ? 1 : 0;
}
