// veklint's checks. The script reader here splits a file exactly as the
// game's does (separators, quoted words, the 39-character cut), keeping each
// word's line and column; the walk over a file then follows what the game's
// section scan and stepping machine will make of every word.
#include "lint.h"
#include "map/Map.h"
#include "shell/Names.h"
#include "script/Vekscrpt.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <strings.h>

namespace fs = std::filesystem;

std::string Lintreport::text() const
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + (error ? ": error: " : ": warning: ") +
           message;
}

void Lint::report(const std::string& file, int line, int col, int error, const std::string& message)
{
    reports.push_back({file, line, col, error, message});
}

std::string Lint::path(const std::string& inside) const
{
    return dir.empty() || dir == "." ? inside : dir + "/" + inside;
}

const Lintmap* Lint::findmap(const std::string& name) const
{
    for (const Lintmap& m : maps)
        if (m.name == name)
            return &m;
    return nullptr;
}

int Lint::errors() const
{
    return std::count_if(reports.begin(), reports.end(), [](const Lintreport& r) { return r.error; });
}

int Lint::warnings() const
{
    return (int)reports.size() - errors();
}

static int readfile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 1;
}

static std::string field(const std::string& data, size_t at, size_t size)
{
    std::string f = data.substr(at, size);
    return f.substr(0, f.find('\0'));
}

static int fileexists(const std::string& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Every map file under MAPS/, in name order, read as the game's loader
// checks it; a map the game would refuse is reported and left out.
void Lint::readmaps()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path("MAPS"), ec)) {
        std::string n = e.path().filename().string();
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".VEK") == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        std::string data, file = path("MAPS/" + n);
        readfile(file, data);
        const char* why = nullptr;
        int32_t count = 0;
        if (data.size() < MAPHEADER)
            why = "shorter than a map file's header";
        else {
            memcpy(&count, &data[MAPHEADER - 4], 4);
            if (count < 1)
                why = "holds no entity, not even the player";
            else if ((data.size() - MAPHEADER) / ENTRECORD < (size_t)count)
                why = "counts more entities than it holds";
        }
        if (why) {
            report(file, 1, 1, 1, std::string("the game refuses this map: it is ") + why);
            continue;
        }
        // The names it gives pass the loaders' name rule (a map may have no script).
        static const struct {
            size_t at;
            const char* what;
        } names[] = {{16, "script file"}, {32, "tile sheet"}, {48, "background"}};
        for (const auto& f : names) {
            std::string name = field(data, f.at, 15);
            if ((why = f.at == 16 && name.empty() ? nullptr : namefault(name.c_str(), 15))) {
                report(file, 1, 1, 1, std::string("the game refuses this map: its ") + f.what + " \"" +
                                          shown(name.c_str()).text + "\" is refused (" + why + ")");
                break;
            }
        }
        if (why)
            continue;
        Lintmap m{n, field(data, 16, 15), {}};
        for (int i = 0; i < count; i++) {
            size_t r = MAPHEADER + (size_t)i * ENTRECORD;
            m.entities.push_back({field(data, r, 15), data[r + 21] != 0, data[r + 23] != 0});
        }
        maps.push_back(m);
    }
}

// The names of the item table's 96-byte records.
void Lint::readitems()
{
    std::string data;
    readfile(path("gamedata/items.dat"), data);
    for (size_t at = 0; at < data.size(); at += 96)
        items.insert(field(data, at, 15));
}

