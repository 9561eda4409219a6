// veklint's checks of what the game reads once at start-up: the three
// settings files, the tables, the start song and map, and the effects the
// game plays; each is asked of the engine's own loaders.
#include "lint.h"
#include "shell/Config.h"
#include "shell/Names.h"
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

namespace {

// A settings file as written, so that every key has its line and column.
struct Inikey {
    // Lines and columns count from 1, so 0 stays free to mean "no place" in a report.
    std::string section, key, value;
    int line, keycol, valuecol;
};

// Reads the file separately from the engine's own reader, which gives values but no positions.
// Blank lines, lines starting with # and lines without = leave no entry.
struct Inifile {
    // Stays 0 when the file cannot be opened, which sets a missing file apart from one that is
    // there but holds no keys.
    int there = 0;
    std::vector<Inikey> keys;
    std::vector<std::pair<std::string, int>> sections; // name and line

    void read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        there = in.good();
        std::string text, section;
        for (int line = 1; std::getline(in, text); line++) {
            size_t a = text.find_first_not_of(" \t\r");
            if (a == std::string::npos || text[a] == '#')
                continue;
            // One past the last character that is not blank, so trailing spaces and the \r of a
            // CRLF line are not part of a value.
            size_t z = text.find_last_not_of(" \t\r") + 1;
            if (text[a] == '[') {
                // A header without its closing bracket runs to the end of the line: "[music" still
                // opens the section music.
                size_t close = text.find(']', a);
                section = text.substr(a + 1, close == std::string::npos ? z - a - 1 : close - a - 1);
                sections.push_back({section, line});
                continue;
            }
            size_t eq = text.find('=', a);
            if (eq == std::string::npos)
                continue;
            size_t ke = text.find_last_not_of(" \t", eq - 1);
            size_t v = text.find_first_not_of(" \t", eq + 1);
            // An empty value must give v == z. In "key= \r" the search stops at the \r, beyond z,
            // and z - v below would wrap round to a huge length without this.
            v = v == std::string::npos || v > z ? z : v;
            // For "  scale = 2", a is 2, eq is 8, ke is 6 and v is 10: the key is "scale" at
            // column 3 and the value "2" at column 11.
            keys.push_back({section, text.substr(a, ke == std::string::npos || ke < a ? 0 : ke - a + 1),
                            text.substr(v, z - v), line, (int)a + 1, (int)v + 1});
        }
    }

    // The whole list is walked without stopping, so the last of several equal keys is returned.
    // The pointer goes into keys and holds only while that vector does not change; nullptr means
    // the key is absent.
    const Inikey* find(const char* section, const char* key) const
    {
        const Inikey* found = nullptr;
        for (const Inikey& k : keys)
            if (strcasecmp(k.section.c_str(), section) == 0 && strcasecmp(k.key.c_str(), key) == 0)
                found = &k;
        return found;
    }
};

// The keys the game reads from each settings file; numbers are read as the
// library reads them (a leading number, the rest ignored).
const struct {
    const char* file;
    const char* section;
    const char* key;
    // 1 when the value is meant as a number, which lets settings compare the written text with the
    // number the engine reads.
    int number;
} settingkeys[] = {
    {"gfx.ini", "graphics", "scanlines", 1},
    {"gfx.ini", "graphics", "fullscreen", 1},
    {"gfx.ini", "graphics", "scale", 1},
    {"gfx.ini", "graphics", "textspeed", 0},
    {"gfx.ini", "graphics", "language", 0},
    {"gamedata/game.ini", "startup", "startsong", 0},
    {"gamedata/game.ini", "startup", "startmap", 0},
    {"gamedata/game.ini", "startup", "id", 0},
    {"gamedata/game.ini", "startup", "title", 0},
    {"soundsys.ini", "music", "max_voices", 1},
    {"soundsys.ini", "music", "resampling_quality", 1},
    {"soundsys.ini", "music", "buffer_size", 1},
    {"soundsys.ini", "music", "channels", 1},
    {"soundsys.ini", "music", "frequency", 1},
    {"soundsys.ini", "music", "disable", 1},
    {"soundsys.ini", "music", "music_volume", 1},
    {"soundsys.ini", "music", "effect_volume", 1},
};

// The game's defaults where gamedata/game.ini names no start.
const char* const startsong = "DESERT.XM";
const char* const startmap = "WORLD1.VEK";

// The effects the game itself plays, and when.
const struct {
    const char* path;
    const char* when;
} effectfiles[] = {
    {"sfx/popup.wav", "a text box opens"},
    {"sfx/popdown.wav", "a text box closes"},
    {"sfx/select.wav", "a menu choice is made"},
    {"sfx/thunder.wav", "thunder strikes in a storm"},
};

} // namespace

