// Gamevars: reading the item table and the starting party (fixed-size
// little-endian records, no header), giving and taking items, and the
// script variables' index by name.
#include "state/gamevars.h"
#include "state/savefile.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Reads a table file record by record into the working record, appending a
// copy after each. A field cut short by the end of the file takes the bytes
// that remain and the fields after it keep the previous record's values; a
// record of which not one byte remains is not appended. Text fields are
// ended within their size. Returns the number of records, or -1 when the
// file cannot be opened.
template <class T>
int readtable(const char* path, T& work, const std::vector<Savefield>& fields,
              const std::vector<Savefield>& texts, std::vector<T>& table)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    int count = 0;
    while (at < data.size()) {
        for (const Savefield& f : fields) {
            Savefield part = {f.at, (int)std::min((size_t)f.size, data.size() - at)};
            at = getfields(data.data() + at, &part, 1) - data.data();
        }
        for (const Savefield& t : texts)
            static_cast<char*>(t.at)[t.size - 1] = 0;
        table.push_back(work);
        count++;
    }
    return count;
}

} // namespace

Gamevars::Gamevars()
{
    Item empty;
    memset(&empty, 0, sizeof empty);
    strcpy(empty.name, "-");
    strcpy(empty.desc, "Empty Inventory Slot");
    empty.nodrop = 1;
    items.push_back(empty);
    memset(&newvar, 0, sizeof newvar);
    memset(inventory, 0, sizeof inventory);
    memset(invcount, 0, sizeof invcount);
}

void Gamevars::readtables()
{
    items.resize(1);
    Item item = items[0];
    const std::vector<Savefield> itemfields = {
        {item.name, 16}, {item.desc, 32}, {item.desc2, 32}, {&item.prop1, 1}, {&item.prop2, 1},
        {&item.nodrop, 1}, {&item.prop4, 1}, {&item.prop5, 1}, {&item.prop6, 1}, {&item.spare, 4},
        {nullptr, 6},
    };
    if (readtable("gamedata/items.dat", item, itemfields, {{item.name, 16}, {item.desc, 32}, {item.desc2, 32}},
                  items) < 0)
        fprintf(stderr, "vek: warning: gamedata/items.dat: cannot open the item table; no items\n");

    party.clear();
    Player member;
    auto all = memberfields(member);
    std::vector<Savefield> memberfile(all.begin(), all.begin() + TABLEMEMBERFIELDS);
    memberfile.push_back({nullptr, 3});
    int n = readtable("gamedata/players.dat", member, memberfile, {{member.name, 16}}, party);
    if (n <= 0) {
        fprintf(stderr, "vek: warning: gamedata/players.dat: %s; the party is one default member\n",
                n < 0 ? "cannot open the starting party" : "the starting party is empty");
        party.push_back(Player());
    }
}

void Gamevars::grabitem(int item)
{
    // Slots hold 8-bit item numbers and 8-bit counts: the empty-slot entry,
    // numbers outside the table and a 257th copy are not taken.
    if (item <= 0 || item > 255 || item >= (int)items.size())
        return;
    for (int i = 0; i < INVSLOTS; i++)
        if (inventory[i] == item) {
            if (invcount[i] < 255)
                invcount[i]++;
            return;
        }
    for (int i = 0; i < INVSLOTS; i++)
        if (inventory[i] == 0) {
            inventory[i] = item;
            invcount[i] = 0;
            return;
        }
}

void Gamevars::dropitem(int item)
{
    if (item <= 0)
        return;
    for (int i = 0; i < INVSLOTS; i++)
        if (inventory[i] == item) {
            if (invcount[i])
                invcount[i]--;
            else
                inventory[i] = 0;
            return;
        }
}

// FNV-1a of a name.
static size_t namehash(const char* name)
{
    size_t h = 14695981039346656037ull;
    for (; *name; name++)
        h = (h ^ (unsigned char)*name) * 1099511628211ull;
    return h;
}

// Whether two names are the same (compared here: they are short).
static int samename(const char* a, const char* b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

size_t Varlist::slotof(const char* name) const
{
    size_t mask = slots.size() - 1;
    size_t s = namehash(name) & mask;
    while (slots[s] >= 0 && !samename(list[slots[s]].name, name))
        s = (s + 1) & mask;
    return s;
}

void Varlist::grow()
{
    std::vector<int> old(slots.size() * 2, -1);
    old.swap(slots);
    for (int v : old)
        if (v >= 0)
            slots[slotof(list[v].name)] = v;
}

Varlist& Varlist::operator=(const std::vector<Scriptvars>& v)
{
    clear();
    for (const Scriptvars& s : v)
        push_back(s);
    return *this;
}

int Varlist::find(const char* name) const
{
    return slots[slotof(name)];
}

void Varlist::push_back(const Scriptvars& v)
{
    list.push_back(v);
    Scriptvars& var = list.back();
    var.name[sizeof var.name - 1] = 0;
    int at = (int)list.size() - 1;
    size_t s = slotof(var.name);
    before.push_back(slots[s]);
    if (slots[s] < 0)
        used++;
    slots[s] = at;
    if (2 * used > slots.size())
        grow();
}

size_t Varlist::erase(int i)
{
    size_t s = slotof(list[i].name);
    if (slots[s] == i) {
        slots[s] = before[i];
        // A name gone: the slots after it in its run move back, so that
        // every name stays reachable from where its hash puts it.
        if (before[i] < 0) {
            used--;
            size_t mask = slots.size() - 1;
            for (size_t k = (s + 1) & mask; slots[k] >= 0; k = (k + 1) & mask) {
                size_t home = namehash(list[slots[k]].name) & mask;
                if (((k - home) & mask) >= ((k - s) & mask)) {
                    slots[s] = slots[k];
                    slots[k] = -1;
                    s = k;
                }
            }
        }
    }
    // Every variable after it moves up a place: the slots of those that
    // are the last of their names are found while the list is as it was.
    std::vector<size_t> moved;
    for (size_t j = i + 1; j < list.size(); j++) {
        size_t k = slotof(list[j].name);
        if (slots[k] == (int)j)
            moved.push_back(k);
    }
    int gone = before[i];
    list.erase(list.begin() + i);
    before.erase(before.begin() + i);
    for (size_t k : moved)
        slots[k]--;
    for (size_t j = i; j < before.size(); j++)
        if (before[j] == i)
            before[j] = gone;
        else if (before[j] > i)
            before[j]--;
    return list.size() - i;
}

void Varlist::clear()
{
    list.clear();
    before.clear();
    slots.assign(16, -1);
    used = 0;
}