namespace {

struct Tok {
    std::string text; // the whole word as written, however long
    int line, col;
    int quoted, unclosed;
    std::string word() const { return text.substr(0, sizeof scripting.word - 1); }
};

int separator(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

// Splits a script file as Scripting::grabword reads it.
std::vector<Tok> split(const std::string& data, int* endsep)
{
    std::vector<Tok> toks;
    int line = 1;
    size_t linestart = 0, i = 0, n = data.size();
    auto advance = [&]() {
        if (data[i] == '\n') {
            line++;
            linestart = i + 1;
        }
        i++;
    };
    *endsep = 0;
    while (i < n) {
        while (i < n && separator(data[i]))
            advance();
        if (i >= n)
            break;
        Tok t{"", line, (int)(i - linestart) + 1, data[i] == '|', 0};
        if (t.quoted) {
            advance();
            while (i < n && data[i] != '|') {
                t.text += data[i];
                advance();
            }
            t.unclosed = i >= n;
            if (i < n)
                i++;
        } else {
            while (i < n && !separator(data[i])) {
                t.text += data[i];
                i++;
            }
        }
        toks.push_back(t);
    }
    *endsep = n > 0 && separator(data[n - 1]);
    return toks;
}

int isliteral(const std::string& w)
{
    size_t k = w[0] == '+' || w[0] == '-';
    return k < w.size() && w[k] >= '0' && w[k] <= '9';
}

int isspecial(const std::string& w)
{
    static const char* const words[] = {"_PLAYERX_", "_PLAYERY_", "_SELF_", "_SELFX_", "_SELFY_"};
    for (const char* s : words)
        if (w == s)
            return 1;
    return 0;
}

const char* const commandwords[] = {"text",    "changemap", "changemusic", "jump",     "int",      "move",
                                    "track",   "if",        "ifnot",       "set",      "inc",      "erase",
                                    "delay",   "loadpic",   "clearpic",    "startfx",  "loop",     "loopback",
                                    "turnon",  "turnoff",   "giveitem",    "takeitem", "changespeed", "]",
                                    "}",       "break"};

int iscommand(const std::string& w)
{
    for (const char* c : commandwords)
        if (w == c)
            return 1;
    return 0;
}

// Where the section scan finds a section: the word "object" and its name.
struct Section {
    std::string name;
    size_t at;  // index of the "object" word
    int stray;  // the "object" is inside a text, an argument or quoted
    int reached;
};

// One script file, walked word by word.
class Scriptlint {
public:
    Lint& lint;
    std::string file, name;
    std::vector<const Lintmap*> users; // the maps whose script this is
    std::vector<Tok> toks;
    size_t end = 0; // index of the first "=EOF=", or the number of words
    size_t i = 0;
    std::vector<Section> sections;
    std::set<std::string> jumps;
    std::vector<const Lintmap*> context; // maps the entity words may refer to
    int depth = 0;                       // 1 inside a "[" ... "]" block

    Scriptlint(Lint& l, const std::string& f, const std::string& n, const std::vector<const Lintmap*>& u)
        : lint(l), file(f), name(n), users(u)
    {
    }

    void report(const Tok& t, int error, const std::string& message)
    {
        lint.report(file, t.line, t.col, error, message);
    }

    const Tok& at(size_t k) const
    {
        static const Tok eof{"=EOF=", 0, 0, 0, 0};
        return k < end ? toks[k] : end < toks.size() ? toks[end] : eof;
    }

    // The next word, consumed; past the end it is the end, as in the game.
    const Tok& next() { return at(i < end ? i++ : end); }

    void run(const std::string& data);
    void words(int endsep);
    void findsections();
    size_t body(size_t from);
    void command(const Tok& t);
    void textbody(const Tok& text);
    void moveblock(const Tok& move);
    int number(long* value);
    void entity(const char* command);
    void variable(const Tok& t, const char* use);
    void stray(const Tok& t, const char* where);
    void sectionsreached();
};

void Scriptlint::run(const std::string& data)
{
    int endsep;
    toks = split(data, &endsep);
    end = toks.size();
    for (size_t k = 0; k < toks.size(); k++)
        if (toks[k].word() == "=EOF=") {
            end = k;
            break;
        }
    words(endsep);
    findsections();
    i = 0;
    while (i < end) {
        const Tok& t = toks[i++];
        if (t.word() == "object" && i < end)
            i = body(i + 1);
    }
    sectionsreached();
}

// What the reader makes of single words, and the end of the file.
void Scriptlint::words(int endsep)
{
    for (const Tok& t : toks) {
        if (t.text.size() > sizeof scripting.word - 1 && !t.unclosed)
            report(t, 0, "a word of " + std::to_string(t.text.size()) + " characters: only its first " +
                             std::to_string(sizeof scripting.word - 1) + " are read");
        if (t.unclosed)
            report(t, 1, "this quoted word has no closing \"|\": it runs to the end of the file");
        if (t.quoted && t.word() == "object")
            report(t, 1, "a quoted \"object\" still starts a section for the section scan, which takes the "
                         "next word for a section name");
    }
    if (end == toks.size() && !(toks.size() && toks.back().unclosed)) {
        Tok last = toks.empty() ? Tok{"", 1, 1, 0, 0} : toks.back();
        report(last, 1, "the file does not end with \"=EOF=\"");
    } else if (end + 1 < toks.size()) {
        report(toks[end + 1], 0, "everything after the first \"=EOF=\" is never read");
    } else if (!endsep) {
        report(toks[end], 1, "\"=EOF=\" must be followed by a line break");
    }
}

void Scriptlint::findsections()
{
    for (size_t k = 0; k < end; k++)
        if (toks[k].word() == "object" && k + 1 < end) {
            sections.push_back({toks[k + 1].word(), k, toks[k].quoted, 0});
            k++;
        }
}

// A section's commands from `from` on, up to its closing "}"; returns the
// index after it (or of an "object" that the section runs on into).
size_t Scriptlint::body(size_t from)
{
    i = from;
    depth = 0;
    context = users;
    const Tok& head = toks[from - 1];
    while (i < end) {
        const Tok& t = toks[i];
        std::string w = t.word();
        if (w == "object") {
            if (!t.quoted) {
                report(t, 0, "section \"" + head.word() + "\" has no closing \"}\": it runs on into section \"" +
                                 at(i + 1).word() + "\"");
                for (Section& s : sections)
                    if (s.at == i)
                        s.reached = 1;
            }
            return i;
        }
        i++;
        if (w == "}" && depth == 0)
            return i;
        if (w == "[")
            depth = 1;
        command(t);
    }
    return i;
}

// The command words: each checks the words it reads.
typedef void (*Check)(Scriptlint& s, const Tok& t);
const struct {
    const char* word;
    Check check;
} checks[] = {
    {"text", [](Scriptlint& s, const Tok& t) { s.textbody(t); }},
    {"changemap", [](Scriptlint& s, const Tok&) {
         const Tok& m = s.next();
         s.stray(m, "as a map's name");
         std::string w = m.word();
         const char* why = namefault(w.c_str(), 31);
         const Lintmap* target = why ? nullptr : s.lint.findmap(w);
         if (why)
             s.report(m, 1, "changemap to \"" + std::string(shown(w.c_str()).text) + "\": the game refuses the name (" +
                                 why + ")");
         else if (!target)
             s.report(m, 1, "changemap to \"" + w + "\": there is no map file MAPS/" + w);
         // The entity is looked for on the new map, normally its arrival marker.
         const Tok& e = s.at(s.i);
         std::string ew = e.word();
         long index = 0;
         int literal = s.number(&index);
         if (!target || ew == "_RANDOM_" || isspecial(ew) || s.lint.created.count(ew))
             return;
         int found = literal && index >= 0 && index < (long)target->entities.size();
         for (const Lintentity& x : target->entities)
             found |= !literal && x.name == ew;
         if (!found)
             s.report(e, 1, "changemap to " + w + ": that map has no entity " + (literal ? "" : "\"") + ew +
                                (literal ? "" : "\"") + "; the player is not placed");
         if (std::find(s.context.begin(), s.context.end(), target) == s.context.end())
             s.context.push_back(target);
     }},
    {"changemusic", [](Scriptlint& s, const Tok&) {
         const Tok& m = s.next();
         s.stray(m, "as a song's name");
         std::string w = m.word();
         const char* why = namefault(w.c_str(), 29);
         if (why)
             s.report(m, 1, "changemusic to \"" + std::string(shown(w.c_str()).text) + "\": the game refuses the name (" +
                                 why + ")");
         else if (!fileexists(s.lint.path("MUSIC/" + w)))
             s.report(m, 1, "changemusic to \"" + w + "\": there is no song MUSIC/" + w);
     }},
    {"jump", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.next();
         s.stray(n, "as a section's name");
         s.jumps.insert(n.word());
         int found = 0;
         for (const Section& x : s.sections)
             found |= x.name == n.word();
         if (!found)
             s.report(n, 1, "jump to \"" + n.word() + "\": " + s.name + " has no such section; the script ends");
     }},
    {"int", [](Scriptlint& s, const Tok&) {
         s.stray(s.next(), "as a variable's name");
         s.number(nullptr);
     }},
    {"move", [](Scriptlint& s, const Tok& t) { s.moveblock(t); }},
    {"track", [](Scriptlint& s, const Tok&) { s.entity("track"); }},
    {"if", [](Scriptlint& s, const Tok&) {
         s.variable(s.next(), "tested");
         if (s.at(s.i).word() == "[") {
             s.i++;
             s.depth = 1;
         } else {
             s.number(nullptr);
         }
     }},
    {"ifnot", [](Scriptlint& s, const Tok&) { s.variable(s.next(), "tested"); }},
    {"set", [](Scriptlint& s, const Tok&) {
         s.variable(s.next(), "changed");
         s.number(nullptr);
     }},
    {"inc", [](Scriptlint& s, const Tok&) {
         s.variable(s.next(), "changed");
         s.number(nullptr);
     }},
    {"erase", [](Scriptlint& s, const Tok&) { s.variable(s.next(), "erased"); }},
    {"delay", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && v < 0)
             s.report(n, 0, "a negative delay does not wait at all");
     }},
    {"loadpic", [](Scriptlint& s, const Tok&) {
         const Tok& p = s.next();
         s.stray(p, "as a picture's name");
         std::string w = p.word();
         const char* why = namefault(w.c_str(), 31);
         const char* dot = strrchr(w.c_str(), '.');
         if (why)
             s.report(p, 1, "loadpic \"" + std::string(shown(w.c_str()).text) + "\": the game refuses the name (" +
                                 why + ")");
         else if (!dot || (strcasecmp(dot, ".pcx") != 0 && strcasecmp(dot, ".bmp") != 0))
             s.report(p, 1, "loadpic \"" + w + "\": only .pcx and .bmp pictures are loaded");
         else if (!fileexists(s.lint.path("GFX/" + w)))
             s.report(p, 1, "loadpic \"" + w + "\": there is no picture GFX/" + w);
     }},
    {"clearpic", [](Scriptlint&, const Tok&) {}},
    {"startfx", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && (v < 0 || v > 5))
             s.report(n, 0, "weather " + n.word() + " draws nothing: the effects are 0 (none) to 5");
     }},
    {"loop", [](Scriptlint&, const Tok&) {}},
    {"loopback", [](Scriptlint& s, const Tok&) { s.number(nullptr); }},
    {"turnon", [](Scriptlint& s, const Tok&) { s.entity("turnon"); }},
    {"turnoff", [](Scriptlint& s, const Tok&) { s.entity("turnoff"); }},
    {"giveitem", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.next();
         s.stray(n, "as an item's name");
         if (!s.lint.items.count(n.word()))
             s.report(n, 1, "giveitem \"" + n.word() + "\": no such item in gamedata/items.dat");
     }},
    {"takeitem", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.next();
         s.stray(n, "as an item's name");
         if (!s.lint.items.count(n.word()))
             s.report(n, 1, "takeitem \"" + n.word() + "\": no such item in gamedata/items.dat");
     }},
    {"changespeed", [](Scriptlint& s, const Tok&) {
         s.entity("changespeed");
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && v < 1)
             s.report(n, 0, "a speed of " + n.word() + " is raised to 1, the least that finishes a step");
     }},
    {"]", [](Scriptlint& s, const Tok&) { s.depth = 0; }},
    {"}", [](Scriptlint&, const Tok&) {}},
    {"break", [](Scriptlint&, const Tok&) {}},
};

