// veklint's checks: reads a game folder's maps, item table and scripts and
// reports, in the compiler convention, what will go wrong when the scripts
// run in the game's tick: missing sections, files, items and variables.
#pragma once
#include <set>
#include <string>
#include <vector>

struct Lintreport {
    std::string file;
    int line, col;
    int error; // 1 error, 0 warning
    std::string message;
    std::string text() const; // "FILE:LINE:COL: error: message"
};

// One entity of a map as the checks need it.
struct Lintentity {
    std::string name;
    int touch, solid;
};

struct Lintmap {
    std::string name;   // the file name in MAPS/, such as "TOWN.VEK"
    std::string script; // its script file's name
    std::vector<Lintentity> entities;
};

// The width of a text in the game's font, for the text box's lines; without
// the font (or the game library) the text box checks are skipped.
class Lintfont {
public:
    int loaded = 0;
    int height = 0;
    int space = 0;
    void* font = nullptr;
    int load(const std::string& path); // 1 when the font could be loaded
    int width(const std::string& text) const;
    ~Lintfont();
};

class Lint {
public:
    std::string dir; // the game folder, as given
    std::vector<Lintmap> maps;
    std::set<std::string> items;   // names in the item table
    std::set<std::string> created; // variables some script creates with "int"
    Lintfont font;
    std::vector<Lintreport> reports;

    // Lints every map's script in the game folder; returns the number of errors.
    int game(const std::string& gamedir);

    void report(const std::string& file, int line, int col, int error, const std::string& message);
    const Lintmap* findmap(const std::string& name) const;
    std::string path(const std::string& inside) const; // dir + "/" + inside
    int errors() const;
    int warnings() const;

private:
    void readmaps();
    void readitems();
    void script(const std::string& name, const std::vector<const Lintmap*>& users);
};
