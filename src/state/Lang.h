// Lang: the game's texts in the player's language, from the game's gettext
// PO file lang/<code>.po, read at start-up (or when the player picks another
// language) into the font's code page; the tick looks texts up by wording.
#pragma once
#include <cstddef>
#include <string>
#include <functional>
#include <map>
#include <vector>

enum { POMAX = 16 << 20, POLINEMAX = 65536 }; // the longest PO file, and line, that is read

// One entry of a PO file as gettext gives it: its context, its msgid and
// the translation (msgstr, or msgstr[0] of a plural entry), in UTF-8.
struct Poentry {
    std::string ctxt, id, str;
    int line; // where its msgid stands
};

// Reads a PO file's text as gettext's tools read it: comments, msgctxt,
// msgid, msgid_plural, msgstr and msgstr[N], strings over several lines
// with C escapes; fuzzy and obsolete entries and empty translations are
// left out, the header is checked (its charset must be UTF-8) and left out
// too. Returns 0, or 1 with why = "FILE:LINE: what is wrong" at the first
// fault, and entries then empty.
int readpo(const unsigned char* data, size_t n, const char* file, std::vector<Poentry>& entries, std::string& why);

// The 8-bit code pages a game's font may use ([startup] codepage in
// gamedata/game.ini).
enum { LATIN1, LATIN9, NCODEPAGES };
int codepagenamed(const char* name); // -1 for a name that is none of them
const char* codepagename(int codepage);
// UTF-8 text in the code page; a character the page has not becomes '?',
// and the first of them is put into *lost (0 when none was).
std::string tocodepage(const std::string& utf8, int codepage, long* lost);
// 8-bit text of the code page in UTF-8.
std::string toutf8(const std::string& text, int codepage);

// A word of a translation that a script's text cannot hold ("}" would end
// the text and "=EOF=" the script, and what follows would run as commands),
// or nullptr. Such a translation is left out.
const char* scriptword(const std::string& text);

// The languages a locale name asks for, most particular first:
// "de_DE.UTF-8" gives de_DE then de; "C", "POSIX" and "" give none.
std::vector<std::string> localelangs(const char* locale);
// The languages the environment asks for, as gettext reads it: LC_ALL,
// else LC_MESSAGES, else LANG (else, on Windows, the user's locale);
// LANGUAGE's list first when that locale is not C.
std::vector<std::string> envlangs();

class Lang {
public:
    char code[32];  // the language shown, "" for the game's own words
    int codepage;
    std::map<std::string, std::string, std::less<>> texts; // original -> translation, both 8-bit
    std::vector<std::string> have; // the languages of the game's lang/*.po, sorted (findlangs)

    Lang();
    // Shows the game in the language of lang/<code>.po from now on ("": the
    // game's own words). 0, or 1 with one line naming the file and line at
    // fault; the game then shows its own words.
    int setlang(const char* code);
    // The first of these languages the game has a file for, else none.
    void pick(const std::vector<std::string>& langs);
    void findlangs(); // have, from the game folder's lang/
    const char* tr(const char* text) const; // the translation, or text itself
};

extern Lang lang;

// The text in the player's language, or as written when it has none.
inline const char* tr(const char* text) { return lang.tr(text); }
