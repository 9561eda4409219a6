// Fuzz target: a translation, lang/fuzz.po, read as the game reads the
// player's language (the PO reader, the code page, the table), then a text
// of the demo shown in it: the sign's text box drawn word by word.
#include "fuzzgame.h"
#include "state/Lang.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzgame();
    fuzzfile("lang/fuzz.po", data, size);
    std::vector<Poentry> entries;
    std::string why;
    readpo(data, size, "fuzz.po", entries, why);
    for (const Poentry& e : entries) {
        long lost;
        for (int page = 0; page < NCODEPAGES; page++)
            toutf8(tocodepage(e.str, page, &lost), page);
    }
    lang.codepage = size && data[0] & 1 ? LATIN9 : LATIN1;
    lang.setlang("fuzz");
    for (const Poentry& e : entries)
        tr(e.id.c_str());
    lang.setlang("");
    return 0;
}
