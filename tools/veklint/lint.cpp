// veklint's checks. The script reader here splits a file exactly as the
// game's does (separators, quoted words, the 39-character cut), keeping each
// word's line and column; the walk over a file then follows what the game's
// section scan and stepping machine will make of every word.
#include "lint.h"
#include "map/Map.h"
#include "shell/Names.h"
#include "map/Map.h"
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
    std::string at = line ? ":" + std::to_string(line) + ":" + std::to_string(col) : "";
    return file + at + (error ? ": error: " : ": warning: ") + message;
}

void Lint::said(const std::string& file, int line, int col, int error, const std::string& lead)
{
    size_t from = 0;
    while (from < engine.said.size()) {
        size_t to = engine.said.find('\n', from);
        std::string one = engine.said.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to == std::string::npos ? engine.said.size() : to + 1;
        int warned = one.rfind("warning: ", 0) == 0;
        one = one.substr(warned ? 9 : 0);
        std::string on = file;
        size_t colon = one.find(": ");
        if (on.empty() && colon != std::string::npos) {
            on = path(one.substr(0, colon));
            one = one.substr(colon + 2);
        }
        report(on.empty() ? path(".") : on, line, col, error && !warned, lead + one);
    }
}

void Lint::report(const std::string& file, int line, int col, int error, const std::string& message)
{
    reports.push_back({file, line, col, error, message});
}

std::string Lint::path(const std::string& inside) const
{
    return dir.empty() || dir == "." ? inside : dir + "/" + inside;
}

const Lintmap* Lint::findmap(const std::string& name)
{
    for (const Lintmap& m : maps)
        if (m.name == name)
            return &m;
    // A file the listing did not reach (behind a linked folder) is still
    // there for the game to open.
    std::error_code ec;
    if (tried.count(name) || engine.namefault(name.c_str(), 31) || !fs::is_regular_file(path("MAPS/" + name), ec))
        return nullptr;
    loadmap(name);
    return maps.back().name == name ? &maps.back() : nullptr;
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

// Every map file under MAPS/ and its subfolders, in name order, each named
// by its path inside MAPS/ as a changemap names it.
void Lint::readmaps()
{
    std::vector<std::string> names;
    std::error_code ec, fileec;
    fs::path top = path("MAPS");
    for (fs::recursive_directory_iterator e(top, fs::directory_options::skip_permission_denied, ec), end;
         !ec && e != end; e.increment(ec)) {
        std::string n = e->path().filename().string();
        if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".VEK") == 0 && e->is_regular_file(fileec))
            names.push_back(e->path().lexically_relative(top).generic_string());
    }
    std::sort(names.begin(), names.end());
    mapfiles = names.size();
    for (const std::string& n : names)
        loadmap(n);
}

// A map loaded by the game's loader with its pictures, and checked; a map
// whose file the game refuses is left out.
void Lint::loadmap(const std::string& n)
{
    tried.insert(n);
    std::string file = path("MAPS/" + n);
    Enginemap m;
    int refused = engine.map(n.c_str(), &m);
    if (refused)
        said(file, 0, 0, 1, "the game refuses this map: ");
    if (refused == 1)
        return;
    maps.push_back({n, m.script, m.entities, {}, {}, m.tile0clear, m.tilecount});
    if (refused)
        return;
    maps.back().ground = m.ground;
    maps.back().collision = m.collision;
    if (m.upperzero && !m.tile0clear)
        report(file, 0, 0, 1, "tile 0 of GFX/" + m.tiles + " is not all mask colour (magenta), and the upper "
                              "layer draws it on " + std::to_string(m.upperzero) + " cells, hiding the map there");
    for (size_t k = 0; k < m.entities.size(); k++) {
        int s = m.entities[k].sprite;
        if (s != 0 && (s < 0 || s >= m.spriterows))
            report(file, 0, 0, 1, (k ? "entity " + std::to_string(k) + " \"" + m.entities[k].name + "\""
                                     : std::string("the player (the party's first member)")) +
                                      " has sprite " + std::to_string(s) + ", but gfx/sprites.pcx holds rows 0 to " +
                                      std::to_string(m.spriterows - 1));
    }
}

