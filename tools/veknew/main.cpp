// veknew: starts a new game folder, or rebuilds a game folder's files from
// its sources, so that authors keep sources and rebuild with one command.
#include "veknew.h"
#include "shell/Platform.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Command-line front end: main matches the mode word and the exact argument count, then hands over
// to startgame, buildgame, addmap or addentity, whose result becomes the exit status. Help that
// was asked for goes to stdout with status 0; a command line that matches no form gets the same
// text on stderr with status 2.
static const char* usage =
    "usage: veknew new DIR      a new, playable game folder: the project's font, sprite sheet, town tiles,\n"
    "                           effects and a song, one map with a sign that speaks; built at once\n"
    "       veknew build DIR    make DIR's game files from its sources, each one whose sources changed:\n"
    "                           art/*.txt -> GFX/, gfx/ (vekart), tiled/*.tmx -> MAPS/*.VEK (tmx2vek,\n"
    "                           again when a tileset or a picture in tiled/ changes),\n"
    "                           gamedata/*.txt -> *.dat (vekdata), sound/*.score -> MUSIC/*.XM (vekmusic),\n"
    "                           sound/*.sfx -> sfx/ (veksfx); and names each map, song or table\n"
    "                           whose source is not there any more\n"
    "       veknew map DIR NAME FLOOR [TILESET.tsx]    a new room DIR/tiled/NAME.tmx floored with tile\n"
    "                           FLOOR of the sheet, framed by hedges (or of a tileset from elsewhere in\n"
    "                           DIR/tiled/, framed by blocked cells), with the player, and an empty MAPS/NAME.TXT\n"
    "       veknew entity MAP.tmx NAME X Y [KEY=VALUE...]   adds an entity on cell X,Y of a Tiled\n"
    "                           map (keys as tmx2vek reads them: sprite, solid, touch, wander, facing)\n"
    "The tutorial docs/newgame.md starts from veknew new.\n";

std::string tooldir()
{
    // The last character is cut off, so programfolder() has to end in a separator: "/usr/bin/"
    // gives "/usr/bin". An empty result falls back to the current folder.
    std::string self = programfolder();
    return self.empty() ? "." : self.substr(0, self.size() - 1);
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    std::string mode = argc > 1 ? argv[1] : "";
    // Must come before the option check below, which would refuse --help as an unknown option.
    if (mode == "new" && argc == 3 && strcmp(argv[2], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    // A word that starts with "-" is an option, and new takes none: a folder
    // of such a name is written ./-NAME.
    if (mode == "new" && argc == 3 && argv[2][0] == '-') {
        fprintf(stderr, "veknew: new: no option %s; a folder of that name is ./%s\n", argv[2], argv[2]);
        return 2;
    }
    if (mode == "new" && argc == 3)
        return startgame(argv[2]);
    if (mode == "build" && argc == 3)
        return buildgame(argv[2]);
    if (mode == "build" && argc == 5 && strcmp(argv[3], "--out") == 0)
        return buildgame(argv[2], argv[4]);
    // Without a tileset the empty string makes addmap use the game's own sheet, with floors from 1
    // to 255; a named tileset counts its floors from 0.
    if (mode == "map" && (argc == 5 || argc == 6))
        return addmap(argv[2], argv[3], atoi(argv[4]), argc == 6 ? argv[5] : "");
    // addentity reads words[0] to words[2] without checking the size, so NAME, X and Y must be
    // present: "entity M.tmx sign 8 6 sprite=11" has argc 7 and passes four words.
    if (mode == "entity" && argc >= 6)
        return addentity(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    fputs(usage, stderr);
    return 2;
}
