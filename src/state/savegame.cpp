// Saved games: the game part of a save file (party, variables, inventory,
// song, weather), the check of a whole file before a load touches the game,
// and the crash-safe write of a save. Both run inside one tick of the menu.
#include "state/savefile.h"
#include "map/Map.h"
#include "shell/Config.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A field with a null address still takes up its size in the file, as zero bytes, so the fields
// after it stay where getfields() looks for them. Numbers go out as they lie in memory, in the
// byte order of the machine.
void putfields(std::vector<unsigned char>& out, const Savefield* fields, int n)
{
    for (int i = 0; i < n; i++) {
        const unsigned char* p = static_cast<const unsigned char*>(fields[i].at);
        if (p)
            out.insert(out.end(), p, p + fields[i].size);
        else
            out.insert(out.end(), fields[i].size, 0);
    }
}

// No end is checked here: the caller must know that all the fields' bytes are there. The returned
// pointer is just past the last field, which is how readsaved() steps from one record to the next.
const unsigned char* getfields(const unsigned char* in, const Savefield* fields, int n)
{
    for (int i = 0; i < n; i++) {
        if (fields[i].at)
            memcpy(fields[i].at, in, fields[i].size);
        in += fields[i].size;
    }
    return in;
}

// Saving and loading share this list, so its order and sizes are the file format. The sizes add up
// to 57 bytes (16 + 3 + 8 + 2 + 4 + 4 + 20) and must agree with MEMBERRECORD, the checker's step
// from one member to the next.
std::array<Savefield, 16> memberfields(Player& p)
{
    // DEX comes before WIS in the file, as in players.dat.
    return {{{p.name, 16}, {&p.str, 1}, {&p.dex, 1}, {&p.wis, 1}, {&p.hp, 2}, {&p.maxhp, 2}, {&p.mp, 2},
             {&p.maxmp, 2}, {&p.lv, 1}, {&p.sprite, 1}, {&p.spare, 4}, {&p.prop1, 1}, {&p.prop2, 1},
             {&p.prop3, 1}, {&p.prop4, 1}, {p.proplist, 20}}};
}

static std::array<Savefield, 2> varfields(Scriptvars& v)
{
    return {{{v.name, 40}, {&v.value, 4}}};
}

uint64_t savelength(int64_t members, int64_t vars, int64_t entities)
{
    return GAMEPARTFIXED + MEMBERRECORD * members + VARRECORD * vars + MAPHEADER + SAVEENTRECORD * entities;
}

uint64_t changeslength(int64_t changes)
{
    return CHANGEHEAD + CHANGERECORD * changes;
}

namespace {

// Walks a save file front to back, field by field, stopping at the first fault.
struct Checker {
    const std::vector<unsigned char>& f;
    Savecheck& c;
    // Must not pass the end of f: count() subtracts it from the size, and the unsigned result
    // would wrap to a huge remainder.
    size_t pos;

