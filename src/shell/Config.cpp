// Config: the settings files, checked whole and then handed to the library's
// config calls (the player's own copies over the game folder's), with every
// number clamped to what the game can use; the game's identity and the
// player's folders it names. All of it runs at start-up, never per tick.
#include "shell/Config.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include <allegro.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

static std::string current; // the game folder's file
static std::string player;  // the player's own copy over it, or ""
static std::vector<std::string> playerkeys; // "section\nkey" of each key in it, lower case
static int present;         // either was there

static std::string lower(const char* text)
{
    std::string s = text;
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

const char* configfrom(const char* section, const char* key)
{
    std::string k = lower(section ? section : "") + "\n" + lower(key);
    for (const std::string& p : playerkeys)
        if (p == k)
            return player.c_str();
    return current.c_str();
}

// Why the library's config reader must not be given these bytes, or
// nullptr. The reader loops for ever on a byte 0xFD, 0xFE or 0xFF followed
// by five or more bytes 0x80-0xBF (broken UTF-8). Refused, with a margin,
// is any byte 0xF8-0xFF followed by four or more bytes 0x80-0xBF: no UTF-8
// text holds a byte 0xF8-0xFF at all, and no Latin-1 text holds a letter
// from o-slash to y-diaeresis followed by four symbols or control bytes, so
// nothing an author writes is refused.
static const char* configfault(const std::vector<unsigned char>& f, size_t& at)
{
    at = CONFIGMAX;
    if (f.size() > CONFIGMAX)
        return "longer than a settings file may be";
    for (at = 0; at < f.size(); at++) {
        if (f[at] < 0xf8)
            continue;
        size_t run = 0;
        while (at + 1 + run < f.size() && (f[at + 1 + run] & 0xc0) == 0x80)
            run++;
        if (run >= 4)
            return "broken UTF-8 that the settings reader cannot pass";
    }
    return nullptr;
}

// Reads and checks one settings file, naming it in any message: 0 with the
// bytes the library is to read (none, and there 0, for a missing file), or
// 1 after one line.
static int readsettings(const char* path, std::vector<unsigned char>& text, int& there)
{
    there = 0;
    text.clear();
    // One byte more than the bound tells a file that is too long.
    std::vector<unsigned char> data;
    int r = readbounded(path, data, CONFIGMAX + 1);
    if (r == READ_CANNOTOPEN) {
        if (errno == ENOENT)
            return 0; // every key takes its default
        fprintf(stderr, "vek: %s: cannot open the settings file: %s\n", shown(path).text, strerror(errno));
        return 1;
    }
    if (r == READ_CANNOTREAD) {
        fprintf(stderr, "vek: %s: settings file refused: cannot read\n", shown(path).text);
        return 1;
    }
    size_t at;
    if (const char* why = configfault(data, at)) {
        fprintf(stderr, "vek: %s: settings file refused at byte %zu: %s\n", shown(path).text, at, why);
        return 1;
    }
    text = configtext(data);
    there = 1;
    return 0;
}

std::vector<unsigned char> configtext(const std::vector<unsigned char>& file)
{
    // The library reads the very bytes that were checked, but for the
    // byte-order mark an editor may write first in UTF-8 text: the library
    // would read it into the first line and miss the section it begins.
    size_t skip = file.size() >= 3 && file[0] == 0xef && file[1] == 0xbb && file[2] == 0xbf ? 3 : 0;
    std::vector<unsigned char> text(file.begin() + skip, file.end());
    // The reader takes a byte 0x80 or above for the start of a character
    // and reads on while the bytes after it continue one: a file that ends
    // inside such a character would be read past its end. A line end after
    // the last line stops it there, and changes no line.
    text.push_back('\n');
    return text;
}

static void setconfig(const char* path, const std::vector<unsigned char>& text, int there)
{
    current = path;
    player.clear();
    playerkeys.clear();
    present = there;
    set_config_data(reinterpret_cast<const char*>(text.data()), text.size());
}

int useconfig(const char* path)
{
    std::vector<unsigned char> text;
    int there;
    override_config_data("", 0);
    int refused = readsettings(path, text, there);
    setconfig(path, text, there && !refused);
    return refused;
}

int usesettings(const char* name)
{
    override_config_data("", 0);
    std::string mine = settingsfolder();
    if (!mine.empty())
        mine += std::string("/") + (strrchr(name, '/') ? strrchr(name, '/') + 1 : name);
    std::vector<unsigned char> game, own;
    int gamethere, ownthere = 0;
    if (readsettings(name, game, gamethere) || (!mine.empty() && readsettings(mine.c_str(), own, ownthere))) {
        setconfig(name, {}, 0);
        return 1;
    }
    // The player's keys, noted alone first so that a message names the file
    // a key comes from.
    std::vector<std::string> keys;
    if (ownthere) {
        set_config_data(reinterpret_cast<const char*>(own.data()), own.size());
        const char** sections = nullptr;
        int count = list_config_sections(&sections);
        for (int i = -1; i < count; i++) {
            std::string section = i < 0 ? "" : std::string(sections[i]).substr(1, strlen(sections[i]) - 2);
            const char** names = nullptr;
            int n = list_config_entries(i < 0 ? nullptr : section.c_str(), &names);
            for (int k = 0; k < n; k++)
                keys.push_back(lower(section.c_str()) + "\n" + lower(names[k]));
            free_config_entries(&names);
        }
        free_config_entries(&sections);
    }
    setconfig(name, game, gamethere);
    if (ownthere) {
        override_config_data(reinterpret_cast<const char*>(own.data()), own.size());
        player = mine;
        playerkeys = keys;
        present = 1;
    }
    return 0;
}

int configint(const char* section, const char* key, int def, int lo, int hi)
{
    // As get_config_int: a missing or empty value gives def, else the
    // leading number in any base C writes (12abc is 12, 0x10 is 16); a
    // value with no number at all (abc) is reported and gives def.
    const char* text = get_config_string(section, key, nullptr);
    if (!text || !*text)
        return def;
    char* end;
    long v = strtol(text, &end, 0);
    if (end == text) {
        fprintf(stderr, "vek: %s: [%s] %s = %s is not a number; %d taken\n", shown(configfrom(section, key)).text,
                section, key, shown(text).text, def);
        return def;
    }
    if (v >= lo && v <= hi)
        return (int)v;
    int near = v < lo ? lo : hi;
    fprintf(stderr, "vek: %s: [%s] %s = %s is out of %d..%d; %d taken\n", shown(configfrom(section, key)).text, section, key, shown(text).text, lo,
            hi, near);
    return near;
}

int configchoice(const char* section, const char* key, const char* const* names, int n, int def)
{
    const char* text = get_config_string(section, key, nullptr);
    if (!text || !*text)
        return def;
    std::string ways;
    for (int i = 0; i < n; i++) {
        if (strcasecmp(text, names[i]) == 0)
            return i;
        ways += std::string(i ? ", " : "") + names[i];
    }
    fprintf(stderr, "vek: %s: [%s] %s = %s is none of %s; %s taken\n", shown(configfrom(section, key)).text, section,
            key, shown(text).text, ways.c_str(), names[def]);
    return def;
}

// The keys of a section as configkeys names them: "a, b, c".
static std::string keylist(const Configsection& s)
{
    std::string list;
    for (int k = 0; k < s.n; k++)
        list += std::string(k ? ", " : "") + s.keys[k];
    return list;
}

void configkeys(const Configsection* sections, int n)
{
    for (int s = 0; present && s < n; s++) {
        const char** names = nullptr;
        int count = list_config_entries(sections[s].name, &names);
        for (int i = 0; i < count; i++) {
            int known = 0;
            for (int k = 0; k < sections[s].n; k++)
                known |= strcasecmp(names[i], sections[s].keys[k]) == 0; // as the library finds keys
            if (!known) {
                fprintf(stderr, "vek: %s: [%s] has no key \"%s\"; its keys are %s\n",
                        shown(configfrom(sections[s].name, names[i])).text, sections[s].name, shown(names[i]).text,
                        keylist(sections[s]).c_str());
                break;
            }
        }
        free_config_entries(&names);
    }
}

void configsection(const Configsection& s)
{
    const char** names = nullptr;
    int count = present ? list_config_entries(s.name, &names) : 0;
    free_config_entries(&names);
    if (!present || count > 0)
        return;
    // Keys written before any section line, or under another section, are
    // not the ones the game reads.
    int elsewhere = list_config_entries(nullptr, &names);
    free_config_entries(&names);
    int sections = list_config_sections(&names), found = 0;
    std::string line = std::string("[") + s.name + "]";
    for (int i = 0; i < sections; i++)
        found |= strcasecmp(names[i], line.c_str()) == 0;
    free_config_entries(&names);
    if (!found && (elsewhere || sections))
        fprintf(stderr, "vek: %s: no [%s] section; the game reads %s under a line [%s]\n",
                shown((player.empty() ? current : player).c_str()).text, s.name, keylist(s).c_str(), s.name);
}

const char* gameid()
{
    static char id[GAMEIDMAX + 1];
    static std::string idof; // the folder it is the identity of
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        here[0] = 0;
    if (idof == here && id[0])
        return id;
    idof = here;
    snprintf(id, sizeof id, "%.*s", (int)GAMEIDMAX, lastpart(here));
    // Read as the game reads game.ini, but silent about faults: the game
    // reports those when it reads the file itself.
    std::vector<unsigned char> data;
    size_t at;
    const char* ini = "gamedata/game.ini";
    if (readbounded(ini, data, CONFIGMAX + 1) != READ_OK || configfault(data, at))
        return id;
    std::vector<unsigned char> text = configtext(data);
    push_config_state();
    set_config_data(reinterpret_cast<const char*>(text.data()), text.size());
    const char* given = get_config_string("startup", "id", "");
    if (const char* why = given[0] ? foldernamefault(given, GAMEIDMAX) : nullptr)
        fprintf(stderr, "vek: %s: [startup] id \"%s\" refused: %s; the game is known by its folder's name, %s\n", ini,
                shown(given).text, why, shown(id).text);
    else if (given[0])
        snprintf(id, sizeof id, "%s", given);
    pop_config_state();
    return id;
}

std::string settingsfolder()
{
    std::string home = playerfolder(FOLDER_SETTINGS);
    return home.empty() ? "" : home + "/vek/" + gameid();
}

std::string datafolder()
{
    std::string home = playerfolder(FOLDER_DATA);
    return home.empty() ? "" : home + "/vek/" + gameid();
}
