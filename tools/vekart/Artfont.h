// Artfont: the game's font from its text source (data/art/font.txt, every
// glyph as rows of '#' and '.'), written as the Allegro datafile
// gfx/myfont.dat that Gfx::init loads for every text the game shows.
#pragma once
#include <string>
#include <vector>

enum { FONTFIRST = 32, FONTLAST = 126, FONTMAXH = 32, FONTMAXW = 32 };

struct Glyph {
    int w;                      // width with the spacing column added
    int defined;
    int line;
    std::vector<std::string> rows;  // '#' ink, '.' none; w characters each
};

class Artfont {
public:
    int height;
    Glyph glyphs[FONTLAST + 1];
    std::string err;

    Artfont();
    int load(const char* path);       // 0, or 1 with err = "file:line: cause"
    std::vector<unsigned char> datafile(const char* objname) const;
};
