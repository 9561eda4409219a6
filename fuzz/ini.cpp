// Fuzz target: a settings file, made current as every settings file is and
// read as the game reads its own: as the game folder's and as the player's
// own copy over it, the controls, a clamped number of each section, the keys
// the start-up expects and the start map's name.
#include "fuzzgame.h"
#include "shell/Config.h"
#include "shell/Controls.h"
#include "shell/Names.h"
#include <allegro.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Controls c;
    static const char* const startkeys[] = {"startsong", "startmap", "id", "title", "codepage"};
    static const Configsection start[] = {{"startup", startkeys, 5}};
    static std::string mine;
    fuzzgame();
    if (mine.empty()) {
        char here[4096];
        setenv("XDG_CONFIG_HOME", (std::string(getcwd(here, sizeof here) ? here : "/tmp") + "/player").c_str(), 1);
        mine = settingsfolder();
        system(("mkdir -p '" + mine + "'").c_str());
    }
    fuzzfile("fuzz.ini", data, size);
    fuzzfile(mine + "/fuzz.ini", data, size);
    c.read("fuzz.ini");
    if (usesettings("fuzz.ini"))
        return 0;
    configint("graphics", "scale", 2, 0, 4);
    configint("graphics", "scanlines", 0, INT_MIN, INT_MAX);
    configint("music", "frequency", 44100, 8000, 96000);
    configkeys(start, 1);
    configsection(start[0]);
    goodname("start map", get_config_string("startup", "startmap", "WORLD1.VEK"), 31, "fuzz.ini");
    return 0;
}
