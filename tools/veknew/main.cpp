// veknew: starts a new game folder, or rebuilds a game folder's files from
// its sources, so that authors keep sources and rebuild with one command.
#include "veknew.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static const char* usage =
    "usage: veknew new DIR      a new, playable game folder: the project's font, sprite sheet, town tiles,\n"
    "                           effects and a song, one map with a sign that speaks; built at once\n"
    "       veknew build DIR    make DIR's game files from its sources, each one whose sources changed:\n"
    "                           art/*.txt -> GFX/, gfx/ (vekart), tiled/*.tmx -> MAPS/*.VEK (tmx2vek),\n"
    "                           gamedata/*.txt -> *.dat (vekdata), sound/*.score -> MUSIC/*.XM (vekmusic),\n"
    "                           sound/*.sfx -> sfx/ (veksfx)\n"
    "The tutorial docs/newgame.md starts from veknew new.\n";

std::string tooldir()
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return ".";
    self[n] = 0;
    char* slash = strrchr(self, '/');
    return slash ? std::string(self, slash - self) : ".";
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 3 || (strcmp(argv[1], "new") != 0 && strcmp(argv[1], "build") != 0)) {
        fputs(usage, stderr);
        return 2;
    }
    return strcmp(argv[1], "new") == 0 ? startgame(argv[2]) : buildgame(argv[2]);
}