void Scriptlint::command(const Tok& t)
{
    for (const auto& c : checks)
        if (t.word() == c.word) {
            c.check(*this, t);
            return;
        }
}

// An "object" read where the section scan would take it for a section start.
void Scriptlint::stray(const Tok& t, const char* where)
{
    if (t.word() != "object" || t.quoted)
        return;
    report(t, 1, std::string("\"object\" ") + where +
                     ": the section scan takes it for a section start and the next word for a section name");
    for (Section& s : sections)
        if (&toks[s.at] == &t)
            s.stray = 1;
}

// A number word; "_RANDOM_" reads two more. Returns 1 with the value when
// the word is a plain literal.
int Scriptlint::number(long* value)
{
    const Tok& t = next();
    stray(t, "as a number");
    std::string w = t.word();
    if (w == "_RANDOM_") {
        for (int k = 0; k < 2; k++) {
            const Tok& n = next();
            if (!isliteral(n.word()))
                report(n, 0, "the two words after _RANDOM_ are read as plain numbers: \"" + n.word() + "\" is 0");
        }
        return 0;
    }
    if (!isliteral(w))
        return 0;
    if (value)
        *value = strtol(w.c_str(), nullptr, 10);
    return 1;
}

// An entity word: a number, a special word, a variable, or an entity's name
// on one of the maps the section may be on by then.
void Scriptlint::entity(const char* command)
{
    const Tok& t = at(i);
    std::string w = t.word();
    long index = 0;
    int literal = number(&index);
    if (w == "_RANDOM_" || isspecial(w) || lint.created.count(w))
        return;
    std::string maps;
    for (const Lintmap* m : context) {
        if (literal && index >= 0 && index < (long)m->entities.size())
            return;
        if (!literal)
            for (const Lintentity& e : m->entities)
                if (e.name == w)
                    return;
        maps += (maps.empty() ? "" : " or ") + m->name;
    }
    if (context.empty())
        return;
    if (literal)
        report(t, 0, std::string(command) + " entity " + w + ": " + maps +
                         " has no entity of that number; nothing is done");
    else
        report(t, 0, std::string(command) + " \"" + w + "\": no entity of " + maps +
                         " and no variable has this name, so it means entity 0, the player");
}