namespace {

struct Tok {
    std::string text; // the whole word as written, however long
    int line, col;
    int quoted, unclosed;
    std::string word() const { return text.substr(0, sizeof scripting.word - 1); }
};

// Words a script may run in one tick before the game ends the tick.
enum { TICKWORDS = 1000000 };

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

// The game's own command words.
int iscommand(const std::string& w)
{
    for (int k = 0; const char* c = Scripting::commandword(k); k++)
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
    std::string head;                    // the name of the section being walked
    int depth = 0;                       // 1 inside a "[" ... "]" block
    int waited = 0;                      // a text, move or delay since the section's start
    int conditional = 0;                 // a condition since the section's start
    size_t loopat = 0;                   // the word after the last "loop", 0 for none
    int loopwaited = 0;                  // a text, move or delay since it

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
    void textbody(const Tok& text, int question);
    int answerlist(const Tok& ask);
    void question(const Tok& ask)
    {
        const Tok& v = next();
        stray(v, "as a variable's name");
        if (v.word() == "{" && !v.quoted)
            report(v, 1, ask.word() + " needs a variable before its \"{\": the \"{\" is taken for the "
                                      "variable's name");
        textbody(ask, 1);
    }
    void moveblock(const Tok& move);
    void direction(const Tok& d, const char* otherwise);
    int number(long* value);
    void entity(const char* command);
    void changetile();
    int cell(const char* what);
    void variable(const Tok& t, const char* use);
    void item(const Tok& t, const std::string& command);
    void filename(const std::string& command, const char* what, int maxlen,
                  int (*refused)(Engine& e, const std::string& name));
    void shows(const Tok& t);
    void operand(const std::string& command);
    void comparison(const Tok& t);
    void holding(const Tok& t);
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
        else if (!t.quoted && strcasecmp(t.word().c_str(), "object") == 0)
            report(t, 1, "\"" + t.word() + "\" starts no section: the section scan knows only \"object\"");
    }
    sectionsreached();
}

