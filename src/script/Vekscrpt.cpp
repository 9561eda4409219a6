// Scripting: reading the map's script file word by word, the value of a
// word, and the stepping machine that runs one step per call: its states
// and its command words are each one table of name -> handler.
#include "script/Vekscrpt.h"
#include "gfx/Gfx.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "shell/Controls.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Random.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

const char* const Scripting::statenames[NSTATES] = {
#define VEK_STATE_NAME(s) #s,
    VEK_SCRIPT_STATES(VEK_STATE_NAME)
#undef VEK_STATE_NAME
};

Scripting::Scripting()
    : at(0), isopen(0), state(seekobject), ifstate(0), wordlen(0), loopmark(0), looptimes(0), loopcount(0), tick(0),
      spent(0), warned(0)
{
    word[0] = 0;
    filename[0] = 0;
    asked[0] = 0;
    answers = escapes = 0;
    bodystart = 0;
    saidat = saidend = 0;
    closefile();
}

int Scripting::getfile(const char* name)
{
    closefile();
    snprintf(filename, sizeof filename, "MAPS/%s", name);
    // A script that cannot be read ends at once, as if its file held only
    // "=EOF=": grabword gives that word while no file is open.
    if (goodname("script file", name, 31))
        openfile(filename);
    runon = 1;
    loopmark = 0;
    tick = spent = warned = 0;
    return 0;
}

void Scripting::openfile(const char* path)
{
    closefile();
    int r = readbounded(path, file, SCRIPTMAX);
    if (r == READ_OK)
        isopen = 1;
    else if (r == READ_TOOLONG)
        fprintf(stderr, "vek: %s: the script file is longer than %d bytes; not run\n", shown(path).text,
                (int)SCRIPTMAX);
    else
        fprintf(stderr, "vek: %s: cannot %s the script file\n", shown(path).text,
                r == READ_CANNOTOPEN ? "open" : "read");
    if (!isopen)
        file.clear();
}

void Scripting::closefile()
{
    file.clear();
    at = 0;
    isopen = 0;
    cache.assign(CACHED, Cachedword{"", UINT32_MAX, 0, NOTLOOKEDUP, 0, 0});
    current = nullptr;
}