void Scriptlint::variable(const Tok& t, const char* use)
{
    stray(t, "as a variable's name");
    if (!lint.created.count(t.word()))
        report(t, 1, "variable \"" + t.word() + "\" is " + use + " here, but no script creates it with \"int\"");
}

// A text's body up to its "}", laid out in the box as the game writes it.
void Scriptlint::textbody(const Tok& text)
{
    int x = TEXTBOXX + 6, y = TEXTBOXY + 4, lines = 1;
    while (i < end) {
        const Tok& t = toks[i++];
        std::string w = t.word();
        if (w == "}") {
            int room = (TEXTBOXH - 4 - lint.font.height) / 10 + 1; // lines 10 pixels apart from y + 4
            if (lint.font.loaded && y + lint.font.height > TEXTBOXY + TEXTBOXH)
                report(text, 0, "this text needs " + std::to_string(lines) +
                                    " lines and runs out of the bottom of its box, which holds " +
                                    std::to_string(room));
            return;
        }
        if (w == "object") {
            if (!t.quoted)
                stray(t, "inside a text");
            continue;
        }
        if (w == "{" || w.empty() || !lint.font.loaded)
            continue;
        int wide = lint.font.width(w);
        if (x + wide > TEXTBOXX + TEXTBOXW - 4) {
            x = TEXTBOXX + 12;
            y += 10;
            lines++;
        }
        x += wide + lint.font.space;
    }
    report(text, 1, "this text has no closing \"}\": it runs to the end of the file");
}

