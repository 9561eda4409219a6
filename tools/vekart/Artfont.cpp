// Artfont: reads the glyph source and packs it into an unpacked Allegro
// datafile with one monochrome font object (big-endian, one range 32-126).
// Each glyph gets one empty column on its right: the space between letters.
#include "Artfont.h"
#include "Artsource.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>

// Parses the font's text into a table of glyphs indexed by character code, then packs the table
// into bytes. Loading must succeed before packing: it sets the height that all glyphs share and
// makes sure that 32 to 126 are drawn, and the packing indexes the rows without checking them. The
// upper characters are optional, so they are packed as runs of neighbours that exist. An object
// takes one load, since its table is not emptied and a second would find its characters already
// drawn.
Artfont::Artfont()
{
    height = 0;
    for (Glyph& g : glyphs) {
        g.w = 0;
        g.defined = 0;
        g.line = 0;
    }
}

static std::string where(const char* path, size_t line)
{
    return std::string(path) + ":" + std::to_string(line) + ": ";
}

// Returns 1 so that a caller can set the message and fail in one return statement.
static int bad(std::string& err, const std::string& msg)
{
    err = msg;
    return 1;
}

int Artfont::load(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = std::string(path) + ": cannot open the file";
        return 1;
    }
    std::vector<std::string> text;
    std::string line;
    // Stripping line ends and trailing blanks makes CRLF files read alike, and turns a line of
    // spaces into the empty line that ends a glyph.
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        text.push_back(line);
    }
    for (size_t i = 0; i < text.size(); i++) {
        // A glyph row may begin with '#' too, but rows are consumed by the inner loop below and do
        // not reach this test.
        if (text[i].empty() || text[i][0] == '#')
            continue;
        std::vector<std::string> words = splitwords(text[i]);
        // Counted from 1 for messages, and taken now because reading the rows moves i on.
        size_t at = i + 1;
        if (words[0] == "height") {
            // A word that is not a number gives 0 from atoi and so fails the range test.
            int v = words.size() == 2 ? atoi(words[1].c_str()) : 0;
            if (v < 1 || v > FONTMAXH)
                return bad(err, where(path, at) + "\"height\" takes a number 1.." + std::to_string(FONTMAXH));
            height = v;
            continue;
        }
        // A character from 160 up arrives as two UTF-8 bytes: C3 A9 gives 3 << 6 | 0x29 = 233. The
        // limit of three digits for "code" keeps atoi far from overflow.
        int code = -1;
        const std::string& x = words.size() == 2 ? words[1] : words[0];
        if (words[0] == "char" && words.size() == 2 && x.size() == 1)
            code = (unsigned char)x[0];
        else if (words[0] == "char" && words.size() == 2 && x.size() == 2 && (x[0] & 0xe0) == 0xc0 &&
                 (x[1] & 0xc0) == 0x80)
            code = (x[0] & 0x1f) << 6 | (x[1] & 0x3f);
        else if (words[0] == "code" && words.size() == 2 && x.find_first_not_of("0123456789") == std::string::npos &&
                 x.size() <= 3)
            code = atoi(x.c_str());
        else
            return bad(err, where(path, at) + "expected \"height N\", \"char X\" (X one character of Latin-1, in "
                                              "UTF-8) or \"code N\"");
        if (!height)
            return bad(err, where(path, at) + "glyph before the \"height\" line");
        // Besides refusing the gap between the two ranges, this keeps code a valid index into
        // glyphs.
        if (code < FONTFIRST || (code > FONTLAST && code < FONTUPPER) || code > FONTTOP)
            return bad(err, where(path, at) + "character " + std::to_string(code) + " is outside 32..126 and 160..255");
        Glyph& g = glyphs[code];
        if (g.defined)
            return bad(err, where(path, at) + "character " + std::to_string(code) + " is drawn twice (first at line " +
                         std::to_string(g.line) + ")");
        std::vector<std::string> rows;
        // Rows end at an empty line or at one with a blank in it, so a following "char B" ends the
        // glyph without an empty line between.
        while (i + 1 < text.size() && !text[i + 1].empty() && text[i + 1].find_first_of(" \t") == std::string::npos) {
            i++;
            const std::string& r = text[i];
            if (r.find_first_not_of("#.") != std::string::npos)
                return bad(err, where(path, i + 1) + "glyph rows hold only '#' and '.'");
            // rows[0] already carries its spacing column while r does not, hence the 1 added here.
            if (!rows.empty() && r.size() + 1 != rows[0].size())
                return bad(err, where(path, i + 1) + "row is " + std::to_string(r.size()) + " wide, expected " +
                             std::to_string(rows[0].size() - 1));
            if (r.size() + 1 > FONTMAXW)
                return bad(err, where(path, i + 1) + "glyph wider than " + std::to_string(FONTMAXW - 1));
            // The added '.' is the spacing column: "###" is stored as "###." and gets the width 4.
            rows.push_back(r + ".");
        }
        // As height is at least 1 here, a match also means that rows[0] exists for the width
        // below.
        if ((int)rows.size() != height)
            return bad(err, where(path, at) + "expected " + std::to_string(height) + " rows, found " + std::to_string(rows.size()));
        g.rows = rows;
        g.w = (int)rows[0].size();
        g.defined = 1;
        g.line = (int)at;
    }
    // Gathers all the undrawn characters, so that one message names them together.
    std::string missing;
    for (int c = FONTFIRST; c <= FONTLAST; c++)
        if (!glyphs[c].defined)
            missing += missing.empty() ? std::to_string(c) : " " + std::to_string(c);
    if (!missing.empty())
        return bad(err, std::string(path) + ": no glyph for character(s) " + missing);
    return 0;
}

