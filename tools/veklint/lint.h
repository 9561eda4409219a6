// veklint's checks: loads a game folder's settings, tables, maps, pictures
// and songs through the engine, reads its scripts, and reports in the
// compiler convention what will go wrong at start-up or in the game's tick.
#pragma once
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "engine.h"
#include "script/Vekscrpt.h"

struct Lintreport {
    std::string file;
    int line, col; // line 0: a file without lines, such as a map
    int error; // 1 error, 0 warning
    std::string message;
    std::string text() const; // "FILE:LINE:COL: error: message", or "FILE: error: message"
};

struct Lintmap {
    std::string name;   // its name inside MAPS/, as scripts name it: "TOWN.VEK", "inn/CELLAR.VEK"
    std::string script; // its script file's name inside MAPS/
    std::vector<Engineent> entities;
    std::vector<unsigned char> ground, collision; // empty for a map whose pictures are refused
    int bare;           // tile 0 of its sheet is all mask colour: a cell of ground 0 shows the background
    int tilecount; // tiles in its tile sheet (256 when it did not load)
};

// A text the game shows that a translation may give in another language:
// its wording in the game's 8-bit code page, and where it stands.
struct Linttext {
    std::string id;
    std::string file; // "" for the menu's own words
    int line;         // 0 in a file without lines (the tables)
    std::string note; // what it is, for the translator, or ""
    int answers;      // a text's or question's words: the lines of answers under them; else -1
};

// A text laid out in the script's box as Gfx::textbox writes it, word by word.
struct Boxtext {
    int x = TEXTBOXX + 6, y = TEXTBOXY + 4, lines = 1;
    void word(int wide, int space)
    {
        if (x + wide > TEXTBOXX + TEXTBOXW - 4) {
            x = TEXTBOXX + 12;
            y += 10;
            lines++;
        }
        x += wide + space;
    }
    // It runs out of the bottom of the box with more lines of answers under it.
    int overflows(int height, int more) const { return height && y + 10 * more + height > TEXTBOXY + TEXTBOXH; }
    static int room(int height) { return (TEXTBOXH - 4 - height) / 10 + 1; } // lines 10 pixels apart from y + 4
};

class Lint {
public:
    std::string dir; // the game folder, as given
    std::deque<Lintmap> maps; // grows while scripts are read; the checks keep pointers into it
    std::set<std::string> tried; // every map name loaded, whether it loaded or not
    int mapfiles = 0; // map files found under MAPS/ and its subfolders, loaded or not
    std::set<std::string> created; // variables some script creates with "int"
    std::set<std::string> given;   // items some script gives
    std::map<std::string, std::set<std::string>> arrivals; // per map, the entities changemap puts the player on
    Engine engine;
    std::vector<Lintreport> reports;
    std::vector<Linttext> texts; // every text of the game, in the order the checks find them
    int codepage = 0;            // the font's, from gamedata/game.ini

    // The template for translators (.pot, UTF-8) of the texts found.
    std::string pot() const;

    // Lints the game folder; returns the number of errors.
    int game(const std::string& gamedir);

    void report(const std::string& file, int line, int col, int error, const std::string& message);
    // The map of that name, loaded as a changemap loads it when no map
    // found so far has it; nullptr when there is no such file or the game
    // refuses it (reported at the map).
    const Lintmap* findmap(const std::string& name);
    std::string path(const std::string& inside) const; // dir + "/" + inside
    int errors() const;
    int warnings() const;

    // What the engine said, one report a line, on file (at line and col).
    void said(const std::string& file, int line, int col, int error, const std::string& lead);
private:
    void settings(const std::string& sound); // sound: what sound said of soundsys.ini
    void startup();
    void effects();
    void readmaps();
    void loadmap(const std::string& name);
    void scripts();
    void tabletexts();  // the item and party names, and the menu's words
    void languages();   // every lang/*.po: read, stale and missing entries, characters the font lacks
    void drawable(const std::string& file, int line, const std::string& text, const std::string& what);
    void fits(const std::string& file, int line, const std::string& str, const Linttext& text);
    void reach(const Lintmap& m);
    void script(const std::string& name, const std::vector<const Lintmap*>& users);
};