// For each file that exists, the engine loads it first, then each key as written is matched
// against settingkeys. Sound's complaints are dealt with last, and only for soundsys.ini.
void Lint::settings(const std::string& sound)
{
    for (const char* file : {"gfx.ini", "soundsys.ini", "gamedata/game.ini"}) {
        Inifile ini;
        ini.read(path(file));
        if (!ini.there)
            continue;
        // This call comes before the configint calls below, which name no file and so read from
        // the one loaded here.
        if (engine.config(file))
            said(path(file), 0, 0, 1, "the game refuses its settings: ");
        // The keys of this file alone, joined by commas, for the message about an unknown key.
        std::string known;
        for (const auto& k : settingkeys)
            if (strcmp(k.file, file) == 0)
                known += std::string(known.empty() ? "" : ", ") + "[" + k.section + "] " + k.key;
        for (const Inikey& k : ini.keys) {
            int found = 0;
            for (const auto& s : settingkeys) {
                if (strcmp(s.file, file) != 0 || strcasecmp(s.section, k.section.c_str()) != 0 ||
                    strcasecmp(s.key, k.key.c_str()) != 0)
                    continue;
                found = 1;
                // What the engine makes of the value, put beside what strtol makes of the same
                // text. For "2x" strtol stops at the x, so a warning tells the number the engine
                // reads. An empty value is reported too, as strtol then consumes nothing.
                int v = engine.configint(s.section, s.key, 0);
                char* end;
                long written = strtol(k.value.c_str(), &end, 0);
                // Values in soundsys.ini are left out here because the complaints passed in as
                // sound cover that file below.
                if (s.number && strcmp(file, "soundsys.ini") != 0 && (*end || end == k.value.c_str() || written != v))
                    report(path(file), k.line, k.valuecol, 0,
                           "[" + k.section + "] " + k.key + " \"" + k.value + "\" is read as the number " +
                               std::to_string(v));
            }
            if (!found)
                report(path(file), k.line, k.keycol, 0,
                       "the game reads no key \"" + k.key + "\" in [" + k.section + "] of " + file +
                           " (it reads " + known + ")");
        }
        if (strcmp(file, "soundsys.ini") != 0)
            continue;
        // Sound reads its own settings as it starts; each complaint goes to
        // the line of the key it names.
        const std::string& all = sound;
        // One complaint a line. Each is put into engine.said, where said() picks up its text; a
        // last line without a newline runs to the end of the string.
        for (size_t from = 0; from < all.size();) {
            size_t to = all.find('\n', from);
            engine.said = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
            from = to == std::string::npos ? all.size() : to + 1;
            const Inikey* at = nullptr;
            // The bracket before and the space after the key keep a key from matching inside a
            // longer one. With the same key written twice, the later line gets the report.
            for (const Inikey& k : ini.keys)
                if (engine.said.find("] " + k.key + " ") != std::string::npos)
                    at = &k;
            std::string lead = std::string(file) + ": ";
            // The file name at the front is cut off, since the report already starts with the
            // path.
            if (engine.said.rfind(lead, 0) == 0)
                engine.said = engine.said.substr(lead.size());
            said(path(file), at ? at->line : 0, at ? at->valuecol : 0, 0, "");
        }
    }
}

// The start song and the start map of gamedata/game.ini, loaded as the
// game loads them at start-up.
void Lint::startup()
{
    const char* file = "gamedata/game.ini";
    Inifile ini;
    ini.read(path(file));
    // Loaded again so that the strings below come from this file, whichever one settings loaded
    // last.
    engine.config(file);
    std::string song = engine.configstring("startup", "startsong", startsong);
    std::string start = engine.configstring("startup", "startmap", startmap);
    // The id is looked up as written, not through the engine. An absent or empty id is no fault
    // here.
    const Inikey* idkey = ini.find("startup", "id");
    if (idkey && !idkey->value.empty())
        if (const char* why = foldernamefault(idkey->value.c_str(), GAMEIDMAX))
            report(path(file), idkey->line, idkey->valuecol, 1,
                   "the game's id \"" + idkey->value + "\" is refused (" + why +
                       "): saves and the player's settings go by the folder's name");
    const Inikey* songkey = ini.find("startup", "startsong");
    const Inikey* mapkey = ini.find("startup", "startmap");
    // Line of the last [startup] header, or 0 when there is none. It is where reports go about a
    // key that is not written.
    int sectionline = 0;
    for (const auto& s : ini.sections)
        if (strcasecmp(s.first.c_str(), "startup") == 0)
            sectionline = s.second;
    if (ini.there && !sectionline)
        report(path(file), 0, 0, 0, std::string("no [startup] section: the game starts with ") + startsong + " on " +
                                        startmap);
    // Points at the key's value when the key is written, else at column 1 of the section header,
    // because the default song or map may be what fails.
    auto where = [&](const Inikey* k, int* line, int* col) {
        *line = k ? k->line : sectionline;
        *col = k ? k->valuecol : 1;
    };
    int line, col;
    // Added to a load failure when game.ini is absent, to explain a song or map name that stands
    // nowhere in the folder.
    std::string fallback = ini.there ? "" : " (" + std::string(file) + " is missing)";
    where(songkey, &line, &col);
    // The name is tested before anything is loaded, and the else keeps a refused name from being
    // reported a second time as a failed load.
    const char* why = engine.namefault(song.c_str(), 29);
    if (why)
        report(path(file), line, col, 1, "the start song \"" + song + "\" is refused (" + why + ")");
    else if (engine.song(song.c_str()))
        said(path(file), line, col, 1, "the start song \"" + song + "\"" + fallback + ": ");
    where(mapkey, &line, &col);
    why = engine.namefault(start.c_str(), 31);
    // Only the success of the load matters here; m is not used afterwards. On success findmap
    // brings the map in among those that get the full checks.
    Enginemap m;
    if (why)
        report(path(file), line, col, 1, "the start map \"" + start + "\" is refused (" + why + ")");
    else if (engine.map(start.c_str(), &m))
        said(path(file), line, col, 1, "the game cannot start on \"" + start + "\"" + fallback + ": ");
    else
        findmap(start); // checked with the others, though only the game's start leads there
}

// A failed effect is a warning, not an error, and is reported on the sound file itself, which has
// no lines.
void Lint::effects()
{
    for (const auto& e : effectfiles)
        if (engine.effect(e.path))
            said(path(e.path), 0, 0, 0, std::string("the game plays this effect when ") + e.when + ": ");
}