// What the reader makes of single words, and the end of the file.
void Scriptlint::words(int endsep)
{
    for (const Tok& t : toks) {
        size_t tab = t.quoted ? std::string::npos : t.text.find('\t');
        if (tab != std::string::npos) {
            std::string shown = t.text, piece;
            int special = 0;
            for (size_t k = 0; k <= t.text.size(); k++)
                if (k == t.text.size() || t.text[k] == '\t') {
                    special |= iscommand(piece) || piece == "{" || piece == "[" || piece == "stop";
                    piece.clear();
                } else
                    piece += t.text[k];
            for (size_t k; (k = shown.find('\t')) != std::string::npos;)
                shown.replace(k, 1, "<tab>");
            lint.report(file, t.line, t.col + (int)tab, special,
                        "a tab inside the word \"" + shown + "\": a tab is no separator, so this is one word");
        }
        if (t.text.size() > sizeof scripting.word - 1 && !t.unclosed)
            report(t, 0, "a word of " + std::to_string(t.text.size()) + " characters: only its first " +
                             std::to_string(sizeof scripting.word - 1) + " are read");
        if (t.unclosed)
            report(t, 1, "this quoted word has no closing \"|\": it runs to the end of the file");
        if (t.quoted && t.word() == "object")
            report(t, 1, "a quoted \"object\" still starts a section for the section scan, which takes the "
                         "next word for a section name");
    }
    if (end == toks.size()) {
        // A quoted word left open has been reported; it swallowed the end.
        if (toks.empty() || !toks.back().unclosed)
            report(toks.empty() ? Tok{"", 1, 1, 0, 0} : toks.back(), 1, "the file does not end with \"=EOF=\"");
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
    waited = conditional = loopwaited = 0;
    loopat = 0;
    context = users;
    const Tok& head = toks[from - 1];
    this->head = head.word();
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
    {"text", [](Scriptlint& s, const Tok& t) { s.textbody(t, 0); }},
    {"ask", [](Scriptlint& s, const Tok& t) { s.question(t); }},
    {"insist", [](Scriptlint& s, const Tok& t) { s.question(t); }},
    {"changemap", [](Scriptlint& s, const Tok&) {
         const Tok& m = s.next();
         s.stray(m, "as a map's name");
         std::string w = m.word();
         const char* why = s.lint.engine.namefault(w.c_str(), 31);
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
         for (const Engineent& x : target->entities)
             found |= !literal && x.name == ew;
         if (!found)
             s.report(e, 1, "changemap to " + w + ": that map has no entity " + (literal ? "" : "\"") + ew +
                                (literal ? "" : "\"") + "; the player is not placed");
         if (std::find(s.context.begin(), s.context.end(), target) == s.context.end())
             s.context.push_back(target);
     }},
    {"changemusic", [](Scriptlint& s, const Tok&) {
         s.filename("changemusic to", "as a song's name", 29,
                    [](Engine& e, const std::string& w) { return e.song(w.c_str()); });
     }},
    {"jump", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.next();
         s.stray(n, "as a section's name");
         if (n.word() == s.head && !s.waited && !s.conditional)
             s.report(n, 0, "jump to its own section \"" + n.word() + "\" with no text, move or delay before it: the "
                            "script goes round for ever without waiting");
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
    {"ifless", [](Scriptlint& s, const Tok& t) { s.comparison(t); }},
    {"ifmore", [](Scriptlint& s, const Tok& t) { s.comparison(t); }},
    {"ifnotequal", [](Scriptlint& s, const Tok& t) { s.comparison(t); }},
    {"ifhas", [](Scriptlint& s, const Tok& t) { s.holding(t); }},
    {"ifhasnot", [](Scriptlint& s, const Tok& t) { s.holding(t); }},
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
         s.filename("loadpic", "as a picture's name", 31,
                    [](Engine& e, const std::string& w) { return e.picture(("GFX/" + w).c_str()); });
     }},
    {"clearpic", [](Scriptlint&, const Tok&) {}},
    {"startfx", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && (v < 0 || v > 5))
             s.report(n, 0, "weather " + n.word() + " draws nothing: the effects are 0 (none) to 5");
     }},
    {"loop", [](Scriptlint& s, const Tok&) {
         s.loopat = s.i;
         s.loopwaited = 0;
     }},
    {"loopback", [](Scriptlint& s, const Tok& t) {
         const Tok& n = s.at(s.i);
         long v = 0;
         int literal = s.number(&v);
         if (!s.loopat || s.loopwaited)
             return;
         long words = (long)(s.i - s.loopat);
         if (!literal)
             s.report(t, 0, "this loop never waits, and its count \"" + n.word() + "\" is no plain number: all its "
                            "rounds run within one tick");
         else if (v > TICKWORDS / words)
             s.report(t, 0, "this loop never waits: its " + std::to_string(v + 1) + " rounds of " +
                                std::to_string(words) + " words run within one tick, more than the " +
                                std::to_string(TICKWORDS) + " words the game runs in one");
     }},
    {"turnon", [](Scriptlint& s, const Tok&) { s.entity("turnon"); }},
    {"turnoff", [](Scriptlint& s, const Tok&) { s.entity("turnoff"); }},
    {"giveitem", [](Scriptlint& s, const Tok&) {
         s.item(s.next(), "giveitem");
     }},
    {"takeitem", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.next();
         s.item(n, "takeitem");
         if (!s.lint.engine.hasitem(n.word()))
             return;
         if (!s.lint.given.count(n.word()))
             s.report(n, 0, "takeitem \"" + n.word() + "\": no script gives this item, so there is never one to take");
     }},
    {"changespeed", [](Scriptlint& s, const Tok&) {
         s.entity("changespeed");
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && v < 1)
             s.report(n, 0, "a speed of " + n.word() + " is raised to 1, the least that finishes a step");
     }},
    {"changetile", [](Scriptlint& s, const Tok&) { s.changetile(); }},
    {"playsound", [](Scriptlint& s, const Tok&) {
         s.filename("playsound", "as an effect's name", 31,
                    [](Engine& e, const std::string& w) { return e.effect(("sfx/" + w).c_str()); });
     }},
    {"stopmusic", [](Scriptlint&, const Tok&) {}},
    {"fademusic", [](Scriptlint& s, const Tok&) {
         const Tok& n = s.at(s.i);
         long v = 0;
         if (s.number(&v) && v < 1)
             s.report(n, 0, "a fade of " + n.word() + " ticks is none: the music stops at once");
     }},
    {"face", [](Scriptlint& s, const Tok&) {
         s.entity("face");
         s.direction(s.next(), "this turn does nothing");
     }},
    {"place", [](Scriptlint& s, const Tok&) {
         s.entity("place");
         for (int k = 0; k < 2; k++) {
             const Tok& n = s.at(s.i);
             long v = 0;
             if (s.number(&v) && (v < 0 || v >= MAPW))
                 s.report(n, 1, "place on " + n.word() + ": the map's cells are 0 to " + std::to_string(MAPW - 1) +
                                    "; the entity is not placed");
         }
     }},
    {"]", [](Scriptlint& s, const Tok&) { s.depth = 0; }},
    {"}", [](Scriptlint&, const Tok&) {}},
    {"break", [](Scriptlint&, const Tok&) {}},
};

