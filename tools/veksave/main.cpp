// veksave: prints a saved game as JSON, with the field names of the game's
// state JSON, or with --check says whether the file is a whole save the game
// would load and, if not, why and at which byte (the loader's own check).
#include "map/Map.h"
#include "shell/Platform.h"
#include "shell/Vekstate.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using nlohmann::json;

static const char* usage =
    "usage: veksave [--check] [--game DIR] FILE\n"
    "       veksave [--check] [--game DIR] --slot N\n"
    "Prints the saved game FILE (saves/slotN.sav) as JSON, with the field names of the game's\n"
    "state JSON (vek --state). Exit status 0, or 1 when FILE is not a loadable save.\n"
    "  --check     only say whether FILE is a whole save the game would load, and if not, why\n"
    "              and at which byte\n"
    "  --game DIR  the game folder whose gamedata/items.dat the inventory must fit; by default\n"
    "              the folder above the save's folder, when it holds one (with --slot, the\n"
    "              current folder)\n"
    "  --slot N    the save of slot N (1 to 4) of that game, where the game keeps it: saves/ in\n"
    "              the game folder, or, when that cannot be written, $XDG_DATA_HOME/vek/ID/saves\n"
    "              (ID: the game's id in gamedata/game.ini, else the game folder's name)\n";

// Follows symbolic links, as stat does. A missing path, one that cannot be examined and a folder
// all give 0 alike, so a caller cannot tell them apart.
static int isfile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The game folder a save belongs to: the one above its saves folder.
static std::string gamefolder(const std::string& file)
{
    // Works on the text alone: saves/slot1.sav gives saves/.. and a bare slot1.sav gives ./.. for
    // the system to resolve later.
    size_t slash = file.rfind('/');
    return (slash == std::string::npos ? std::string(".") : file.substr(0, slash)) + "/..";
}

// Erasing by key does nothing when the field is absent, so a name in the list need not exist in j.
static void drop(json& j, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        j.erase(f);
}

// The file's contents and nothing that the game only derives from them.
static json savejson(const std::vector<unsigned char>& data, const Savecheck& c)
{
    // Call only after checksave has accepted data, since c.mappart is used as an index with no
    // test here. The reads fill the global gamevars and map, which tojson then prints; song and
    // weather come back separately and are added by hand.
    char song[SONGNAME];
    int32_t weather;
    gamevars.readsaved(data, c, song, weather);
    map.readsaved(&data[c.mappart]);
    map.readchanges(data, c, 0);
    json j = tojson(gamevars);
    drop(j, {"items"});
    j["songname"] = fieldtext(song, sizeof song);
    j["particlefx"] = weather;
    j["map"] = tojson(map);
    drop(j["map"], {"worldmap", "camx", "camy", "track", "animcount", "draworder"});
    // Set as an array first, so a map without entities prints [] and not null.
    j["entities"] = json::array();
    for (const Mapent& e : map.entities) {
        json ej = tojson(e);
        drop(ej, {"xoff", "yoff", "cantrigger", "step"});
        j["entities"].push_back(ej);
    }
    return j;
}

int main(int argc, char** argv)
{
    int check = 0, slot = 0;
    std::string file, game;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help") {
            fputs(usage, stdout);
            return 0;
        } else if (a == "--check") {
            check = 1;
        } else if (a == "--game" && i + 1 < argc) {
            // An option that needs a value but stands last fails its i + 1 < argc test and ends in
            // the "unexpected" branch below.
            game = argv[++i];
        } else if (a == "--slot" && i + 1 < argc && !slot) {
            std::string n = argv[++i];
            // Just one digit passes: "04" and "12" become -1 and are refused, which leaves 0 free
            // to mean that no slot was given.
            slot = n.size() == 1 && n[0] >= '1' && n[0] <= '4' ? n[0] - '0' : -1;
            if (slot < 0) {
                fprintf(stderr, "veksave: --slot needs 1, 2, 3 or 4, not \"%s\"\n", n.c_str());
                return 2;
            }
        } else if (a[0] == '-' || !file.empty() || slot) {
            fprintf(stderr, "veksave: unexpected \"%s\"\n%s", a.c_str(), usage);
            return 2;
        } else {
            file = a;
        }
    }
    // True when both or neither of FILE and --slot were given. With neither, file.empty() is 1 and
    // !slot is 1; with both, the two are 0.
    if (file.empty() == !slot) {
        fputs(usage, stderr);
        return 2;
    }
    if (game.empty())
        game = slot ? "." : gamefolder(file);
    // The file is read from the game folder: a name given from here is kept.
    char here[PATH_MAX];
    // path is what gets opened and must survive the chdir below, so a relative name is made
    // absolute first; file stays as typed for the messages.
    std::string path = file;
    if (!slot && !isabsolute(file.c_str()) && getcwd(here, sizeof here))
        path = std::string(here) + "/" + file;
    // Tested before the chdir, because game may be relative to the starting folder. A FILE without
    // item tables needs no change of folder, but a slot does, since savepath is given only the
    // number.
    int tables = isfile(game + "/gamedata/items.dat");
    if ((slot || tables) && chdir(game.c_str()) != 0) {
        fprintf(stderr, "veksave: %s: cannot enter the game folder\n", game.c_str());
        return 1;
    }
    if (slot)
        path = file = savepath(slot);
    std::vector<unsigned char> data;
    if (readwhole(path.c_str(), data))
        return 1;

    // 0 stands for "no item table", which the --check message reports as item numbers not checked.
    int itemcount = 0;
    if (tables) {
        gamevars.readtables();
        itemcount = gamevars.items.size();
    }

    Savecheck c;
    // Fills c with the failing byte and reason, or with the counts and part positions that the
    // report and savejson use.
    int bad = checksave(data, itemcount, c);
    if (check) {
        if (bad)
            printf("%s: not loadable: at byte %zu: %s\n", file.c_str(), c.at, c.why);
        else
            printf("%s: a whole, loadable save: %d party members, %d variables, %d entities, %s%zu bytes%s\n",
                   file.c_str(), c.members, c.vars, c.entities,
                   c.changepart ? (std::to_string(c.changes) + " changed cells, ").c_str() : "", data.size(),
                   itemcount ? "" : " (no gamedata/items.dat found: item numbers not checked)");
        return bad;
    }
    if (bad) {
        fprintf(stderr, "veksave: %s: not loadable: at byte %zu: %s\n", file.c_str(), c.at, c.why);
        return 1;
    }
    // Saved text may hold bytes that are not valid UTF-8. The default handler would throw on them;
    // replace prints a substitute character instead.
    printf("%s\n", savejson(data, c).dump(1, ' ', false, json::error_handler_t::replace).c_str());
    return 0;
}
