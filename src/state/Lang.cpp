// Lang: the PO reader (bounded, every fault named by file and line), the
// code pages of the font, the languages the environment asks for, and the
// table of translations the tick looks texts up in.
#include "state/Lang.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <strings.h>

namespace {

// The UTF-8 character at s[i], or -1 for a byte that starts none (an
// overlong form, a surrogate or beyond U+10FFFF); i moves past it.
long utf8char(const std::string& s, size_t& i)
{
    unsigned char c = (unsigned char)s[i++];
    if (c < 0x80)
        return c;
    int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
    if (more < 0 || c > 0xf4)
        return -1;
    // The lead byte keeps 5, 4 or 3 value bits as 1, 2 or 3 bytes follow, which is 0x3f shifted
    // right by that number. For e2 82 ac the value goes 0x02, 0x82, 0x20ac.
    long v = c & (0x3f >> more);
    for (int k = 0; k < more; k++) {
        // A byte that does not continue the character is left unread: i stays on it, so the
        // caller's next call takes it as a possible start.
        if (i >= s.size() || ((unsigned char)s[i] & 0xc0) != 0x80)
            return -1;
        v = v << 6 | ((unsigned char)s[i++] & 0x3f);
    }
    // The least value that needs each length, indexed by the bytes that follow; anything smaller
    // is an overlong form. c0 80 gives 0, below 0x80, and is refused.
    static const long least[] = {0, 0x80, 0x800, 0x10000};
    if (v < least[more] || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff))
        return -1;
    return v;
}