// Highest byte first, as the datafile format wants: 1 becomes 0, 0, 0, 1.
static void put32(std::vector<unsigned char>& out, unsigned v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((unsigned char)(v >> s));
}

static void put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back((unsigned char)(v >> 8));
    out.push_back((unsigned char)v);
}

// Puts the first letter in the top byte so that put32 writes the letters in reading order; s needs
// at least four characters.
static unsigned tag(const char* s)
{
    return (unsigned)(unsigned char)s[0] << 24 | (unsigned)(unsigned char)s[1] << 16 | (unsigned)(unsigned char)s[2] << 8 |
           (unsigned char)s[3];
}

// One range of the font: its first and last character (each with a glyph),
// then every glyph's width, height and rows of bits.
void Artfont::glyphrange(std::vector<unsigned char>& data, int first, int last) const
{
    data.push_back(1); // monochrome
    put32(data, (unsigned)first);
    put32(data, (unsigned)last);
    for (int c = first; c <= last; c++) {
        const Glyph& g = glyphs[c];
        put16(data, (unsigned)g.w);
        put16(data, (unsigned)height);
        // Rows are padded to whole bytes: a width of 8 takes one, a width of 9 two.
        int stride = (g.w + 7) / 8;
        for (int y = 0; y < height; y++)
            for (int b = 0; b < stride; b++) {
                unsigned char bits = 0;
                for (int k = 0; k < 8; k++) {
                    int x = b * 8 + k;
                    // The leftmost pixel is the highest bit, so "#.#." becomes 0xA0. The width
                    // test comes first because the padding bits lie beyond the end of the row.
                    if (x < g.w && g.rows[y][x] == '#')
                        bits |= (unsigned char)(0x80 >> k);
                }
                data.push_back(bits);
            }
    }
}

std::vector<unsigned char> Artfont::datafile(const char* objname) const
{
    // Neighbouring drawn characters share a range and a gap starts a new one: 224, 225 and 228
    // give 224-225 and 228-228. No range may span an undrawn character, as glyphrange would index
    // rows that are not there.
    std::vector<std::pair<int, int>> ranges = {{FONTFIRST, FONTLAST}};
    for (int c = FONTUPPER; c <= FONTTOP; c++)
        if (glyphs[c].defined && (c == FONTUPPER || !glyphs[c - 1].defined))
            ranges.push_back({c, c});
        else if (glyphs[c].defined)
            ranges.back().second = c;
    std::vector<unsigned char> data;
    put16(data, 0);  // the "new" font format: a list of ranges follows
    put16(data, (unsigned)ranges.size());
    for (const auto& r : ranges)
        glyphrange(data, r.first, r.second);
    std::vector<unsigned char> out;
    put32(out, tag("slh."));
    put32(out, tag("ALL."));
    put32(out, 1);
    put32(out, tag("prop"));
    // In an Allegro datafile an object's properties stand before the object, so the name precedes
    // the font data.
    put32(out, tag("NAME"));
    std::string name = objname;
    put32(out, (unsigned)name.size());
    out.insert(out.end(), name.begin(), name.end());
    put32(out, tag("FONT"));
    // The format stores a packed and an unpacked size; the data is not compressed, so both are the
    // same.
    put32(out, (unsigned)data.size());
    put32(out, (unsigned)data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
