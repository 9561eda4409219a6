// Settings: the player's settings files edited line by line (a key set in
// its section, the rest kept) and written whole through the platform's safe
// write, into the player's settings folder only; called by the options
// screen when a choice is made.
#include "shell/Settings.h"
#include "shell/Config.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// A line without its line end and the blanks around it.
static std::string trimmed(const std::string& line)
{
    size_t a = line.find_first_not_of(" \t\r\n"), b = line.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : line.substr(a, b - a + 1);
}

// Whether a line opens a section, and its name ("graphics" for "[graphics]").
static int sectionline(const std::string& t, std::string& name)
{
    if (t.size() < 2 || t[0] != '[' || t.find(']') == std::string::npos)
        return 0;
    name = trimmed(t.substr(1, t.find(']') - 1));
    return 1;
}

// Whether a line sets the key (comments start with # or ;).
static int keyline(const std::string& t, const char* key)
{
    if (t.empty() || t[0] == '#' || t[0] == ';' || t.find('=') == std::string::npos)
        return 0;
    return strcasecmp(trimmed(t.substr(0, t.find('='))).c_str(), key) == 0;
}

std::string setkey(const std::string& text, const char* section, const char* key, const std::string& value)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    // New lines end as the file's do.
    std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string set = std::string(key) + " = " + value;
    int insection = 0;
    long after = -1; // the line after which a new key goes: the section's last line but blank ones
    for (size_t i = 0; i < lines.size(); i++) {
        std::string t = trimmed(lines[i]), name;
        if (sectionline(t, name)) {
            insection = strcasecmp(name.c_str(), section) == 0;
            if (insection && after < 0)
                after = (long)i;
        } else if (insection && keyline(t, key)) {
            size_t cr = lines[i].find('\r');
            lines[i] = set + (cr != std::string::npos ? "\r\n" : lines[i].back() == '\n' ? "\n" : "");
            std::string out;
            for (const std::string& l : lines)
                out += l;
            return out;
        } else if (insection && !t.empty()) {
            after = (long)i;
        }
    }
    std::string out;
    if (after < 0) {
        out = text;
        if (!out.empty() && out.back() != '\n')
            out += eol;
        return out + (out.empty() ? "" : eol) + "[" + section + "]" + eol + set + eol;
    }
    for (size_t i = 0; i < lines.size(); i++) {
        out += lines[i];
        if ((long)i == after) {
            if (out.back() != '\n')
                out += eol;
            out += set + eol;
        }
    }
    return out;
}

static std::string lastwhy; // the reason last reported

static int notkept(const std::string& path, const std::string& why)
{
    if (why != lastwhy)
        fprintf(stderr, "vek: %s: the setting is not kept: %s; play goes on\n", shown(path.c_str()).text,
                why.c_str());
    lastwhy = why;
    return 1;
}

int savesetting(const char* file, const char* section, const char* key, const std::string& value)
{
    std::string dir = settingsfolder();
    if (dir.empty())
        return notkept(file, "no settings folder (neither XDG_CONFIG_HOME nor HOME is set)");
    std::string path = dir + "/" + lastpart(file);
    if (makefolder(dir.c_str()) != 0)
        return notkept(path, std::string("cannot make the folder: ") + strerror(errno));
    std::vector<unsigned char> data;
    int r = readbounded(path.c_str(), data, CONFIGMAX + 1);
    if (r == READ_CANNOTOPEN && errno != ENOENT)
        return notkept(path, std::string("cannot read the file there: ") + strerror(errno));
    if (r == READ_CANNOTREAD || r == READ_TOOLONG)
        return notkept(path, r == READ_TOOLONG ? "the file there is longer than a settings file may be"
                                               : "cannot read the file there");
    std::string text = setkey(std::string(data.begin(), data.end()), section, key, value);
    if (text.size() > CONFIGMAX)
        return notkept(path, "the file would be longer than a settings file may be");
    const char* what;
    if (writefile(path.c_str(), std::vector<unsigned char>(text.begin(), text.end()), what) < 0)
        return notkept(path, std::string(what) + ": " + strerror(errno));
    lastwhy.clear();
    return 0;
}