void pututf8(std::string& out, long c)
{
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xc0 | c >> 6);
        out += (char)(0x80 | (c & 0x3f));
    } else {
        // Three bytes are the longest form written here, which is enough for what pagechar gives:
        // its highest character is 0x20ac.
        out += (char)(0xe0 | c >> 12);
        out += (char)(0x80 | (c >> 6 & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
}

// Where Latin-9 differs from Latin-1: the byte and its character.
const struct {
    unsigned char byte;
    long c;
} latin9[] = {{0xa4, 0x20ac}, {0xa6, 0x160}, {0xa8, 0x161}, {0xb4, 0x17d},
              {0xb8, 0x17e},  {0xbc, 0x152}, {0xbd, 0x153}, {0xbe, 0x178}};

long pagechar(unsigned char b, int codepage)
{
    if (codepage == LATIN9)
        for (const auto& d : latin9)
            if (d.byte == b)
                return d.c;
    // Latin-1 bytes have the numbers of their characters, so a byte outside the table is its own
    // answer.
    return b;
}

int pagebyte(long c, int codepage)
{
    if (codepage == LATIN9)
        for (const auto& d : latin9) {
            if (d.c == c)
                return d.byte;
            // The character Latin-1 has at this byte was displaced in Latin-9. Without this test
            // 0xa4, the currency sign, would fall through to the last line and come out as the
            // euro's byte.
            if (d.byte == c)
                return -1;
        }
    return c <= 0xff ? (int)c : -1;
}

// The PO reader's place and what it has read of the entry so far.
struct Poreader {
    const char* file;
    int line = 0;
    std::string why;
    std::vector<Poentry>* out;
    // The entry being read: which of its strings the string lines add to.
    enum { NONE, CTXT, ID, PLURAL, STR, OTHERSTR };
    int part = NONE;
    // The flag comment stands before its entry, while the entry above is still open. So it waits
    // in nextfuzzy until keyword() has finished that one; set directly in fuzzy, it would drop the
    // wrong entry.
    int fuzzy = 0, nextfuzzy = 0, plural = 0, hasstr = 0, header = 0;
    Poentry e;
    std::map<std::string, int> seen; // every entry's context and msgid, with its line

    // Returns 1 so that a caller can return or store the result at once. at names an earlier line,
    // such as the entry's msgid; 0 means the line being read.
    int fault(const std::string& what, int at = 0)
    {
        why = std::string(file) + ":" + std::to_string(at ? at : line) + ": " + what;
        return 1;
    }
    int finish();
    int keyword(const std::string& key, const char* rest);
    int string(const char* p, std::string& to);
};

// A quoted C string at p, its escapes undone, added to to; nothing but
// blanks after it.
int Poreader::string(const char* p, std::string& to)
{
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p != '"')
        return fault("a string in double quotes was expected");
    for (p++; *p != '"'; p++) {
        if (!*p)
            return fault("the string has no closing double quote");
        if (*p != '\\') {
            to += *p;
            continue;
        }
        p++;
        // Pairs of an escape letter and the byte it stands for. A match counts at an even place
        // only, since the odd ones hold the results.
        static const char plain[] = "n\nt\tr\ra\ab\bf\fv\v\\\\\"\"''??";
        const char* k = *p ? strchr(plain, *p) : nullptr;
        if (k && (k - plain) % 2 == 0) {
            to += k[1];
        } else if (*p >= '0' && *p <= '7') {
            int v = 0;
            // Up to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, an A, while \400 makes 256
            // and is refused. The loop ends one past the last digit, so p steps back for the outer
            // loop's own p++.
            for (int n = 0; n < 3 && *p >= '0' && *p <= '7'; n++)
                v = v * 8 + *p++ - '0';
            p--;
            if (v > 255)
                return fault("the octal escape is beyond 255");
            to += (char)v;
        } else if (*p == 'x' && isxdigit((unsigned char)p[1])) {
            int v = 0;
            // At most two hex digits are taken, so \x41 is 65 and a third digit would be ordinary
            // text. p stays on the last character used, and needs no step back.
            for (int n = 0; n < 2 && isxdigit((unsigned char)p[1]); n++, p++)
                v = v * 16 + (isdigit((unsigned char)p[1]) ? p[1] - '0' : (tolower((unsigned char)p[1]) - 'a' + 10));
            to += (char)v;
        } else {
            return fault(std::string("unknown escape \"\\") + (*p ? std::string(1, *p) : std::string()) + "\"");
        }
    }
    for (p++; *p == ' ' || *p == '\t'; p++)
        ;
    return *p ? fault("text after the string's closing double quote") : 0;
}

// The entry read so far is whole: kept, when it is a translation to use.
int Poreader::finish()
{
    // Nothing is open before the first keyword, so the finish() that this keyword calls has
    // nothing to check.
    if (part == NONE)
        return 0;
    if (!hasstr)
        return fault("the entry has no msgstr", e.line);
    // The \4 between context and msgid, the separator gettext uses too, keeps "ab" with "c" apart
    // from "a" with "bc". Entries are noted before the fuzzy and empty ones are dropped, so a
    // duplicate of one of those is a fault as well.
    auto first = seen.emplace(e.ctxt + '\4' + e.id, e.line);
    if (!first.second)
        return fault("a second entry for this msgid (the first is at line " + std::to_string(first.first->second) + ")",
                     e.line);
    if (!header && e.id.empty() && e.ctxt.empty()) {
        header = 1;
        // The search runs on a lower-case copy of the same length, so the place found holds for
        // e.str too, and the message can quote the charset as written. A header that names no
        // charset is accepted.
        std::string lower = e.str;
        for (char& c : lower)
            c = (char)tolower((unsigned char)c);
        size_t type = lower.find("charset=");
        if (type != std::string::npos) {
            std::string set = e.str.substr(type + 8, strcspn(e.str.c_str() + type + 8, " \t\n;"));
            if (strcasecmp(set.c_str(), "UTF-8") != 0)
                return fault("the header names the charset \"" + set + "\": only UTF-8 PO files are read", e.line);
        }
    } else if (!fuzzy && !e.str.empty()) {
        out->push_back(e);
    }
    // The entry's own state starts afresh; seen and header stay, as they concern the whole file.
    e = Poentry();
    part = NONE;
    fuzzy = plural = hasstr = 0;
    return 0;
}

int Poreader::keyword(const std::string& key, const char* rest)
{
    // A msgid right after a msgctxt belongs to the same entry. Any other msgid, and every msgctxt,
    // first closes the entry before it.
    int starts = key == "msgctxt" || (key == "msgid" && part != CTXT);
    if (starts) {
        if (finish())
            return 1;
        fuzzy = nextfuzzy;
        nextfuzzy = 0;
    }
    std::string* to;
    if (key == "msgctxt") {
        part = CTXT;
        to = &e.ctxt;
    } else if (key == "msgid") {
        part = ID;
        e.line = line;
        to = &e.id;
    } else if (key == "msgid_plural" && part == ID) {
        part = PLURAL;
        plural = 1;
        // The plural wording is not kept, but it still goes through string(), so a bad quote or
        // escape in it is reported.
        std::string drop;
        return string(rest, drop);
    } else if ((key == "msgstr" && (part == ID || part == STR) && !plural) ||
               (key == "msgstr[0]" && plural && (part == PLURAL))) {
        if (hasstr)
            return fault("a second msgstr for one msgid");
        part = STR;
        hasstr = 1;
        to = &e.str;
    } else if (plural && (part == STR || part == OTHERSTR) && key.compare(0, 7, "msgstr[") == 0 && key.back() == ']' &&
               key.size() > 8 && key.find_first_not_of("0123456789", 7) == key.size() - 1) {
        // The number in the brackets needs at least one digit; its order is not checked, as these
        // strings are dropped.
        part = OTHERSTR;
        std::string drop;
        return string(rest, drop);
    } else if (key == "msgstr" && plural) {
        return fault("a plural entry's translations are msgstr[0], msgstr[1] ..., not msgstr");
    } else {
        return fault("\"" + key + "\" is not expected here");
    }
    return string(rest, *to);
}

} // namespace

