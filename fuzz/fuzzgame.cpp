// Fuzzgame: the demo game of the fuzz build, started headless once with the
// real start-up (vekheadless); each input then goes through a real loader.
#include "fuzzgame.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static Gamevars started; // the party, inventory and variables at the start
static std::string scratch;

// Reads scratch at exit, which works because fuzzgame registers it after that string was
// constructed, so it runs before the string is destroyed.
static void removescratch()
{
    std::string rm = "rm -rf '" + scratch + "'";
    if (system(rm.c_str()))
        fprintf(stderr, "fuzz: cannot remove %s\n", scratch.c_str());
}

void fuzzgame()
{
    static int done;
    // The count goes up before any work, so later calls return here; a failed start ends the
    // process and is never retried.
    if (done++)
        return;
    char tmpl[] = "/tmp/vekfuzz.XXXXXX";
    scratch = mkdtemp(tmpl);
    atexit(removescratch);
    // The trailing "/." copies what the demo folder holds, not the folder itself, into scratch.
    std::string copy = "cp -r '" VEK_DEMO_DIR "/.' '" + scratch + "'";
    FILE* ini = NULL;
    // The copy comes first, so that opening with "w" replaces any soundsys.ini it brought along.
    if (system(copy.c_str()) || !(ini = fopen((scratch + "/soundsys.ini").c_str(), "w"))) {
        fprintf(stderr, "fuzz: cannot make the scratch game %s\n", scratch.c_str());
        exit(1);
    }
    fputs("[music]\ndisable = 1\n", ini); // the targets test loaders, not the mixer
    fclose(ini);
    if (vekheadless(scratch.c_str())) {
        fprintf(stderr, "fuzz: the demo game does not start in %s\n", scratch.c_str());
        exit(1);
    }
    // Taken once the start-up has succeeded; fuzzreset copies these four back before each map
    // load.
    started.party = gamevars.party;
    started.vars = gamevars.vars;
    memcpy(started.inventory, gamevars.inventory, sizeof started.inventory);
    memcpy(started.invcount, gamevars.invcount, sizeof started.invcount);
}

void fuzzfile(const std::string& name, const uint8_t* data, size_t size)
{
    FILE* f = fopen(name.c_str(), "wb");
    // fclose is checked too, since buffered bytes may fail only then. An empty input passes (0
    // written, 0 asked) and leaves an empty file.
    if (!f || fwrite(data, 1, size, f) != size || fclose(f)) {
        fprintf(stderr, "fuzz: cannot write %s\n", name.c_str());
        exit(1);
    }
}

void fuzzreset(const char* name)
{
    paused = 0;
    scriptme = 0;
    waitkeyoff = 0;
    particlefx = 0;
    transition = 0;
    scripting.closefile();
    // A script run of the full 200 ticks ends at t = 199, and 199 & 1 leaves Enter pressed.
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
    mouse_b = 0;
    gamevars.party = started.party;
    gamevars.vars = started.vars;
    memcpy(gamevars.inventory, started.inventory, sizeof started.inventory);
    memcpy(gamevars.invcount, started.invcount, sizeof started.invcount);
    // Cleared before the load, which would otherwise put the changed cells back into the grids.
    map.changes.clear();
    if (map.load(name)) {
        fprintf(stderr, "fuzz: the map %s does not load\n", name);
        exit(1);
    }
    map.track = 0;
    // Zeroed again because loading a map can start a wipe.
    transition = 0;
    gfx.clearover();
}

void fuzzseed(const char* name, const std::string& content)
{
    const char* dir = getenv("VEK_FUZZ_CORPUS");
    if (!dir)
        return;
    std::string path = std::string(dir) + "/" + name;
    fuzzfile(path, (const uint8_t*)content.data(), content.size());
}