static int separator(int c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

int Scripting::grabword()
{
    if (!said.empty()) {
        saidat = said.find_first_not_of(" \n", saidat);
        if (saidat != std::string::npos) {
            size_t n = std::min(said.find_first_of(" \n", saidat), said.size()) - saidat;
            snprintf(word, sizeof word, "%.*s", (int)n, said.c_str() + saidat);
            saidat += n;
            current = nullptr;
            return 0;
        }
        said.clear();
        at = saidend;
    }
    Cachedword& kept = cache[at % CACHED];
    current = &kept;
    if (kept.from == at) {
        memcpy(word, kept.word, sizeof word);
        at = kept.to;
        return 0;
    }
    kept.from = (uint32_t)at;
    readword();
    kept.to = (uint32_t)at;
    kept.command = NOTLOOKEDUP;
    kept.numbered = 0;
    memcpy(kept.word, word, sizeof word);
    return 0;
}

void Scripting::readword()
{
    int n = 0;
    word[0] = 0;
    const unsigned char* p = file.data();
    size_t end = file.size();
    // Past the end of the file (or with none open) every read is EOF.
    auto next = [&]() -> int { return at < end ? p[at++] : EOF; };
    int c;
    do
        c = next();
    while (separator(c));
    // The end of the file reads as "=EOF=", however often it is asked for,
    // so a file without that last word still ends its script.
    if (c == EOF) {
        strcpy(word, "=EOF=");
        return;
    }
    // A word longer than the buffer is cut; the rest of it is read and lost.
    auto put = [&](int ch) {
        if (n < (int)sizeof word - 1)
            word[n++] = (char)ch;
    };
    if (c == '|') {
        while ((c = next()) != EOF && c != '|')
            put(c);
    } else {
        put(c);
        while ((c = next()) != EOF && !separator(c))
            put(c);
    }
    word[n] = 0;
}

void Scripting::translate()
{
    if (lang.texts.empty() || !said.empty())
        return;
    char read[sizeof word];
    memcpy(read, word, sizeof word);
    size_t from = at, before = at;
    std::string text;
    for (readword(); strcmp(word, "}") != 0 && strcmp(word, "=EOF=") != 0; readword()) {
        text += text.empty() ? "" : " ";
        text += word;
        before = at;
    }
    int closed = strcmp(word, "}") == 0;
    memcpy(word, read, sizeof word);
    at = from;
    const char* translation = tr(text.c_str());
    if (!closed || translation == text.c_str())
        return;
    said = translation;
    saidat = 0;
    saidend = before;
}

size_t Scripting::tell()
{
    return at;
}

// A place past the end of the file reads as its end.
void Scripting::seek(size_t pos)
{
    at = pos;
}

Mapent* Scripting::entity(int index, const char* command)
{
    if (index >= 0 && index < (int)map.entities.size())
        return &map.entities[index];
    fprintf(stderr, "vek: %s: \"%s\" names entity %d, but the map has entities 0 to %d; nothing done\n",
            shown(filename).text, command, index, (int)map.entities.size() - 1);
    return nullptr;
}

int Scripting::findvar(const char* name)
{
    return gamevars.vars.find(name);
}

// Whether two words are the same (compared here: they are short, and most
// differ in their first letter).
static inline int is(const char* a, const char* b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

// The last entry of the item table named so, or 0, the empty-slot entry.
static int itemnamed(const char* name)
{
    int found = 0;
    for (int i = 1; i < (int)gamevars.items.size(); i++)
        if (strcmp(gamevars.items[i].name, name) == 0)
            found = i;
    return found;
}

// The item a script names (its word); a name the table lacks is item 0,
// which giving and taking leave alone and of which none is ever held, said
// once on standard error with what the command makes of it.
static int finditem(Scripting& s, const char* instead)
{
    int found = itemnamed(s.word);
    if (!found)
        fprintf(stderr, "vek: %s: no item \"%s\" in the item table; %s\n", shown(s.filename).text,
                shown(s.word).text, instead);
    return found;
}

// How many of an item the party holds, over every inventory slot (a slot
// counts one more than its count: 0 is a single one).
static int held(int item)
{
    int n = 0;
    for (int i = 0; i < INVSLOTS; i++)
        if (item > 0 && gamevars.inventory[i] == item)
            n += gamevars.invcount[i] + 1;
    return n;
}

void Scripting::expand()
{
    if (word[0] != '$')
        return;
    current = nullptr; // word no longer holds the word as read
    if (word[1] == '$') {
        memmove(word, word + 1, strlen(word));
        return;
    }
    for (int n = (int)strlen(word) - 1; n >= 1; n--) {
        char name[sizeof word];
        memcpy(name, word + 1, n);
        name[n] = 0;
        int var = findvar(name), value;
        if (var >= 0)
            value = gamevars.vars[var].value;
        else if (int item = itemnamed(name))
            value = held(item);
        else
            continue;
        char shown[sizeof word + 12];
        snprintf(shown, sizeof shown, "%d%s", value, word + 1 + n);
        shown[sizeof word - 1] = 0; // a word holds 39 characters
        strcpy(word, shown);
        return;
    }
}

// A decimal literal as atoi reads it: sign, digits, then anything. A word
// of up to 18 digits and nothing else, the common case, is worked out here
// as strtol would (no 18-digit number overflows its long).
static int literal(const char* w)
{
    long v = 0;
    int n = 0;
    for (; n < 19 && w[n] >= '0' && w[n] <= '9'; n++)
        v = v * 10 + (w[n] - '0');
    if (n > 0 && n < 19 && w[n] == 0)
        return (int)v;
    return (int)strtol(w, nullptr, 10);
}

int Scripting::wordliteral()
{
    if (!current)
        return literal(word);
    if (!current->numbered) {
        current->number = literal(word);
        current->numbered = 1;
    }
    return current->number;
}

int Scripting::getnumber()
{
    // A word read before as a literal other than 0 is that number (no
    // special word or name is one).
    if (current && current->numbered && current->number)
        return current->number;
    if (is(word, "_PLAYERX_"))
        return map.entities[0].xpos;
    if (is(word, "_PLAYERY_"))
        return map.entities[0].ypos;
    if (is(word, "_SELF_"))
        return scriptme;
    if (is(word, "_SELFX_") || is(word, "_SELFY_")) {
        int x = word[5] == 'X';
        Mapent* self = entity(scriptme, word);
        return !self ? 0 : x ? self->xpos : self->ypos;
    }
    if (is(word, "_HELD_")) {
        grabword();
        return held(finditem(*this, "counted as none held"));
    }
    if (is(word, "_RANDOM_")) {
        grabword();
        int n = literal(word);
        grabword();
        int b = literal(word);
        // Every _RANDOM_ takes one draw, so the sequence stays where it would
        // be whatever the range; n = 0 has no remainder and gives the base.
        int r = gamerand();
        r = n ? r % n : 0;
        return (int)((unsigned)r + (unsigned)b);
    }
    int v = wordliteral();
    if (v)
        return v;
    int var = findvar(word);
    if (var >= 0)
        return gamevars.vars[var].value;
    int found = 0;
    for (int i = 0; i < (int)map.entities.size(); i++)
        if (is(map.entities[i].name, word))
            found = i;
    // Looking through the map's entities is work that grows with their
    // number (a map may hold half a million): it counts against the steps
    // a tick may run, one step for every 16 entities.
    tick += map.entities.size() / 16;
    return found;
}

static void textbox(int mode)
{
    gfx.textbox(mode, TEXTBOXX, TEXTBOXY, TEXTBOXW, TEXTBOXH);
}

// One step in a state: returns 1 when the step ends the script (at "}" or
// "break" read as a command), else 0.
typedef int (*Stephandler)(Scripting& s, char* name);

// The comparisons of a variable with a number: the variable and the number
// are read in the step; a variable that does not exist makes the block
// skip, whatever the number (which is read and worked out all the same).
static int compare(Scripting& s, int (*holds)(int32_t value, int32_t number))
{
    s.grabword();
    int var = s.findvar(s.word);
    s.grabword();
    int32_t n = s.getnumber();
    s.ifstate = var >= 0 && holds(gamevars.vars[var].value, n) ? 1 : 2;
    return 0;
}

// Whether the party holds an item, at least a number of them: the item and
// then "[" (at least one) or the number are read in the step.
static int holding(Scripting& s, int want)
{
    s.grabword();
    int n = held(finditem(s, "counted as none held"));
    s.grabword();
    int least = is(s.word, "[") ? 1 : s.getnumber();
    s.ifstate = (n >= least) == want ? 1 : 2;
    return 0;
}

// The file the next word names inside its folder, into path (48 bytes):
// 1, or 0 with a message when the rule for names refuses it.
static int filepath(Scripting& s, const char* what, const char* folder, char* path)
{
    s.grabword();
    if (!goodname(what, s.word, 31))
        return 0;
    snprintf(path, 48, "%s/%s", folder, s.word);
    return 1;
}

// The facing a direction word names (as a step that way leaves it), or -1.
static int direction(const char* word)
{
    static const struct {
        const char* word;
        int facing;
    } directions[] = {{"left", 3}, {"right", 9}, {"up", 6}, {"down", 0}};
    for (const auto& d : directions)
        if (is(word, d.word))
            return d.facing;
    return -1;
}

// "ask" and "insist": the variable is read in the step; the box opens as a
// text's does, then the question's words and the answers are the words of
// the following steps, one a tick.
static int ask(Scripting& s, int escapes)
{
    s.grabword();
    strcpy(s.asked, s.word);
    s.escapes = escapes;
    s.answers = 0;
    s.runon = 0;
    s.state = Scripting::askbody;
    s.bodystart = 1;
    s.word[0] = 0;
    s.hold = 1;
    return 0;
}

// The rows the answers of the open question reach below the box, if any.
static void clearanswers(Scripting& s)
{
    int below = gfx.texty + 10 * s.answers + 10;
    if (s.answers && below > TEXTBOXY + TEXTBOXH)
        gfx.clearover(TEXTBOXX, TEXTBOXY + TEXTBOXH + 1, TEXTBOXX + TEXTBOXW, below);
    gui.cleargui();
}

// The question is answered: the number goes into its variable (made if
// there is none), and the box closes as a text's box does.
static void answered(Scripting& s, int n)
{
    strcpy(gamevars.newvar.name, s.asked);
    gamevars.newvar.value = n;
    int var = s.findvar(s.asked);
    if (var < 0)
        gamevars.vars.push_back(gamevars.newvar);
    else
        gamevars.vars.value(var) = n;
    clearanswers(s);
    s.state = Scripting::textend;
    s.hold = 1;
}

// A word of a text's or a question's body: "{" draws nothing, "}" ends the
// body and the script goes on in the state after.
static int bodyword(Scripting& s, int after)
{
    if (s.hold) {
        textbox(1); // opens by one step; sets hold to 0 when fully open
        return 0;
    }
    // At the player's text speed the box writes one word a tick (as it
    // always did), a few, or the whole body in the tick it opens.
    static const int wordspertick[] = {1, 4, 0};
    int speed = wordspertick[textspeed >= 0 && textspeed < 3 ? textspeed : 0];
    if (is(s.word, "}")) {
        s.state = after;
        s.hold = after == Scripting::textend ? 3 : 0;
        s.word[0] = 0;
        s.runon = s.bodywords = 0;
    } else if (is(s.word, "{")) {
        if (s.bodystart)
            s.translate();
        s.word[0] = 0;
    } else {
        s.runon = speed == 0 || ++s.bodywords < speed;
        if (!s.runon)
            s.bodywords = 0;
    }
    s.bodystart = 0;
    s.expand();
    s.wordlen = strlen(s.word);
    textbox(0);
    return 0;
}

// The command words. Each runs in the step that reads it; arguments named
// "in the step" are read here with grabword, the others are the word of the
// next step, read in the argument state the command switches to.
static const struct Command {
    const char* word;
    Stephandler run;
} commands[] = {
    {"text", [](Scripting& s, char*) {
         s.runon = 0;
         s.state = Scripting::textbody;
         s.bodystart = 1;
         s.word[0] = 0;
         s.hold = 1;
         return 0;
     }},
    {"ask", [](Scripting& s, char*) { return ask(s, 1); }},
    {"insist", [](Scripting& s, char*) { return ask(s, 0); }},
    {"changemap", [](Scripting& s, char*) {
         s.grabword();
         char mapname[40];
         strcpy(mapname, s.word);
         s.grabword();
         // The entity is one of the new map's, normally its arrival marker.
         int loaded = map.load(mapname) == 0;
         int target = s.getnumber();
         Mapent* e = loaded ? s.entity(target, "changemap") : nullptr;
         if (e) {
             map.entities[0].xpos = e->xpos;
             map.entities[0].ypos = e->ypos;
         }
         return 0;
     }},
    {"changemusic", [](Scripting& s, char*) {
         s.state = Scripting::musicarg;
         return 0;
     }},
    {"jump", [](Scripting& s, char* name) {
         s.grabword();
         strcpy(name, s.word);
         s.seek(0);
         s.state = Scripting::seekobject;
         s.ifstate = 0;
         return 0;
     }},
    {"int", [](Scripting& s, char*) {
         s.state = Scripting::intarg;
         return 0;
     }},
    {"move", [](Scripting& s, char*) {
         s.state = Scripting::movearg;
         return 0;
     }},
    {"track", [](Scripting& s, char*) {
         s.grabword();
         int e = s.getnumber();
         if (s.entity(e, "track"))
             map.track = e;
         return 0;
     }},
    {"if", [](Scripting& s, char*) {
         s.state = Scripting::ifarg;
         return 0;
     }},
    {"ifnot", [](Scripting& s, char*) {
         s.state = Scripting::ifnotarg;
         return 0;
     }},
    {"ifless", [](Scripting& s, char*) { return compare(s, [](int32_t v, int32_t n) { return int(v < n); }); }},
    {"ifmore", [](Scripting& s, char*) { return compare(s, [](int32_t v, int32_t n) { return int(v > n); }); }},
    {"ifnotequal", [](Scripting& s, char*) { return compare(s, [](int32_t v, int32_t n) { return int(v != n); }); }},
    {"ifhas", [](Scripting& s, char*) { return holding(s, 1); }},
    {"ifhasnot", [](Scripting& s, char*) { return holding(s, 0); }},
    {"set", [](Scripting& s, char*) {
         s.state = Scripting::setarg;
         return 0;
     }},
    {"inc", [](Scripting& s, char*) {
         s.state = Scripting::incarg;
         return 0;
     }},
    {"erase", [](Scripting& s, char*) {
         s.state = Scripting::erasearg;
         return 0;
     }},
    {"delay", [](Scripting& s, char*) {
         s.grabword();
         int n = s.getnumber();
         // A negative count would only run out after the whole 32-bit range:
         // it does not wait at all.
         if (n < 0) {
             fprintf(stderr, "vek: %s: \"delay %d\": a delay cannot be negative; no wait\n", shown(s.filename).text, n);
             return 0;
         }
         s.runon = 0;
         s.hold = n ? n : 1;
         s.state = n ? Scripting::delaywait : Scripting::enterwait;
         return 0;
     }},
    {"loadpic", [](Scripting& s, char*) {
         char path[48];
         if (!filepath(s, "picture", "GFX", path))
             return 0;
         // The picture layer stays one 320x240 surface: the picture's top
         // left is copied into it, and one that cannot be loaded leaves it
         // as it was. The file is read as its content says, whatever its name.
         BITMAP* p = loadpicture(path);
         if (p) {
             clear_to_color(gfx.pic, makecol(255, 0, 255));
             blit(p, gfx.pic, 0, 0, 0, 0, 320, 240);
             gfx.erased(gfx.pic, 0, 0, 319, 239);
             gfx.drawn(gfx.pic, 0, (p->h < 240 ? p->h : 240) - 1);
             destroy_bitmap(p);
         }
         return 0;
     }},
    {"clearpic", [](Scripting&, char*) {
         clear_to_color(gfx.pic, makecol(255, 0, 255));
         gfx.erased(gfx.pic, 0, 0, 319, 239);
         return 0;
     }},
    {"startfx", [](Scripting& s, char*) {
         s.grabword();
         particlefx = s.getnumber();
         return 0;
     }},
    {"loop", [](Scripting& s, char*) {
         s.loopmark = s.tell();
         return 0;
     }},
    {"loopback", [](Scripting& s, char*) {
         s.grabword();
         s.looptimes = s.getnumber();
         int k = s.loopcount++;
         if (k < s.looptimes)
             s.seek(s.loopmark);
         else
             s.loopcount = 0;
         return 0;
     }},
    {"turnon", [](Scripting& s, char*) {
         s.grabword();
         if (Mapent* e = s.entity(s.getnumber(), "turnon"))
             e->active = 1;
         return 0;
     }},
    {"turnoff", [](Scripting& s, char*) {
         s.grabword();
         if (Mapent* e = s.entity(s.getnumber(), "turnoff"))
             e->active = 0;
         return 0;
     }},
    {"giveitem", [](Scripting& s, char*) {
         s.grabword();
         gamevars.grabitem(finditem(s, "nothing given or taken"));
         return 0;
     }},
    {"takeitem", [](Scripting& s, char*) {
         s.grabword();
         gamevars.dropitem(finditem(s, "nothing given or taken"));
         return 0;
     }},
    {"changespeed", [](Scripting& s, char*) {
         s.state = Scripting::speedarg;
         return 0;
     }},
    {"changetile", [](Scripting& s, char*) {
         // changetile GRID X Y TILE: a bridge appears, a door opens, a wall
         // falls. All four words are read before any is judged, so a wrong
         // one costs the command and nothing after it.
         s.grabword();
         char grid[40];
         strcpy(grid, s.word);
         int which = -1;
         for (int g = 0; g < NGRIDS; g++)
             if (is(grid, gridnames[g]))
                 which = g;
         int at[3];
         for (int& v : at) {
             s.grabword();
             v = s.getnumber();
         }
         int x = at[0], y = at[1], tile = at[2];
         if (which < 0)
             fprintf(stderr, "vek: %s: \"changetile %s\": the grids are ground, upper and collision; nothing done\n",
                     shown(s.filename).text, shown(grid).text);
         else if (x < 0 || x >= MAPW || y < 0 || y >= MAPH)
             fprintf(stderr, "vek: %s: \"changetile %s %d %d\": the map's cells are 0 to 127 each way; nothing done\n",
                     shown(s.filename).text, grid, x, y);
         else if (tile < 0 || tile > 255)
             fprintf(stderr, "vek: %s: \"changetile %s %d %d %d\": a cell holds 0 to 255; nothing done\n",
                     shown(s.filename).text, grid, x, y, tile);
         else
             map.changetile(which, x, y, tile);
         return 0;
     }},
    {"playsound", [](Scripting& s, char*) {
         char path[48];
         if (filepath(s, "sound effect", "sfx", path))
             soundsys.playSound(path, 0);
         return 0;
     }},
    {"stopmusic", [](Scripting&, char*) {
         soundsys.endSong();
         return 0;
     }},
    {"fademusic", [](Scripting& s, char*) {
         s.grabword();
         soundsys.fadeSong(s.getnumber());
         return 0;
     }},
    {"face", [](Scripting& s, char*) {
         s.grabword();
         int e = s.getnumber();
         s.grabword();
         int facing = direction(s.word);
         Mapent* m = facing < 0 ? nullptr : s.entity(e, "face");
         // A step goes the way its entity faces: one under way is not turned.
         if (m && m->step)
             fprintf(stderr, "vek: %s: \"face\": entity %d is in the middle of a step; not turned\n",
                     shown(s.filename).text, e);
         else if (m)
             m->facing = facing;
         return 0;
     }},
    {"place", [](Scripting& s, char*) {
         s.grabword();
         int e = s.getnumber();
         s.grabword();
         int x = s.getnumber();
         s.grabword();
         int y = s.getnumber();
         Mapent* m = s.entity(e, "place");
         if (m && (x < 0 || x >= MAPW || y < 0 || y >= MAPH))
             fprintf(stderr, "vek: %s: \"place\" entity %d on (%d, %d): the map's cells are 0 to %d; not placed\n",
                     shown(s.filename).text, e, x, y, MAPW - 1);
         else if (m)
             m->place(x, y);
         return 0;
     }},
    {"]", [](Scripting& s, char*) {
         s.ifstate = 0;
         return 0;
     }},
    {"}", [](Scripting&, char*) { return 1; }},
    {"break", [](Scripting&, char*) { return 1; }},
};

const char* Scripting::commandword(int i)
{
    return i >= 0 && i < (int)(sizeof commands / sizeof *commands) ? commands[i].word : nullptr;
}

// The command a word is, or NULL: the first of the table so named. Each
// step looks only at the commands that begin with the word's letter.
static const Command* findcommand(const char* word)
{
    static const std::vector<const Command*>* byletter = [] {
        static std::vector<const Command*> b[256];
        for (const Command& c : commands)
            b[(unsigned char)c.word[0]].push_back(&c);
        return b;
    }();
    for (const Command* c : byletter[(unsigned char)word[0]])
        if (is(word, c->word))
            return c;
    return nullptr;
}

// The command the word just read is, looked up once for each place of the
// file it is read at.
static const Command* commandof(Scripting& s)
{
    Scripting::Cachedword* k = s.current;
    if (!k)
        return findcommand(s.word);
    if (k->command == Scripting::NOTLOOKEDUP) {
        const Command* c = findcommand(s.word);
        k->command = c ? (int)(c - commands) : Scripting::NOCOMMAND;
    }
    return k->command >= 0 ? &commands[k->command] : nullptr;
}

// The handling of a step in each state, in the order of the state enum.
static constexpr struct Statestep {
    int state;
    Stephandler step;
} steps[] = {
    {Scripting::seekobject, [](Scripting& s, char*) {
         if (is(s.word, "object"))
             s.state = Scripting::matchname;
         return 0;
     }},
    {Scripting::matchname, [](Scripting& s, char* name) {
         s.state = is(s.word, name) ? Scripting::command : Scripting::seekobject;
         return 0;
     }},
    {Scripting::command, [](Scripting& s, char* name) {
         if (s.ifstate == 2) {
             if (is(s.word, "]"))
                 s.ifstate = 0;
             return 0;
         }
         if (const Command* c = commandof(s))
             return c->run(s, name);
         return 0; // braces, brackets and free words pass
     }},
    {Scripting::textbody, [](Scripting& s, char*) { return bodyword(s, Scripting::textend); }},
    {Scripting::textend, [](Scripting& s, char*) {
         if (s.hold == 3) {
             if (controls.held(CTL_TALK))
                 s.hold = 1;
         } else if (s.hold == 1) {
             textbox(-1); // closes by one step; sets hold to 2 when gone
         } else if (s.hold == 2) {
             s.state = Scripting::command;
             s.hold = 0;
             s.runon = 1;
         }
         return 0;
     }},
    {Scripting::musicarg, [](Scripting& s, char*) {
         s.state = Scripting::command;
         if (goodname("song", s.word, 29)) {
             soundsys.stopSong();
             soundsys.startSong(s.word, 0);
         }
         return 0;
     }},
    {Scripting::intarg, [](Scripting& s, char*) {
         strcpy(gamevars.newvar.name, s.word);
         s.grabword();
         gamevars.newvar.value = s.getnumber();
         if (s.findvar(gamevars.newvar.name) < 0)
             gamevars.vars.push_back(gamevars.newvar);
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::movearg, [](Scripting& s, char*) {
         if (is(s.word, "stop")) {
             s.hold = 1;
             s.state = Scripting::movewait;
             s.runon = 0;
             return 0;
         }
         int e = s.getnumber();
         s.grabword();
         static const struct {
             const char* word;
             void (Mapent::*move)(int check);
         } directions[] = {
             {"left", &Mapent::moveleft}, {"right", &Mapent::moveright},
             {"up", &Mapent::moveup},     {"down", &Mapent::movedown},
         };
         for (const auto& d : directions)
             if (is(s.word, d.word)) {
                 if (Mapent* m = s.entity(e, "move"))
                     (m->*d.move)(0);
                 break;
             }
         return 0;
     }},
    {Scripting::movewait, [](Scripting& s, char*) {
         for (const Mapent& e : map.entities)
             if (e.step)
                 return 0;
         s.state = Scripting::command;
         s.hold = 0;
         s.runon = 1;
         return 0;
     }},
    {Scripting::ifarg, [](Scripting& s, char*) {
         int var = s.findvar(s.word);
         s.grabword();
         if (is(s.word, "["))
             s.ifstate = var >= 0 ? 1 : 2;
         else
             s.ifstate = var >= 0 && gamevars.vars[var].value == s.getnumber() ? 1 : 2;
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::ifnotarg, [](Scripting& s, char*) {
         s.ifstate = s.findvar(s.word) >= 0 ? 2 : 1;
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::setarg, [](Scripting& s, char*) {
         int var = s.findvar(s.word);
         s.grabword();
         if (var >= 0)
             gamevars.vars.value(var) = s.getnumber();
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::incarg, [](Scripting& s, char*) {
         int var = s.findvar(s.word);
         s.grabword();
         if (var >= 0) {
             int32_t& v = gamevars.vars.value(var);
             v = (int32_t)((uint32_t)v + (uint32_t)s.getnumber()); // wraps, as the 32-bit value does
         }
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::erasearg, [](Scripting& s, char*) {
         int var = s.findvar(s.word);
         // The variables after it move up a place: that work counts
         // against the steps a tick may run, one step a variable.
         if (var >= 0)
             s.tick += gamevars.vars.erase(var);
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::speedarg, [](Scripting& s, char*) {
         int e = s.getnumber();
         s.grabword();
         int speed = s.getnumber();
         // An entity at speed 0 or below would never finish a step, and a
         // move block waiting for it would wait for ever: 1 is the least.
         if (speed < 1) {
             fprintf(stderr, "vek: %s: \"changespeed\" to %d: an entity needs a speed of at least 1; 1 taken\n",
                     shown(s.filename).text, speed);
             speed = 1;
         }
         if (Mapent* m = s.entity(e, "changespeed"))
             m->speed = speed;
         s.state = Scripting::command;
         return 0;
     }},
    {Scripting::delaywait, [](Scripting& s, char*) {
         if (--s.hold == 0) {
             s.state = Scripting::command;
             s.runon = 1;
         }
         return 0;
     }},
    {Scripting::enterwait, [](Scripting& s, char*) {
         if (controls.held(CTL_TALK)) {
             s.hold = 0;
             s.state = Scripting::command;
             s.runon = 1;
         }
         return 0;
     }},
    {Scripting::askbody, [](Scripting& s, char*) { return bodyword(s, Scripting::askanswers); }},
    {Scripting::askanswers, [](Scripting& s, char*) {
         if (is(s.word, "stop")) {
             // With nothing to choose from, the answer is 0 at once. Otherwise
             // the pointer waits on the first answer, and a key still held
             // from before the question chooses nothing.
             if (s.answers == 0) {
                 answered(s, 0);
                 return 0;
             }
             s.state = Scripting::askwait;
             s.hold = 1;
             if (controls.anyheld() || (mouse_b & 3))
                 waitkeyoff = 1;
             return 0;
         }
         if (s.answers >= MAXANSWERS)
             return 0;
         const char* answer = tr(s.word);
         if (answer != s.word) {
             snprintf(s.word, sizeof s.word, "%s", answer);
             s.current = nullptr;
         }
         s.expand();
         int y = gfx.answer(s.answers, s.word);
         gui.makearea(TEXTBOXX + 12, y - 1, TEXTBOXX + TEXTBOXW - 4, y + 10, ++s.answers);
         return 0;
     }},
    {Scripting::askwait, [](Scripting& s, char*) {
         int chosen = waitkeyoff ? 0 : gui.waitclick();
         if (chosen == -1 && s.escapes)
             answered(s, 0);
         else if (chosen > 0)
             answered(s, chosen);
         return 0;
     }},
};

static constexpr int inorder()
{
    for (int i = 0; i < Scripting::NSTATES; i++)
        if (steps[i].state != i)
            return 0;
    return sizeof steps / sizeof *steps == Scripting::NSTATES;
}
static_assert(inorder(), "one step handler per state, in the order of the state enum");

int Scripting::runword(char* name)
{
    int result = 0;
    word[0] = 0;
    current = nullptr;
    if (spent) {
        spent = 0;
        runon = 1;
    }
    if (hold == 0)
        grabword();
    if (is(word, "=EOF="))
        result = -1;
    if (state < 0 || state >= NSTATES)
        state = seekobject;
    if (steps[state].step(*this, name) && result == 0)
        result = 1;
    if (result)
        end();
    else if (!runon)
        tick = 0; // the script waits: this tick's steps are over
    else if (++tick >= STEPSPERTICK)
        bound(name);
    return result;
}

void Scripting::bound(const char* name)
{
    if (!warned)
        fprintf(stderr, "vek: %s: section \"%s\" ran %d steps in one tick without waiting; it goes on in the next\n",
                shown(filename).text, shown(name).text, (int)STEPSPERTICK);
    warned = 1;
    tick = 0;
    spent = 1;
    runon = 0;
}

void Scripting::end()
{
    int asking = state == askanswers || state == askwait;
    closefile();
    map.track = 0;
    state = seekobject;
    word[0] = 0;
    looptimes = loopcount = wordlen = bodywords = 0;
    said.clear();
    bodystart = 0;
    runon = 1;
    tick = spent = 0;
    // A script that ended while skipping a block must not make the next
    // script skip its first commands.
    ifstate = 0;
    // A script that ended inside a text (its body had no "}") takes its box
    // with it, so the next text opens a fresh one; inside a question, its
    // answers and their click areas too.
    if (asking)
        clearanswers(*this);
    if (gfx.boxh) {
        gfx.clearover(TEXTBOXX, TEXTBOXY, TEXTBOXX + TEXTBOXW, TEXTBOXY + TEXTBOXH);
        gfx.boxh = 0;
    }
}
