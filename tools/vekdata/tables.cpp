// Tablefile: compiling item and party text into the game's fixed-size
// little-endian records. Each record is a block that starts with its kind and
// name ("item Potion", "player Aren") followed by one "field value" per line.
#include "tables.h"
#include "../common/toolkit.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// One field of a record: the word that sets it, where it lies and how wide
// it is in the file, whether it is text (with its NUL inside the width), and
// the value it has when a block leaves it out. Fields absent from a table
// (the ignored bytes) stay 0.
struct Fielddef {
    const char* key;
    int offset;
    int size;
    int text;
    long value;
    const char* words;
};

// A record kind: its block word, record width and fields; the first field is
// the name that follows the block word.
struct Tabledef {
    const char* kind;
    int recsize;
    int maxrecords;
    const Fielddef* fields;
    int nfields;
};

const Fielddef itemfields[] = {
    {"item", 0, 16, 1, 0, ""},    {"desc", 16, 32, 1, 0, ""}, {"desc2", 48, 32, 1, 0, ""},
    {"prop1", 80, 1, 0, 0, ""},   {"prop2", 81, 1, 0, 0, ""}, {"nodrop", 82, 1, 0, 0, ""},
    {"prop4", 83, 1, 0, 0, ""},   {"prop5", 84, 1, 0, 0, ""}, {"prop6", 85, 1, 0, 0, ""},
    {"spare", 86, 4, 0, 0, ""},
};

// The party member's defaults are those of a new Player. DEX lies before WIS in the file.
const Fielddef playerfields[] = {
    {"player", 0, 16, 1, 0, "Player"}, {"str", 16, 1, 0, 10, ""},  {"dex", 17, 1, 0, 6, ""},
    {"wis", 18, 1, 0, 5, ""},          {"hp", 19, 2, 0, 20, ""},   {"maxhp", 21, 2, 0, 20, ""},
    {"mp", 23, 2, 0, 0, ""},           {"maxmp", 25, 2, 0, 0, ""}, {"lv", 27, 1, 0, 1, ""},
    {"sprite", 28, 1, 0, 1, ""},       {"spare", 29, 4, 0, 0, ""}, {"prop1", 33, 1, 0, 0, ""},
    {"prop2", 34, 1, 0, 0, ""},        {"prop3", 35, 1, 0, 0, ""}, {"prop4", 36, 1, 0, 0, ""},
};

// Inventory slots hold 8-bit item numbers, and item 0 is the empty slot.
const Tabledef tables[] = {
    {"item", 96, 255, itemfields, sizeof itemfields / sizeof itemfields[0]},
    {"player", 40, 1000, playerfields, sizeof playerfields / sizeof playerfields[0]},
};

void put(unsigned char* rec, const Fielddef& f, long value, const char* text)
{
    if (f.text) {
        memset(rec + f.offset, 0, f.size);
        memcpy(rec + f.offset, text, strlen(text));
    } else
        for (int b = 0; b < f.size; b++)
            rec[f.offset + b] = (unsigned char)((unsigned long)value >> (8 * b));
}

// Sets field f of rec from the value text; returns the cause of a refusal, or "".
std::string setfield(unsigned char* rec, const Fielddef& f, const std::string& value)
{
    if (f.text) {
        if (value.size() > (size_t)f.size - 1)
            return format("%s is %zu bytes long; at most %d fit", f.key, value.size(), f.size - 1);
        put(rec, f, 0, value.c_str());
        return "";
    }
    unsigned long max = f.size == 4 ? 0xFFFFFFFFul : (1ul << (8 * f.size)) - 1;
    char* end;
    errno = 0;
    long v = value.empty() || value[0] == '-' ? -1 : strtol(value.c_str(), &end, 10);
    if (v < 0 || *end || errno || (unsigned long)v > max)
        return format("%s must be a number from 0 to %lu, not \"%s\"", f.key, max, value.c_str());
    put(rec, f, v, "");
    return "";
}

} // namespace

Tablefile::Tablefile() : records(0), recsize(0), kind("") {}

int Tablefile::compile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        bytes.clear();
        records = 0;
        why = format("%s: cannot open", path);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(path, text.str());
}

int Tablefile::parse(const char* source, const std::string& text)
{
    bytes.clear();
    records = 0;
    kind = "";
    const Tabledef* table = nullptr;
    std::vector<int> seen;     // fields already set in the current record
    std::vector<int> namedat;  // line of each record's name, for duplicate names
    std::istringstream lines(text);
    std::string line;
    int lineno = 0;
    while (std::getline(lines, line)) {
        lineno++;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        size_t split = line.find_first_of(" \t", start);
        std::string key = line.substr(start, split == std::string::npos ? std::string::npos : split - start);
        std::string value;
        if (split != std::string::npos)
            value = line.substr(line.find_first_not_of(" \t", split));

        std::string cause;
        const Tabledef* blockof = nullptr;
        for (const Tabledef& t : tables)
            if (key == t.kind)
                blockof = &t;
        if (blockof) {
            if (table && table != blockof)
                cause = format("a %s among %ss: one file holds one kind of record", blockof->kind, table->kind);
            else if (value.empty())
                cause = format("%s needs a name", key.c_str());
            else if (records == blockof->maxrecords)
                cause = format("more than %d %ss", blockof->maxrecords, blockof->kind);
            else {
                table = blockof;
                kind = table->kind;
                recsize = table->recsize;
                bytes.resize(bytes.size() + recsize, 0);
                unsigned char* rec = &bytes[bytes.size() - recsize];
                for (int f = 0; f < table->nfields; f++)
                    put(rec, table->fields[f], table->fields[f].value, table->fields[f].words);
                cause = setfield(rec, table->fields[0], value);
                for (int r = 0; r < records && cause.empty(); r++)
                    if (!strncmp((const char*)&bytes[r * recsize], value.c_str(), 16))
                        cause = format("%s \"%s\" is already defined at line %d", kind, value.c_str(), namedat[r]);
                records++;
                namedat.push_back(lineno);
                seen.assign(1, 0);
            }
        } else if (!table)
            cause = format("\"%s\" before the first record (item NAME or player NAME)", key.c_str());
        else {
            int f = 1;
            while (f < table->nfields && key != table->fields[f].key)
                f++;
            if (f == table->nfields)
                cause = format("unknown %s field \"%s\"", kind, key.c_str());
            else if (std::find(seen.begin(), seen.end(), f) != seen.end())
                cause = format("%s is set twice in this %s", key.c_str(), kind);
            else if (value.empty() && !table->fields[f].text)
                cause = format("%s needs a value", key.c_str());
            else {
                seen.push_back(f);
                cause = setfield(&bytes[bytes.size() - recsize], table->fields[f], value);
            }
        }
        if (!cause.empty()) {
            why = format("%s:%d: %s", source, lineno, cause.c_str());
            bytes.clear();
            records = 0;
            return 1;
        }
    }
    if (!records) {
        why = format("%s: no records (item NAME or player NAME blocks)", source);
        return 1;
    }
    return 0;
}

int Tablefile::write(const char* path)
{
    return writeatomic(path, bytes.data(), bytes.size(), why);
}