    // Returns 1 so that a check can end with "return fault(...)". The reason is cut to fit c.why;
    // at is the file offset that loadgame() prints with it.
    int fault(size_t at, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        c.at = at;
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(c.why, sizeof c.why, fmt, ap);
        va_end(ap);
        return 1;
    }
    // A count of records of the given size, at least least, that the rest of
    // the file (beyond the fixed bytes still to come after them) can hold.
    int count(int32_t& n, int least, size_t record, uint64_t after, const char* what)
    {
        if (f.size() - pos < 4)
            return fault(pos, "the file ends %zu bytes into %s", f.size() - pos, what);
        memcpy(&n, &f[pos], 4);
        if (n < least)
            return fault(pos, "%s is %d; it must be at least %d", what, n, least);
        uint64_t room = f.size() - pos - 4;
        // This test has to come before the next one, whose message divides room - after: that
        // difference is unsigned and would wrap if after were the larger.
        if (room < after + (uint64_t)least * record)
            return fault(pos, "the file is cut short: %llu bytes follow %s, and the rest of a save needs at least %llu",
                         (unsigned long long)room, what, (unsigned long long)(after + least * record));
        // With 44-byte records, 1000 bytes to keep free and 1100 bytes of room, a count of 3 needs
        // 1132 and is refused; the message gives (1100 - 1000) / 44 = 2 as the most. The 64-bit
        // product cannot overflow for a 32-bit count.
        if ((uint64_t)n * record + after > room)
            return fault(pos, "%s is %d, but the %llu bytes that follow hold at most %llu", what, n,
                         (unsigned long long)room, (unsigned long long)((room - after) / record));
        pos += 4;
        return 0;
    }
    // A text field that ends within its size; a file name must also pass the
    // name rule of every loader.
    enum { TEXT, FILENAME, FILEORNONE };
    // The caller must already know that size bytes lie at this offset. An empty text passes as
    // FILEORNONE, but as FILENAME it still has to get through namefault().
    int text(size_t at, size_t size, int kind, const char* what)
    {
        const char* p = reinterpret_cast<const char*>(&f[at]);
        if (memchr(p, 0, size) == nullptr)
            return fault(at, "%s does not end within its %zu bytes", what, size);
        if (kind == TEXT || (kind == FILEORNONE && *p == 0))
            return 0;
        const char* why = namefault(p, size - 1);
        return why ? fault(at, "%s \"%s\" refused: %s", what, shown(p).text, why) : 0;
    }
    int run(int itemcount);
    int changespart();
};

int Checker::run(int itemcount)
{
    // What every count must leave room for after its records.
    const uint64_t aftervars = 2 * INVSLOTS + SONGNAME + 4 + MAPHEADER, aftermembers = 4 + aftervars;
    // Passing this proves that the fixed parts up to the end of the map header fit as well, and
    // the variable count below keeps the same room again. That is why the inventory, the song and
    // the header are read without size checks of their own.
    if (count(c.members, 1, MEMBERRECORD, aftermembers, "the party count"))
        return 1;
    for (int i = 0; i < c.members; i++, pos += MEMBERRECORD)
        if (text(pos, 16, TEXT, "a party member's name"))
            return 1;
    if (count(c.vars, 0, VARRECORD, aftervars, "the variable count"))
        return 1;
    for (int i = 0; i < c.vars; i++, pos += VARRECORD)
        if (text(pos, 40, TEXT, "a variable's name"))
            return 1;
    const unsigned char* inv = &f[pos];
    const unsigned char* copies = inv + INVSLOTS;
    for (int i = 0; i < INVSLOTS; i++) {
        // An empty item table turns this bound off. pos stays at the first slot until the loop is
        // done, so pos + i is the faulty byte.
        if (itemcount > 0 && inv[i] >= itemcount)
            return fault(pos + i, "inventory slot %d holds item %d; the item table has %d items", i + 1,
                         inv[i], itemcount);
        if (inv[i] == 0 && copies[i] != 0)
            return fault(pos + INVSLOTS + i, "inventory slot %d is empty but counts %d more copies", i + 1,
                         copies[i]);
        // Empty slots may repeat, but an item may hold one slot only. With slots 5, 0, 5 the third
        // meets the first, and the message names slots 1 and 3.
        for (int j = 0; j < i && inv[i] != 0; j++)
            if (inv[j] == inv[i])
                return fault(pos + i, "item %d is in inventory slots %d and %d", inv[i], j + 1, i + 1);
    }
    pos += 2 * INVSLOTS;
    if (text(pos, SONGNAME, FILEORNONE, "the song name"))
        return 1;
    // The four bytes after the song are the weather, which passes with any value.
    pos += SONGNAME + 4;

    c.mappart = pos;
    if (text(pos + 16, 16, FILEORNONE, "the map's script name") ||
        text(pos + 32, 16, FILENAME, "the map's tile sheet") ||
        text(pos + 48, 16, FILENAME, "the map's background"))
        return 1;
    // The entity count is the last four bytes of the map header, so the walk stops short of them
    // and lets count() read them. Nothing fixed has to follow the entities, hence the 0.
    pos += MAPHEADER - 4;
    if (count(c.entities, 1, SAVEENTRECORD, 0, "the entity count"))
        return 1;
    for (int i = 0; i < c.entities; i++, pos += SAVEENTRECORD) {
        if (text(pos, 16, TEXT, "an entity's name"))
            return 1;
        // The speed is the pixels a step moves each tick: the game sets 2
        // or 4, and scripts 1 or more. At 0 or below a step never ends.
        int32_t speed;
        memcpy(&speed, &f[pos + SAVEENTRECORD - 4], 4);
        if (speed < 1)
            return fault(pos + SAVEENTRECORD - 4, "entity %d's speed is %d; an entity moves at least 1 pixel a tick",
                         i, speed);
    }
    // pos must equal this sum by now: the mark is looked for at the sum, but changespart() goes on
    // from pos. A change to a record's layout has to reach both.
    uint64_t whole = savelength(c.members, c.vars, c.entities);
    if (f.size() == whole)
        return 0;
    // The part with the changed cells is optional. Its length is tested first so that memcmp()
    // does not read past the end of the file.
    if (f.size() - whole < CHANGEHEAD || memcmp(&f[whole], changemark, CHANGEMARKSIZE) != 0)
        return fault(whole, "the file goes on past the last entity, where a save ends or its changed cells "
                            "begin with \"%s\" (%llu bytes more)",
                     changemark, (unsigned long long)(f.size() - whole));
    return changespart();
}

// The cells scripts changed: the current map's file name, then each change
// on a map that can be named, in a grid, column and row that are there.
int Checker::changespart()
{
    c.changepart = pos;
    pos += CHANGEMARKSIZE;
    if (text(pos, 32, FILEORNONE, "the current map's file name"))
        return 1;
    pos += 32;
    if (count(c.changes, 0, CHANGERECORD, 0, "the count of changed cells"))
        return 1;
    for (int i = 0; i < c.changes; i++, pos += CHANGERECORD) {
        if (text(pos, 32, FILENAME, "a changed cell's map"))
            return 1;
        const unsigned char* r = &f[pos + 32];
        if (r[0] >= NGRIDS)
            return fault(pos + 32, "a changed cell is in grid %d; the grids are 0 (ground), 1 (upper) and 2 "
                                   "(collision)", r[0]);
        // The bytes are unsigned, so the upper bound is enough: 127 is the last column and the
        // last row.
        if (r[1] >= MAPW || r[2] >= MAPH)
            return fault(pos + 33, "a changed cell is at (%d, %d), outside the map's 128 by 128 cells", r[1], r[2]);
    }
    uint64_t whole = c.changepart + changeslength(c.changes);
    // count() has shown that the records fit, so the file can only be too long here and the
    // subtraction does not wrap.
    if (f.size() != whole)
        return fault(whole, "the file goes on past the last changed cell, where a save ends (%llu bytes more)",
                     (unsigned long long)(f.size() - whole));
    return 0;
}

} // namespace

