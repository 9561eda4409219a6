// veklint's checks of a game's translations: the texts the game shows
// (found by the script walk, the tables and the menu), the template made of
// them for translators, and every lang/*.po read as the game reads it.
#include "gfx/Gfx.h"
#include "gui/menusys.h"
#include "lint.h"
#include "shell/Files.h"
#include "state/Lang.h"
#include "state/gamevars.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

// The tables keep text in fixed arrays that may be filled to the last byte without a terminator,
// so the length is bounded by the array's own size N.
template <size_t N> static std::string field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

// At least four digits, as code points are usually written: 0xE9 gives "00E9" and 0x20AC gives
// "20AC".
static std::string hex(long c)
{
    char t[16];
    snprintf(t, sizeof t, "%04lX", c);
    return t;
}

// Sets codepage as well as adding texts, so it has to run before languages and pot, which both
// convert with it.
void Lint::tabletexts()
{
    engine.config("gamedata/game.ini");
    std::string page = engine.configstring("startup", "codepage", "ISO-8859-1");
    codepage = codepagenamed(page.c_str());
    if (codepage < 0) {
        report(path("gamedata/game.ini"), 0, 0, 1,
               "[startup] codepage \"" + page + "\" is none the game knows (ISO-8859-1, ISO-8859-15)");
        // After the error the checks go on with Latin-1, so that the conversions later still have
        // a valid code page.
        codepage = LATIN1;
    }
    // Entry 0 of the items is passed over, and the note gives an item's own index. Party members
    // start at index 0 but are numbered from 1 in their notes.
    for (size_t k = 1; k < gamevars.items.size(); k++) {
        const Item& it = gamevars.items[k];
        std::string n = "item " + std::to_string(k);
        // The -1 for answers marks a text that is not laid out in the script's box, so fits does
        // not measure its translation.
        texts.push_back({field(it.name), "gamedata/items.dat", 0, n + ": its name", -1});
        texts.push_back({field(it.desc), "gamedata/items.dat", 0, n + ": its description", -1});
        texts.push_back({field(it.desc2), "gamedata/items.dat", 0, n + ": its description's second line", -1});
    }
    for (size_t k = 0; k < gamevars.party.size(); k++)
        texts.push_back({field(gamevars.party[k].name), "gamedata/players.dat", 0,
                         "party member " + std::to_string(k + 1) + ": the name", -1});
    // menuwords ends with a null pointer, while the options have a count.
    for (int k = 0; menuwords[k]; k++)
        texts.push_back({menuwords[k], "", 0, "the game menu", -1});
    for (int k = 0; k < noptionwords; k++)
        texts.push_back({optionwords[k], "", 0, "the options screen", -1});
    // Empty fields must go: in a PO file the empty msgid is the header, so pot would write a
    // second one.
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const Linttext& t) { return t.id.empty(); }),
                texts.end());
}

// One warning for each character of text that the font has no glyph for.
void Lint::drawable(const std::string& file, int line, const std::string& text, const std::string& what)
{
    // Until the engine has started there is no glyph table to ask, and every character would seem
    // to be missing.
    if (!engine.started)
        return;
    std::string lacked;
    for (unsigned char b : text)
        if (!gfx.glyph[b] && lacked.find((char)b) == std::string::npos) {
            // Remembered so that a character used ten times in one text gives one warning.
            lacked += (char)b;
            report(file, line, line ? 1 : 0, 0,
                   what + " \"" + toutf8(text, codepage) + "\" holds \"" + toutf8(std::string(1, (char)b), codepage) +
                       "\", which the font (gfx/myfont.dat) cannot draw: it is drawn as ?");
        }
}

// A translation of a text or question laid out in the box as the game
// writes it: a warning when it runs out of the bottom; an answer's, when it
// is longer than the one word an answer is.
void Lint::fits(const std::string& file, int line, const std::string& str, const Linttext& text)
{
    // Both measures come from the game's font; a height of 0 ends the layout check below.
    int height = engine.fontheight(), space = engine.textwidth(" ");
    if (text.note == "an answer" && str.size() > sizeof scripting.word - 1)
        report(file, line, 1, 0,
               "the translation of an answer is " + std::to_string(str.size()) + " characters long: only its first " +
                   std::to_string(sizeof scripting.word - 1) + " are shown");
    if (text.answers < 0 || !height)
        return;
    // Follows the words as the script reader would: spaces and newlines only separate, and a run
    // of them counts once.
    Boxtext box;
    for (size_t at = 0; (at = str.find_first_not_of(" \n", at)) != std::string::npos;) {
        size_t n = std::min(str.find_first_of(" \n", at), str.size()) - at;
        // A word is cut to what the script's word buffer holds, less its terminator. The position
        // still moves on by the full length, so the cut tail is not measured as a word of its own.
        std::string w = str.substr(at, std::min(n, sizeof scripting.word - 1));
        at += n;
        // A lone { takes no room in the box.
        if (w != "{")
            box.word(engine.textwidth(w.c_str()), space);
    }
    if (box.overflows(height, text.answers))
        report(file, line, 1, 0,
               "the translation needs " + std::to_string(box.lines + text.answers) + " lines" +
                   (text.answers ? " with its answers" : "") + " and runs out of the bottom of its box (" + text.file +
                   ":" + std::to_string(text.line) + "), which holds " + std::to_string(Boxtext::room(height)));
}

