// Artsource: reads one hand-editable picture source of data/art/ (a palette
// of one-character colours, then tiles, sprite frames and pictures drawn as
// rows of those characters) into an RGB canvas that vekart writes out.
#pragma once
#include <map>
#include <string>
#include <vector>

// KEEP marks a pixel of a picture that draws nothing (the '.' of a row).
enum : unsigned { MASKRGB = 0xff00ff, KEEP = 0xffffffffu };
enum { MAXCELLS = 4096, MAXSIDE = 4096 };

// A picture kept by "define" for later "stamp" commands, in colours.
struct Picture {
    int w, h;
    std::vector<unsigned> px;
};

// What the source said about one cell of the sheet's grid.
struct Artcell {
    char name[32];
    int drawn;     // 1 once a block has drawn into the cell
    int animated;  // the tile alternates with the next one
    int upper;     // drawn for the map's upper layer (a hint for map authors)
    int line;      // source line of the block that drew it (for messages)
};

class Artsource {
public:
    int w, h;            // canvas size, set by "sheet"
    int cellw, cellh;    // grid cell size ("tile" and "frame" blocks)
    std::vector<unsigned> px;  // 0xRRGGBB, row by row
    std::vector<Artcell> cells;
    unsigned colour[256];
    int defined[256];
    int sprite;          // current "sprite" row, -1 before the first
    std::string err;     // "file:line: cause" after a failed load
    std::map<std::string, Picture> stamps;

    Artsource();
    int load(const char* path);   // 0, or 1 with err set
    int cells_across() const { return cellw > 0 ? w / cellw : 0; }

private:
    struct Lines {
        std::string file;
        std::vector<std::string> text;
    };
    int readfile(const char* path, Lines& out);
    int run(Lines& src, int depth);
    int fail(const Lines& src, size_t line, const char* fmt, ...);
    int command(Lines& src, size_t& i, std::vector<std::string>& words, int depth);
    int block(Lines& src, size_t& i, std::vector<std::string>& words, size_t first,
              int x, int y, int bw, int bh, int derived);
    int rows(Lines& src, size_t& i, std::vector<std::string>& out);
    int finish(const Lines& src);
    void resolve(const std::vector<std::string>& r, Picture& p);
    int drawpic(const Lines& src, size_t at, const Picture& p, int x, int y, int scale, int repw, int reph, int mirrored);
};

// Splits a line at spaces and tabs.
std::vector<std::string> splitwords(const std::string& line);