int checksave(const std::vector<unsigned char>& file, int itemcount, Savecheck& c)
{
    // Parts the walk does not reach stay 0. A changepart of 0 therefore means that there are no
    // changed cells, as that part lies behind the party and the map.
    memset(&c, 0, sizeof c);
    Checker k{file, c, 0};
    return k.run(itemcount);
}

int readwhole(const char* path, std::vector<unsigned char>& data)
{
    int r = readbounded(path, data, SAVEMAX);
    if (r == READ_CANNOTOPEN) {
        fprintf(stderr, "vek: %s: cannot open: %s\n", path, strerror(errno));
        return 1;
    }
    if (r == READ_CANNOTREAD) {
        fprintf(stderr, "vek: %s: cannot read\n", path);
        return 1;
    }
    if (r == READ_TOOLONG) {
        fprintf(stderr, "vek: %s: more than %d bytes; no save is that long\n", path, (int)SAVEMAX);
        return 1;
    }
    return 0;
}

std::string savepath(int slot)
{
    static std::string folder;
    // The folder is chosen on the first call and kept until the program ends, so the message below
    // appears at most once and all slots share one folder. Slot 3 becomes saves/slot3.sav or the
    // same name under the data folder.
    if (folder.empty()) {
        struct stat st;
        int there = stat("saves", &st) == 0;
        char here[PATH_MAX];
        std::string data = datafolder();
        folder = "saves";
        // An existing saves must be a folder that can be written; without one, the game folder
        // must be writable so that saves can be made. If there is no data folder to turn to, the
        // path stays in the game folder and the write itself reports the failure.
        if (!(there ? S_ISDIR(st.st_mode) && canwrite("saves") : canwrite(".")) && !data.empty() &&
            getcwd(here, sizeof here)) {
            std::string game = here;
            folder = data + "/saves";
            const char* why = !there                  ? "the game folder cannot be written"
                              : !S_ISDIR(st.st_mode) ? "its saves is not a folder"
                                                     : "its saves folder cannot be written";
            fprintf(stderr, "vek: %s: %s; saved games are kept in %s\n", shown(game.c_str()).text, why,
                    shown(folder.c_str()).text);
        }
    }
    return folder + "/slot" + std::to_string(slot) + ".sav";
}