int readpo(const unsigned char* data, size_t n, const char* file, std::vector<Poentry>& entries, std::string& why)
{
    entries.clear();
    Poreader r;
    r.file = file;
    r.out = &entries;
    std::string text((const char*)data, n);
    // The whole text is checked before any of it is parsed. With no NUL in it, the parser can walk
    // each line as a C string and take the 0 at its end as the end of the line.
    for (size_t i = 0, line = 1; i < n;) {
        long c = utf8char(text, i);
        line += c == '\n';
        if (c <= 0) {
            why = std::string(file) + ":" + std::to_string(line) + ": " +
                  (c ? "the text is not UTF-8" : "the text holds a NUL byte");
            return 1;
        }
    }
    size_t at = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    int bad = 0;
    while (at < n && !bad) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = n;
        // Counted before any check, so that a fault names the line it is on.
        r.line++;
        std::string ln = text.substr(at, end - at);
        // For a last line with no newline this is n + 1, which ends the loop just as n does.
        at = end + 1;
        if (ln.size() > POLINEMAX) {
            bad = r.fault("the line is longer than " + std::to_string((int)POLINEMAX) + " bytes");
            break;
        }
        if (!ln.empty() && ln.back() == '\r')
            ln.pop_back();
        size_t lead = ln.find_first_not_of(" \t");
        if (lead == std::string::npos)
            continue;
        const char* p = ln.c_str() + lead;
        if (p[0] == '#') {
            // "#," flags: a fuzzy entry is not used, as gettext's msgfmt leaves it out
            if (p[1] == ',' && strstr(p, "fuzzy"))
                r.nextfuzzy = 1;
            continue; // "#~" obsolete entries, "#|" previous wordings and other comments
        }
        // A bare string continues the last keyword's string, so the pieces are joined with nothing
        // between them. Those after msgid_plural or a later msgstr[N] are checked and dropped like
        // their first piece.
        if (p[0] == '"') {
            if (r.part == Poreader::NONE)
                bad = r.fault("a string with no msgid or msgstr before it");
            else if (r.part == Poreader::PLURAL || r.part == Poreader::OTHERSTR) {
                std::string drop;
                bad = r.string(p, drop);
            } else
                bad = r.string(p, r.part == Poreader::CTXT ? r.e.ctxt : r.part == Poreader::ID ? r.e.id : r.e.str);
            continue;
        }
        // The keyword ends at a blank or at the quote itself, so msgid"text" is read like msgid
        // "text".
        size_t k = strcspn(p, " \t\"");
        bad = r.keyword(std::string(p, k), p + k);
    }
    // No keyword follows the last entry to close it. After a fault this is skipped, so the first
    // message stands.
    if (!bad)
        bad = r.finish();
    if (bad) {
        why = r.why;
        entries.clear();
    }
    return bad;
}

