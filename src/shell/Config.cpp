// Config: the settings files, checked whole and then handed to the library's
// config calls, with every number clamped to what the game can use.
#include "shell/Config.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

static char current[64];
static int present; // the current file was there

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

int useconfig(const char* path)
{
    snprintf(current, sizeof current, "%s", path);
    present = 0;
    set_config_data("", 0);
    // One byte more than the bound tells a file that is too long.
    std::vector<unsigned char> data;
    int r = readbounded(path, data, CONFIGMAX + 1);
    if (r == READ_CANNOTOPEN) {
        if (errno == ENOENT)
            return 0; // every key takes its default
        fprintf(stderr, "vek: %s: cannot open the settings file: %s\n", path, strerror(errno));
        return 1;
    }
    if (r == READ_CANNOTREAD) {
        fprintf(stderr, "vek: %s: settings file refused: cannot read\n", path);
        return 1;
    }
    size_t at;
    if (const char* why = configfault(data, at)) {
        fprintf(stderr, "vek: %s: settings file refused at byte %zu: %s\n", path, at, why);
        return 1;
    }
    // The library reads the very bytes that were checked, but for the
    // byte-order mark an editor may write first in UTF-8 text: the library
    // would read it into the first line and miss the section it begins.
    size_t skip = data.size() >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3 : 0;
    set_config_data(reinterpret_cast<const char*>(data.data()) + skip, data.size() - skip);
    present = 1;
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
        fprintf(stderr, "vek: %s: [%s] %s = %s is not a number; %d taken\n", current, section, key, shown(text).text,
                def);
        return def;
    }
    if (v >= lo && v <= hi)
        return (int)v;
    int near = v < lo ? lo : hi;
    fprintf(stderr, "vek: %s: [%s] %s = %s is out of %d..%d; %d taken\n", current, section, key, shown(text).text, lo,
            hi, near);
    return near;
}

void configkeys(const char* section, const char* const* keys, int n)
{
    if (!present)
        return;
    std::string expected;
    for (int i = 0; i < n; i++)
        expected += std::string(i ? ", " : "") + keys[i];
    const char** names = nullptr;
    int count = list_config_entries(section, &names);
    for (int i = 0; i < count; i++) {
        int known = 0;
        for (int k = 0; k < n; k++)
            known |= strcasecmp(names[i], keys[k]) == 0; // as the library finds keys
        if (!known) {
            fprintf(stderr, "vek: %s: [%s] has no key \"%s\"; its keys are %s\n", current, section,
                    shown(names[i]).text, expected.c_str());
            break;
        }
    }
    free_config_entries(&names);
    if (count > 0)
        return;
    // Keys written before any section line, or under another section, are
    // not the ones the game reads.
    int elsewhere = list_config_entries(nullptr, &names);
    free_config_entries(&names);
    int sections = list_config_sections(&names), found = 0;
    std::string line = std::string("[") + section + "]";
    for (int i = 0; i < sections; i++)
        found |= strcasecmp(names[i], line.c_str()) == 0;
    free_config_entries(&names);
    if (!found && (elsewhere || sections))
        fprintf(stderr, "vek: %s: no [%s] section; the game reads %s under a line [%s]\n", current, section,
                expected.c_str(), section);
}
