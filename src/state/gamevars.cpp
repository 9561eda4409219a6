// Gamevars: reading the item table and the starting party (fixed-size
// little-endian records, no header), and giving and taking items.
#include "state/gamevars.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// One field of a record in a table file: where it goes in the working
// record and how many bytes the file gives it (little-endian numbers).
struct Field {
    void* dest;
    int size;
};

// Reads a table file record by record into the working record, appending a
// copy after each. A field cut short by the end of the file takes the bytes
// that remain and the fields after it keep the previous record's values; a
// record of which not one byte remains is not appended. Text fields are
// ended within their size. Returns the number of records, or -1 when the
// file cannot be opened.
template <class T>
int readtable(const char* path, T& work, const Field* fields, int nfields, char* const* texts,
              const int* textsizes, int ntexts, std::vector<T>& table)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    int count = 0;
    while (at < data.size()) {
        for (int f = 0; f < nfields; f++) {
            unsigned char* dest = static_cast<unsigned char*>(fields[f].dest);
            for (int b = 0; b < fields[f].size && at < data.size(); b++, at++)
                if (dest)
                    dest[b] = data[at]; // little-endian fields on a little-endian machine
        }
        for (int t = 0; t < ntexts; t++)
            texts[t][textsizes[t] - 1] = 0;
        table.push_back(work);
        count++;
    }
    return count;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "table files are read in place as little-endian");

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
    const Field itemfields[] = {
        {item.name, 16}, {item.desc, 32}, {item.desc2, 32}, {&item.prop1, 1}, {&item.prop2, 1},
        {&item.nodrop, 1}, {&item.prop4, 1}, {&item.prop5, 1}, {&item.prop6, 1}, {&item.spare, 4},
        {nullptr, 6},
    };
    char* const itemtexts[] = {item.name, item.desc, item.desc2};
    const int itemsizes[] = {16, 32, 32};
    if (readtable("gamedata/items.dat", item, itemfields, 11, itemtexts, itemsizes, 3, items) < 0)
        fprintf(stderr, "vek: warning: gamedata/items.dat: cannot open the item table; no items\n");

    party.clear();
    Player member;
    const Field memberfields[] = {
        {member.name, 16}, {&member.str, 1}, {&member.dex, 1}, {&member.wis, 1}, {&member.hp, 2},
        {&member.maxhp, 2}, {&member.mp, 2}, {&member.maxmp, 2}, {&member.lv, 1}, {&member.sprite, 1},
        {&member.spare, 4}, {&member.prop1, 1}, {&member.prop2, 1}, {&member.prop3, 1}, {&member.prop4, 1},
        {nullptr, 3},
    };
    char* const membertexts[] = {member.name};
    const int membersizes[] = {16};
    int n = readtable("gamedata/players.dat", member, memberfields, 16, membertexts, membersizes, 1, party);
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