// Needs the full list of texts and the code page, so it runs after the scripts and tables have
// been read. The game's own texts are checked against the font first, then each translation.
void Lint::languages()
{
    // emplace keeps the first text with a given wording. The pointers stay good because texts does
    // not change in this method.
    std::map<std::string, const Linttext*> known;
    for (const Linttext& t : texts) {
        known.emplace(t.id, &t);
        drawable(t.file.empty() ? path("gfx/myfont.dat") : path(t.file), t.line, t.id,
                 t.file.empty() ? "the menu's word" : "the text");
    }
    // With an error code, a missing lang folder gives an empty walk instead of an exception: a
    // game without translations gets no report.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(path("lang"), ec))
        if (f.path().extension() == ".po")
            files.push_back(f.path());
    // The folder is walked in no fixed order; sorting keeps the reports the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string file = f.string();
        std::vector<unsigned char> data;
        std::vector<Poentry> entries;
        std::string why;
        if (readbounded(file.c_str(), data, POMAX) != READ_OK) {
            report(file, 0, 0, 1, "cannot be read, or is longer than 16 MB: the game shows its own words");
            continue;
        }
        if (readpo(data.data(), data.size(), file.c_str(), entries, why)) {
            // why reads "FILE:LINE: cause". The search starts after the file name, which may hold
            // colons itself; atoi takes the line and colon + 2 skips to the cause.
            size_t colon = why.find(':', file.size() + 1);
            report(file, atoi(why.c_str() + file.size() + 1), 1, 1,
                   why.substr(colon + 2) + ": the game shows its own words in this language");
            continue;
        }
        std::map<std::string, int> translated;
        for (const Poentry& e : entries) {
            // Shared by both conversions and read after the second, so the warning below is about
            // the translation and not the msgid.
            long lost;
            std::string id = tocodepage(e.id, codepage, &lost), str = tocodepage(e.str, codepage, &lost);
            // Left out of translated as well, so the same text without a context is still reported
            // as missing.
            if (!e.ctxt.empty()) {
                report(file, e.line, 1, 0, "an entry with a msgctxt: the game's texts have none, so it is never shown");
                continue;
            }
            // Ids are compared in the game's code page, the form the texts are kept in. An entry
            // counts as present even if it draws a warning below.
            translated[id] = e.line;
            if (!known.count(id))
                report(file, e.line, 1, 0,
                       "no text of the game reads \"" + e.id +
                           "\" any more: this translation is stale (make the template again and merge it)");
            if (lost)
                report(file, e.line, 1, 0,
                       "the translation holds a character (U+" + hex(lost) +
                           ") that the font's code page " + codepagename(codepage) + " has not: it is shown as ?");
            if (const char* w = scriptword(str))
                report(file, e.line, 1, 0,
                       std::string("the translation holds the word \"") + w +
                           "\", which would end a script's text: the game leaves it out and shows its own words");
            drawable(file, e.line, str, "the translation");
            if (known.count(id))
                fits(file, e.line, str, *known[id]);
        }
        // The pointer test lets only the first text of each wording through, so a word used in
        // five places is reported missing once.
        for (const Linttext& t : texts)
            if (!translated.count(t.id) && known[t.id] == &t)
                report(file, 0, 0, 0,
                       "no translation of \"" + toutf8(t.id, codepage) + "\" (" +
                           (t.file.empty() ? std::string("the menu") : t.file + (t.line ? ":" + std::to_string(t.line) : "")) +
                           "): it is shown as written");
    }
}

// A string as a PO file writes it.
static std::string postring(const std::string& s)
{
    // Only quotes, backslashes, tabs and newlines are escaped; the bytes of UTF-8 characters pass
    // through unchanged.
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? "\\\"" : c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : std::string(1, c);
    return out + "\"";
}

// Groups equal wordings into one entry, as a PO file may hold a msgid only once, and lists all
// places and notes above it.
std::string Lint::pot() const
{
    // The entry with the empty msgid is the PO header; its charset line tells tools how to read
    // the rest.
    std::string out = "# The texts of the game in " + dir +
                      ", for translators: copy to lang/CODE.po (or open in Poedit) and translate.\n"
                      "msgid \"\"\nmsgstr \"\"\n"
                      "\"Project-Id-Version: " +
                      fs::path(dir).filename().string() +
                      "\\n\"\n\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Content-Transfer-Encoding: 8bit\\n\"\n";
    // The map sorts by wording, so this list keeps the order in which the texts were first found.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Linttext*>> at;
    for (const Linttext& t : texts) {
        if (!at.count(t.id))
            order.push_back(t.id);
        at[t.id].push_back(&t);
    }
    for (const std::string& id : order) {
        out += "\n";
        std::string refs, notes;
        for (const Linttext* t : at[id]) {
            // The whole comment line is compared, so equal notes from several places are written
            // once.
            if (!t->note.empty() && notes.find("#. " + t->note + "\n") == std::string::npos)
                notes += "#. " + t->note + "\n";
            if (!t->file.empty())
                refs += " " + t->file + (t->line ? ":" + std::to_string(t->line) : "");
        }
        // Words that stand in no file, such as the menu's, get no reference line.
        out += notes + (refs.empty() ? "" : "#:" + refs + "\n");
        out += "msgid " + postring(toutf8(id, codepage)) + "\nmsgstr \"\"\n";
    }
    return out;
}