// Words that wait: after them the game's tick is given back.
int waits(const std::string& w)
{
    return w == "text" || w == "move" || w == "delay" || w == "ask" || w == "insist";
}

void Scriptlint::command(const Tok& t)
{
    std::string w = t.word();
    int condition = w.rfind("if", 0) == 0 && iscommand(w);
    if (condition && depth)
        report(t, 0, "\"" + w + "\" inside a block: blocks do not nest, and the first \"]\" ends both");
    conditional |= condition;
    for (const auto& c : checks)
        if (w == c.word) {
            c.check(*this, t);
            if (waits(w))
                waited = loopwaited = 1;
            return;
        }
    for (const auto& c : checks)
        if (!t.quoted && strcasecmp(w.c_str(), c.word) == 0)
            report(t, 1, "\"" + w + "\" is no command: commands are written in lower case (" + c.word + ")");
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
    if (w == "_HELD_") {
        item(next(), "_HELD_");
        return 0;
    }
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
    if (w == "_RANDOM_" || w == "_HELD_" || isspecial(w) || lint.created.count(w))
        return;
    std::string maps;
    for (const Lintmap* m : context) {
        if (literal && index >= 0 && index < (long)m->entities.size())
            return;
        if (!literal)
            for (const Engineent& e : m->entities)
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

// A column or row of changetile: 0 to 127, and on screen unless on the edge.
int Scriptlint::cell(const char* what)
{
    const Tok& t = at(i);
    long v = 0;
    if (!number(&v))
        return 0;
    if (v < 0 || v >= MAPW)
        report(t, 1, std::string("changetile ") + what + " " + t.word() + ": the map's cells are 0 to 127; nothing is changed");
    else if (v == 0 || v == MAPW - 1)
        report(t, 0, std::string("changetile ") + what + " " + t.word() + ": a cell on the map's edge, which is never on screen");
    return 1;
}

// changetile GRID X Y TILE.
void Scriptlint::changetile()
{
    const Tok& g = next();
    stray(g, "as a grid's name");
    int which = -1;
    for (int k = 0; k < NGRIDS; k++)
        if (g.word() == gridnames[k])
            which = k;
    if (which < 0)
        report(g, 1, "changetile \"" + g.word() + "\": the grids are ground, upper and collision; nothing is changed");
    cell("column");
    cell("row");
    const Tok& t = at(i);
    long v = 0;
    if (!number(&v))
        return;
    std::string tile = "changetile " + (which < 0 ? g.word() : std::string(gridnames[which])) + " to " + t.word();
    if (v < 0 || v > 255)
        report(t, 1, tile + ": a cell holds 0 to 255; nothing is changed");
    else if (which == GRIDCOLLISION && v > 1)
        report(t, 0, tile + ": 0 is free and 1 a wall; " + (v == 2 ? "2 marks a cell someone is stepping into, freed "
                                                                         "by the first arrival there" : "any other value blocks as 1 does"));
    else if (which == GRIDGROUND || which == GRIDUPPER)
        for (const Lintmap* m : context)
            if (v >= m->tilecount) {
                report(t, 0, tile + ": the tile sheet of " + m->name + " has tiles 0 to " +
                                 std::to_string(m->tilecount - 1) + "; this draws nothing there");
                return;
            }
}

void Scriptlint::variable(const Tok& t, const char* use)
{
    stray(t, "as a variable's name");
    if (!lint.created.count(t.word()))
        report(t, 1, "variable \"" + t.word() + "\" is " + use + " here, but no script creates it with \"int\"");
}

// A file a command names inside its folder: the game's rule for names,
// then the game's own loader, whose reason is reported when it refuses.
void Scriptlint::filename(const std::string& command, const char* what, int maxlen,
                          int (*refused)(Engine& e, const std::string& name))
{
    const Tok& f = next();
    stray(f, what);
    std::string w = f.word();
    std::string lead = command + " \"" + shown(w.c_str()).text + "\"";
    const char* why = lint.engine.namefault(w.c_str(), maxlen);
    if (why)
        report(f, 1, lead + ": the game refuses the name (" + why + ")");
    else if (refused(lint.engine, w))
        lint.said(file, f.line, f.col, 1, lead + ": ");
}

// An item's name, which the item table must hold.
void Scriptlint::item(const Tok& t, const std::string& command)
{
    stray(t, "as an item's name");
    if (!lint.engine.hasitem(t.word()))
        report(t, 1, command + " \"" + t.word() + "\": no such item in gamedata/items.dat");
}

// A word of a text that shows a value, "$name": some start of the name is
// a variable a script creates, or an item.
void Scriptlint::shows(const Tok& t)
{
    std::string w = t.word();
    if (w.size() < 2 || w[0] != '$' || w[1] == '$')
        return;
    for (size_t n = w.size() - 1; n >= 1; n--)
        if (lint.created.count(w.substr(1, n)) || lint.engine.hasitem(w.substr(1, n)))
            return;
    report(t, 1, "\"" + w + "\" shows as written: no start of \"" + w.substr(1) +
                     "\" is a variable a script creates or an item (write \"$$\" for a \"$\")");
}

// The number a variable or an item count is compared with: a number, a
// number word, or a variable some script creates; "[" there is no number.
void Scriptlint::operand(const std::string& command)
{
    const Tok& t = at(i);
    std::string w = t.word();
    if (w == "[") {
        report(t, 1, command + " needs a number before its \"[\": the \"[\" is taken for the number 0");
        i++;
        depth = 1;
        return;
    }
    if (!number(nullptr) && w != "_RANDOM_" && w != "_HELD_" && !isspecial(w) && !lint.created.count(w))
        report(t, 0, command + " \"" + w + "\": no number and no variable a script creates, so it is 0 or the "
                                            "number of an entity so named");
}

// "ifless", "ifmore", "ifnotequal": a variable and a number.
void Scriptlint::comparison(const Tok& t)
{
    variable(next(), "tested");
    operand(t.word());
}

// "ifhas", "ifhasnot": an item, then "[" or the number held at least.
void Scriptlint::holding(const Tok& t)
{
    item(next(), t.word());
    if (at(i).word() == "[") {
        i++;
        depth = 1;
    } else {
        operand(t.word());
    }
}

// Where a word that is not "}" still ends a text as the author meant it:
// the brace glued to a word, or behind a tab. Each is reported once where it
// is read, and the text is taken to end there.
int gluedend(const Tok& t)
{
    const std::string& w = t.text;
    return !t.quoted && w.size() > 1 && (w.back() == '}' || w.find("\t}") != std::string::npos);
}

// A text's body up to its "}", laid out in the box as the game writes it.
void Scriptlint::textbody(const Tok& text, int question)
{
    std::string kind = question ? "question" : "text";
    Boxtext box;
    int height = lint.engine.fontheight(), space = lint.engine.textwidth(" ");
    std::string body; // the words after its "{", as the game finds the translation by
    int opened = i < end && toks[i].word() == "{";
    for (int first = 1; i < end; first = 0) {
        const Tok& t = toks[i++];
        std::string w = t.word();
        size_t found = lint.texts.size();
        if (w == "}" && opened)
            lint.texts.push_back({body, "MAPS/" + name, text.line, "", 0});
        else if (!first)
            body += (body.empty() ? "" : " ") + w;
        int glued = !t.quoted && w.size() > 1 && ((first && w[0] == '{') || w.back() == '}');
        if (glued && t.text.find('\t') == std::string::npos)
            report(t, 1, "\"" + w + "\" is one word: a brace written against a word is part of it (write "
                         "text { Hello } with spaces)");
        if (w == "}" || gluedend(t)) {
            int more = question ? answerlist(text) : 0; // the answers' lines
            if (more < 0)
                return;
            if (found < lint.texts.size())
                lint.texts[found].answers = more;
            if (box.overflows(height, more))
                report(text, 0, "this " + kind + " needs " + std::to_string(box.lines + more) + " lines" +
                                    (question ? " with its answers" : "") +
                                    " and runs out of the bottom of its box, which holds " +
                                    std::to_string(Boxtext::room(height)));
            return;
        }
        if (w == "object") {
            if (!t.quoted)
                stray(t, "inside a text");
            continue;
        }
        if (w == "]" && depth && !t.quoted)
            report(t, 1, "a \"]\" inside a text in a block: when the block is skipped, the skip ends here and the "
                         "rest of the text runs as commands");
        shows(t);
        if (w == "{" || w.empty() || !height)
            continue;
        box.word(lint.engine.textwidth(w.c_str()), space);
    }
    report(text, 1, "this " + kind + " has no closing \"}\": it runs to the end of the file");
}

// The answers of a question, up to its "stop"; returns how many are shown,
// or -1 when there is no "stop" (reported).
int Scriptlint::answerlist(const Tok& ask)
{
    int n = 0;
    while (i < end) {
        const Tok& t = toks[i];
        std::string w = t.word();
        if (w == "stop") {
            i++;
            if (n < 2)
                report(ask, 0, "this question has " + std::to_string(n) + (n == 1 ? " answer" : " answers") +
                                   ": it offers two to four" + (n ? "" : ", and without one it answers 0 at once"));
            if (n > MAXANSWERS)
                report(ask, 1, "this question has " + std::to_string(n) + " answers: only the first " +
                                   std::to_string(MAXANSWERS) + " are shown and can be chosen");
            return std::min(n, (int)MAXANSWERS);
        }
        if (!t.quoted && iscommand(w)) {
            report(ask, 1, "this question has no \"stop\": \"" + w + "\" would be taken for an answer");
            return -1;
        }
        i++;
        stray(t, "as an answer");
        shows(t);
        if (n < MAXANSWERS)
            lint.texts.push_back({w, "MAPS/" + name, t.line, "an answer", -1});
        n++;
    }
    report(ask, 1, "this question has no \"stop\": it runs to the end of the file");
    return -1;
}

void Scriptlint::direction(const Tok& d, const char* otherwise)
{
    static const char* const directions[] = {"left", "right", "up", "down"};
    int known = 0;
    for (const char* s : directions)
        known |= d.word() == s;
    if (!known)
        report(d, 0, "\"" + d.word() + "\" is no direction (left, right, up, down): " + otherwise);
}

void Scriptlint::moveblock(const Tok& move)
{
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
        direction(next(), "this step does nothing");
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
            const Engineent& e = m->entities[k];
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
    const char* why = engine.namefault(name.c_str(), 31);
    if (why || !readfile(file, data)) {
        for (const Lintmap* m : users)
            report(path("MAPS/" + m->name), 0, 0, 1,
                   "its script file \"" + std::string(shown(name.c_str()).text) + "\" " + (why ? std::string("is refused: ") + why : "cannot be read") +
                       ": every script of this map ends at once");
        return;
    }
    Scriptlint s(*this, file, name, users);
    s.run(data);
}

// The scripts of every map, each file once, with the maps that use it.
// Before any is checked all are read for what lives across maps (any script
// may create a variable another tests) and for the maps changemap leads to,
// which are loaded as the game loads them, so that their scripts are read too.
void Lint::scripts()
{
    std::map<std::string, std::vector<const Lintmap*>> users;
    for (size_t m = 0; m < maps.size(); m++) {
        std::vector<const Lintmap*>& u = users[maps[m].script];
        u.push_back(&maps[m]);
        std::string data;
        int endsep;
        if (u.size() > 1 || engine.namefault(maps[m].script.c_str(), 31) ||
            !readfile(path("MAPS/" + maps[m].script), data))
            continue;
        std::vector<Tok> toks = split(data, &endsep);
        for (size_t k = 0; k + 1 < toks.size(); k++)
            if (toks[k].word() == "int" || toks[k].word() == "ask" || toks[k].word() == "insist")
                created.insert(toks[k + 1].word());
            else if (toks[k].word() == "giveitem")
                given.insert(toks[k + 1].word());
            else if (toks[k].word() == "changemap") {
                findmap(toks[k + 1].word());
                if (k + 2 < toks.size())
                    arrivals[toks[k + 1].word()].insert(toks[k + 2].word());
            }
    }
    for (const auto& s : users)
        script(s.first, s.second);
}

// Where the player can walk on a map, from where it places them: its own
// cell on the map (entity 0) and every arrival marker a changemap names.
// A cell reached with no ground tile shows the background: the player has
// walked off the painted map. Entities are left out (they move and turn
// off); the game's own bounds hold: the grid's outer cells always block.
void Lint::reach(const Lintmap& m)
{
    if (m.ground.size() != MAPCELLS || m.collision.size() != MAPCELLS || !m.bare || m.entities.empty())
        return;
    std::vector<std::pair<int, std::string>> starts = {{0, "the player's own place on the map"}};
    auto found = arrivals.find(m.name);
    for (const std::string& w : found == arrivals.end() ? std::set<std::string>() : found->second) {
        int at = -1;
        char* end;
        long index = strtol(w.c_str(), &end, 10);
        if (!w.empty() && !*end)
            at = index >= 0 && index < (long)m.entities.size() ? (int)index : -1;
        for (size_t k = 0; k < m.entities.size() && *end; k++)
            if (m.entities[k].name == w)
                at = (int)k;
        if (at > 0)
            starts.push_back({at, "the arrival marker \"" + m.entities[at].name + "\""});
    }
    std::vector<unsigned char> seen(MAPCELLS, 0);
    for (const auto& start : starts) {
        const Engineent& e = m.entities[start.first];
        if (e.x <= 0 || e.x >= MAPW - 1 || e.y <= 0 || e.y >= MAPH - 1 || seen[e.y * MAPW + e.x])
            continue;
        std::vector<int> todo = {e.y * MAPW + e.x};
        seen[todo[0]] = 1;
        for (size_t i = 0; i < todo.size(); i++) {
            int cell = todo[i], x = cell % MAPW, y = cell / MAPW;
            if (!m.ground[cell]) {
                report(path("MAPS/" + m.name), 0, 0, 0,
                       "the player can walk from cell (" + std::to_string(e.x) + ", " + std::to_string(e.y) + "), " +
                           start.second + ", to cell (" + std::to_string(x) + ", " + std::to_string(y) +
                           "), which has no ground tile: the background shows there (block the cells around the "
                           "painted map in its collision layer)");
                return;
            }
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& d : steps) {
                int nx = x + d[0], ny = y + d[1], next = ny * MAPW + nx;
                if (nx > 0 && nx < MAPW - 1 && ny > 0 && ny < MAPH - 1 && !seen[next] && !m.collision[next]) {
                    seen[next] = 1;
                    todo.push_back(next);
                }
            }
        }
    }
}

int Lint::game(const std::string& gamedir)
{
    dir = gamedir;
    if (engine.start(dir))
        said("", 0, 0, 1, "the game cannot start: ");
    if (engine.tables())
        said("", 0, 0, 1, "");
    engine.sound();
    std::string sound = engine.said;
    if (!engine.sounding)
        report(path("soundsys.ini"), 0, 0, 0, "no sound driver here: songs and effects are not tried");
    settings(sound);
    readmaps();
    startup();
    effects();
    scripts();
    tabletexts();
    languages();
    for (const Lintmap& m : maps)
        reach(m);
    std::stable_sort(reports.begin(), reports.end(), [](const Lintreport& a, const Lintreport& b) {
        return a.file != b.file ? a.file < b.file : a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    return errors();
}
