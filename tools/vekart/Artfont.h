// Artfont: the game's font from its text source (data/art/font.txt, every
// glyph as rows of '#' and '.'), written as the Allegro datafile
// gfx/myfont.dat that Gfx::init loads for every text the game shows; the
// glyph of byte N is the font's character N.
#pragma once
#include <string>
#include <vector>

// Characters 32-126 must all be drawn; the letters of the code page's upper
// half (160-255: Latin-1's accented letters, or another 8-bit page's) may be.
enum { FONTFIRST = 32, FONTLAST = 126, FONTUPPER = 160, FONTTOP = 255, FONTMAXH = 32, FONTMAXW = 32 };

struct Glyph {
    int w;                      // width with the spacing column added
    int defined;
    int line;
    std::vector<std::string> rows;  // '#' ink, '.' none; w characters each
};

class Artfont {
public:
    int height;
    Glyph glyphs[FONTTOP + 1];
    std::string err;

    Artfont();
    int load(const char* path);       // 0, or 1 with err = "file:line: cause"
    std::vector<unsigned char> datafile(const char* objname) const;
    void glyphrange(std::vector<unsigned char>& data, int first, int last) const;
};