int codepagenamed(const char* name)
{
    static const struct {
        const char* name;
        int page;
    } names[] = {{"ISO-8859-1", LATIN1}, {"latin1", LATIN1}, {"ISO-8859-15", LATIN9}, {"latin9", LATIN9}};
    // Letter case is ignored: "Latin1" and "iso-8859-1" both give LATIN1.
    for (const auto& n : names)
        if (strcasecmp(n.name, name) == 0)
            return n.page;
    return -1;
}

const char* codepagename(int codepage) { return codepage == LATIN9 ? "ISO-8859-15" : "ISO-8859-1"; }

std::string tocodepage(const std::string& utf8, int codepage, long* lost)
{
    std::string out;
    *lost = 0;
    for (size_t i = 0; i < utf8.size();) {
        long c = utf8char(utf8, i);
        int b = c < 0 ? -1 : pagebyte(c, codepage);
        // Malformed UTF-8 is reported as U+FFFD, the replacement character, since it has no number
        // of its own. Later losses leave *lost as it is.
        if (b < 0 && !*lost)
            *lost = c < 0 ? 0xfffd : c;
        out += b < 0 ? '?' : (char)b;
    }
    return out;
}

std::string toutf8(const std::string& text, int codepage)
{
    std::string out;
    for (unsigned char b : text)
        pututf8(out, pagechar(b, codepage));
    return out;
}

const char* scriptword(const std::string& text)
{
    for (size_t at = 0; (at = text.find_first_not_of(" \n", at)) != std::string::npos;) {
        // For the last word the search gives npos, which min() cuts to the text's length. Whole
        // words are compared: "a } b" is caught, "a} b" is not.
        size_t n = std::min(text.find_first_of(" \n", at), text.size()) - at;
        for (const char* w : {"}", "=EOF="})
            if (text.compare(at, n, w) == 0)
                return w;
        at += n;
    }
    return nullptr;
}

std::vector<std::string> localelangs(const char* locale)
{
    std::vector<std::string> langs;
    if (!locale || !*locale || strcmp(locale, "C") == 0 || strcmp(locale, "POSIX") == 0 ||
        strncmp(locale, "C.", 2) == 0)
        return langs;
    std::string name = locale, modifier;
    // The modifier is taken off before the charset, because it stands after it: cutting at the dot
    // first would lose it. "sr_RS.UTF-8@latin" gives sr_RS@latin, sr@latin, sr_RS, sr.
    size_t at = name.find('@');
    if (at != std::string::npos) {
        modifier = name.substr(at);
        name.erase(at);
    }
    name.erase(std::min(name.find('.'), name.size()));
    size_t under = name.find('_');
    if (!modifier.empty())
        langs.push_back(name + modifier);
    if (under != std::string::npos && !modifier.empty())
        langs.push_back(name.substr(0, under) + modifier);
    langs.push_back(name);
    if (under != std::string::npos)
        langs.push_back(name.substr(0, under));
    return langs;
}

std::vector<std::string> envlangs()
{
    const char* locale = nullptr;
    // An empty variable counts as unset, and the search goes on to the next one.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!locale || !*locale)
            locale = getenv(var);
    std::string system = systemlanguage();
    std::vector<std::string> langs = localelangs(locale && *locale ? locale : system.c_str());
    const char* list = getenv("LANGUAGE");
    // No languages from the locale means it is C or the like, and then LANGUAGE has no say.
    if (langs.empty() || !list)
        return langs;
    std::vector<std::string> first;
    // With LANGUAGE "sv:de_AT" the list begins sv, de_AT, de, and the locale's own languages
    // follow. The colon is stepped over only where there is one, so p stops at the final 0. A
    // language may come twice, which does no harm as pick() takes the first that has a file.
    for (const char* p = list; *p;) {
        size_t k = strcspn(p, ":");
        for (const std::string& l : localelangs(std::string(p, k).c_str()))
            first.push_back(l);
        p += k + (p[k] == ':');
    }
    first.insert(first.end(), langs.begin(), langs.end());
    return first;
}