void Scriptlint::moveblock(const Tok& move)
{
    static const char* const directions[] = {"left", "right", "up", "down"};
    while (i < end) {
        const Tok& e = at(i);
        if (e.word() == "stop") {
            i++;
            return;
        }
        if (iscommand(e.word())) {
            report(move, 1, "this move block has no \"stop\": \"" + e.word() + "\" would be taken for an entity");
            return;
        }
        entity("move");
        const Tok& d = next();
        int known = 0;
        for (const char* s : directions)
            known |= d.word() == s;
        if (!known)
            report(d, 0, "\"" + d.word() + "\" is no direction (left, right, up, down): this step does nothing");
    }
    report(move, 1, "this move block has no \"stop\": it runs to the end of the file");
}

// Sections that nothing starts, entities that start nothing, and sections
// the scan never finds because an earlier one has their name.
void Scriptlint::sectionsreached()
{
    std::set<std::string> startable;
    for (const Lintmap* m : users)
        for (size_t k = 1; k < m->entities.size(); k++)
            if (m->entities[k].touch || m->entities[k].solid)
                startable.insert(m->entities[k].name);
    std::map<std::string, const Section*> first;
    for (const Section& s : sections) {
        if (s.stray)
            continue;
        const Tok& t = toks[s.at];
        auto f = first.find(s.name);
        if (f != first.end()) {
            const Tok& o = toks[f->second->at];
            report(t, 0, "a second section \"" + s.name + "\": the one at line " + std::to_string(o.line) +
                             " is always the one found");
            continue;
        }
        first[s.name] = &s;
        if (!s.reached && !startable.count(s.name) && !jumps.count(s.name))
            report(t, 0, "section \"" + s.name + "\" is never run: no entity that can be talked to or touched "
                         "has this name and no jump leads here");
    }
    const Tok& eof = at(end);
    for (const Lintmap* m : users)
        for (size_t k = 1; k < m->entities.size(); k++) {
            const Lintentity& e = m->entities[k];
            int found = 0;
            for (const Section& s : sections)
                found |= s.name == e.name;
            if ((e.touch || e.solid) && !found)
                lint.report(file, eof.line ? eof.line : 1, eof.col ? eof.col : 1, 0,
                            "no section \"" + e.name + "\" for entity " + std::to_string(k) + " of " + m->name +
                                ", which can be " + (e.touch ? "touched" : "talked to") + ": nothing will happen");
        }
}

} // namespace