int writewhole(const char* path, const std::vector<unsigned char>& data)
{
    // This text stands when makefolder() fails, because writefile() is then not called. A negative
    // result means not saved; a positive one means saved with a warning, and still counts as
    // success.
    const char* fault = "cannot create the folder";
    std::string dir(path, lastpart(path) - path);
    int written = dir.empty() || makefolder(dir.c_str()) == 0 ? writefile(path, data, fault) : -1;
    if (written < 0) {
        fprintf(stderr, "vek: %s: not saved: %s: %s; the old save is as it was\n", path, fault, strerror(errno));
        return 1;
    }
    if (written > 0)
        fprintf(stderr, "vek: %s: warning: saved, but the folder %s could not be synced\n", path,
                dir.empty() ? "." : dir.c_str());
    return 0;
}

void Gamevars::readsaved(const std::vector<unsigned char>& file, const Savecheck& c, char* song, int32_t& weather)
{
    // Nothing is checked here: file and c must come from a checksave() that returned 0. The 4
    // steps over the party count, as at += 4 below does for the variable count, since c holds
    // both.
    const unsigned char* at = file.data() + 4;
    party.clear();
    vars.clear();
    Player member;
    for (int i = 0; i < c.members; i++) {
        at = getfields(at, memberfields(member));
        party.push_back(member);
    }
    at += 4;
    for (int i = 0; i < c.vars; i++) {
        at = getfields(at, varfields(newvar));
        vars.push_back(newvar);
    }
    memcpy(inventory, at, INVSLOTS);
    memcpy(invcount, at + INVSLOTS, INVSLOTS);
    at += 2 * INVSLOTS;
    memcpy(song, at, SONGNAME);
    memcpy(&weather, at + SONGNAME, 4);
}

int Gamevars::savegame(const char* file)
{
    // The whole save is built in memory before the disk is touched. The order of the parts must
    // match the walk in Checker::run() and the reads in readsaved(), with the map last.
    std::vector<unsigned char> data;
    int32_t members = party.size(), nvars = vars.size();
    putfields(data, std::array<Savefield, 1>{{{&members, 4}}});
    for (Player p : party)
        putfields(data, memberfields(p));
    putfields(data, std::array<Savefield, 1>{{{&nvars, 4}}});
    for (Scriptvars v : vars)
        putfields(data, varfields(v));
    putfields(data, std::array<Savefield, 4>{{{inventory, INVSLOTS},
                                              {invcount, INVSLOTS},
                                              {soundsys.songname, SONGNAME},
                                              {&particlefx, 4}}});
    map.plunkmap(data);
    return writewhole(file, data);
}

int Gamevars::loadgame(const char* file)
{
    std::vector<unsigned char> data;
    if (readwhole(file, data))
        return 1;
    Savecheck c;
    if (checksave(data, items.size(), c)) {
        fprintf(stderr, "vek: %s: not loaded: at byte %zu: %s\n", file, c.at, c.why);
        return 1;
    }
    // The map goes before readsaved() because it is the last step that can fail: when its pictures
    // do not load, the party, variables and inventory are still those of the running game.
    if (map.yoinkmap(data, c)) {
        fprintf(stderr, "vek: %s: not loaded: the pictures of its map did not load\n", file);
        return 1;
    }
    int32_t weather;
    readsaved(data, c, soundsys.songname, weather);
    particlefx = weather;
    // The saved song starts again from its beginning, even when it is the
    // one playing; a game saved without sound has no song.
    soundsys.stopSong();
    if (soundsys.songname[0])
        soundsys.startSong(soundsys.songname, 0);
    return 0;
}