Lang::Lang() : codepage(LATIN1) { code[0] = 0; }

// The old language is dropped first, so each early return leaves the game's own words. name must
// not point into code, which is emptied before name is read. codepage must be set beforehand: the
// texts are converted here once, and a later change of it needs another call.
int Lang::setlang(const char* name)
{
    texts.clear();
    code[0] = 0;
    if (!*name)
        return 0;
    if (const char* why = foldernamefault(name, sizeof code - 1)) {
        fprintf(stderr, "vek: language \"%s\" refused: %s; the game's own words are shown\n", shown(name).text, why);
        return 1;
    }
    std::string path = std::string("lang/") + name + ".po";
    std::vector<unsigned char> data;
    int got = readbounded(path.c_str(), data, POMAX);
    if (got != READ_OK) {
        fprintf(stderr, "vek: %s: %s; the game's own words are shown\n", shown(path.c_str()).text,
                got == READ_CANNOTOPEN ? "no such translation"
                : got == READ_TOOLONG  ? "the translation is longer than 16 MB"
                                       : "cannot read the translation");
        return 1;
    }
    std::vector<Poentry> entries;
    std::string why;
    if (readpo(data.data(), data.size(), path.c_str(), entries, why)) {
        fprintf(stderr, "vek: %s; the game's own words are shown\n", shown(why.c_str()).text);
        return 1;
    }
    for (const Poentry& e : entries) {
        if (!e.ctxt.empty())
            continue; // the game's texts have no context
        long lost;
        // The key is converted too, because tr() is asked with the game's 8-bit wording. The next
        // call sets lost anew, so the warning concerns the translation alone.
        std::string id = tocodepage(e.id, codepage, &lost);
        std::string str = tocodepage(e.str, codepage, &lost);
        if (lost)
            fprintf(stderr, "vek: %s:%d: the character U+%04lX is not in the font's code page (%s): it is shown as ?\n",
                    shown(path.c_str()).text, e.line, lost, codepagename(codepage));
        if (const char* w = scriptword(str))
            fprintf(stderr, "vek: %s:%d: the translation holds the word \"%s\", which would end a script's text; "
                            "the game's own words are shown there\n", shown(path.c_str()).text, e.line, w);
        else
            texts[id] = str;
    }
    // Set last, so a code that is not empty means its file was read through without a fault.
    snprintf(code, sizeof code, "%s", name);
    return 0;
}

void Lang::findlangs()
{
    have.clear();
    std::error_code ec;
    // With ec given, a lang folder that is missing makes an empty list instead of throwing.
    for (const auto& f : std::filesystem::directory_iterator("lang", ec)) {
        std::string name = f.path().filename().string();
        // A file called just ".po" has no language in its name and is passed over.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".po") == 0) {
            name.erase(name.size() - 3);
            if (!foldernamefault(name.c_str(), sizeof code - 1))
                have.push_back(name);
        }
    }
    // A directory is listed in no set order.
    std::sort(have.begin(), have.end());
}

void Lang::pick(const std::vector<std::string>& langs)
{
    // The file is opened just to see that it is there. The first one that opens settles the
    // choice: if setlang() then finds a fault in it, no later language is tried.
    for (const std::string& l : langs)
        if (!foldernamefault(l.c_str(), sizeof code - 1))
            if (FILE* f = fopen(("lang/" + l + ".po").c_str(), "rb")) {
                fclose(f);
                setlang(l.c_str());
                return;
            }
    setlang("");
}

// A translation returned here points into texts, so it must not be kept past the next setlang(),
// which clears them.
const char* Lang::tr(const char* text) const
{
    if (texts.empty())
        return text;
    auto found = texts.find(text); // compared as it stands: looking up makes no string
    return found == texts.end() ? text : found->second.c_str();
}