void Lint::script(const std::string& name, const std::vector<const Lintmap*>& users)
{
    std::string data, file = path("MAPS/" + name);
    const char* why = namefault(name.c_str(), 31);
    if (why || !readfile(file, data)) {
        for (const Lintmap* m : users)
            report(path("MAPS/" + m->name), 1, 1, 1,
                   "its script file \"" + std::string(shown(name.c_str()).text) + "\" " +
                       (why ? std::string("is refused: ") + why : "cannot be read") +
                       ": every script of this map ends at once");
        return;
    }
    Scriptlint s(*this, file, name, users);
    s.run(data);
}

int Lint::game(const std::string& gamedir)
{
    dir = gamedir;
    readmaps();
    readitems();
    font.load(path("gfx/myfont.dat"));
    // The scripts of every map, each file once, with the maps that use it.
    std::map<std::string, std::vector<const Lintmap*>> scripts;
    for (const Lintmap& m : maps)
        scripts[m.script].push_back(&m);
    // Variables live across maps: any script may create what another tests.
    for (const auto& s : scripts) {
        std::string data;
        int endsep;
        if (namefault(s.first.c_str(), 31) || !readfile(path("MAPS/" + s.first), data))
            continue;
        std::vector<Tok> toks = split(data, &endsep);
        for (size_t k = 0; k + 1 < toks.size(); k++)
            if (toks[k].word() == "int")
                created.insert(toks[k + 1].word());
    }
    for (const auto& s : scripts)
        script(s.first, s.second);
    std::stable_sort(reports.begin(), reports.end(), [](const Lintreport& a, const Lintreport& b) {
        return a.file != b.file ? a.file < b.file : a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    return errors();
}
