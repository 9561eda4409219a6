// Artsource: the reader of vekart's picture sources. Each command line or
// block draws straight into the canvas, in file order, so later blocks may
// copy, mirror or recolour what earlier ones drew (docs/vekart.md).
#include "Artsource.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Turns the text of a picture source into pixels of one canvas, px, plus a record per grid cell.
// load reads the lines, run hands each command to command(), and the drawing commands go through
// block, resolve and drawpic; finish makes the one check that has to wait until everything is
// drawn. Palette, current sprite row, stamps and canvas are members shared with included files, so
// "sheet" must come before drawing and a colour before the rows that use it. The first error sets
// err and unwinds as 1 through the callers, leaving the canvas partly drawn. load resets nothing,
// so an object is meant for one source.
static const char* colnames[12] = {"d0", "d1", "d2", "l0", "l1", "l2", "u0", "u1", "u2", "r0", "r1", "r2"};

// Runs of blanks count as one separator and leading blanks are skipped, so no empty word comes
// out. A blank line gives an empty list, which run skips.
std::vector<std::string> splitwords(const std::string& line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            i++;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            i++;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A whole decimal number in [lo, hi]; 0 when the word is not one.
static int number(const std::string& word, int lo, int hi, int* out)
{
    // Nine characters at most keep the value within an int, so atoi cannot overflow. The output is
    // written only on success, which lets callers keep a default such as scale = 1 when the word
    // is refused.
    if (word.empty() || word.size() > 9)
        return 0;
    // A minus sign alone is refused, and so is a plus sign, since it is not a digit. Negative
    // values matter to "shift", whose lower bounds are below zero.
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size())
        return 0;
    for (size_t k = i; k < word.size(); k++)
        if (word[k] < '0' || word[k] > '9')
            return 0;
    int v = atoi(word.c_str());
    if (v < lo || v > hi)
        return 0;
    *out = v;
    return 1;
}

// The position in colnames is the frame's column in a sprite row: l1 is 4 and r0 is 9. -1 also
// serves "frame" as the sign that its list of targets has ended.
static int framecolumn(const std::string& word)
{
    for (int c = 0; c < 12; c++)
        if (word == colnames[c])
            return c;
    return -1;
}

Artsource::Artsource()
{
    // A width of 0 means that no "sheet" line has been read; command and load both test for it.
    // The 16x16 cell stands unless "sheet" gives another.
    w = h = 0;
    cellw = cellh = 16;
    sprite = -1;
    memset(colour, 0, sizeof colour);
    memset(defined, 0, sizeof defined);
}

// Takes a line index from 0 and prints it from 1. It always returns 1, so a caller can record the
// cause and leave in one statement. Overlong texts are cut to the buffers.
int Artsource::fail(const Lines& src, size_t line, const char* fmt, ...)
{
    char msg[400];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    char head[600];
    snprintf(head, sizeof head, "%s:%zu: ", src.file.c_str(), line + 1);
    err = std::string(head) + msg;
    return 1;
}

// Trailing blanks and carriage returns are dropped, so files with either kind of line ending read
// alike and a line of blanks becomes empty, which is what ends a block. Leading blanks stay.
int Artsource::readfile(const char* path, Lines& out)
{
    out.file = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = std::string(path) + ": cannot open the file";
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        out.text.push_back(line);
    }
    return 0;
}

int Artsource::load(const char* path)
{
    Lines src;
    if (readfile(path, src))
        return 1;
    if (run(src, 0))
        return 1;
    // Reached with no size when the source holds only comments, colours or nothing, since a
    // drawing command before "sheet" has already failed.
    if (w == 0) {
        err = std::string(path) + ": no \"sheet\" line gives the picture's size";
        return 1;
    }
    return finish(src);
}

int Artsource::run(Lines& src, int depth)
{
    // The index is passed on by reference: a command that owns rows moves it to its last row, and
    // the loop's own step then lands on the line after the block.
    for (size_t i = 0; i < src.text.size(); i++) {
        const std::string& line = src.text[i];
        // A comment needs '#' in the first column. This applies only between commands: inside a
        // block, a line starting with '#' and holding no blank is read as a row.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> words = splitwords(line);
        if (words.empty())
            continue;
        if (command(src, i, words, depth))
            return 1;
    }
    return 0;
}

// Reads the rows of a block: the lines after line i up to an empty line or
// a line with a space in it (rows never hold one; commands always do).
int Artsource::rows(Lines& src, size_t& i, std::vector<std::string>& out)
{
    // The index stops on the last row taken and does not move when there are none. Looking one
    // line ahead leaves the next command for run to read.
    while (i + 1 < src.text.size() && !src.text[i + 1].empty() &&
           src.text[i + 1].find_first_of(" \t") == std::string::npos) {
        i++;
        out.push_back(src.text[i]);
    }
    return 0;
}

int Artsource::command(Lines& src, size_t& i, std::vector<std::string>& words, int depth)
{
    const std::string& cmd = words[0];
    // Messages and the recorded source line need the header's place, but reading rows moves i, so
    // it is saved first.
    size_t at = i;
    int n, x, y, bw, bh;
    if (cmd == "include") {
        if (words.size() != 2)
            return fail(src, at, "\"include\" takes one file name");
        // The top file runs at depth 0, so includes can nest eight levels. A file that includes
        // itself ends here with an error instead of recursing without end.
        if (depth >= 8)
            return fail(src, at, "includes nest too deep");
        // The name is taken relative to the including file, not the working directory: "b.txt"
        // included from data/art/a.txt opens data/art/b.txt.
        std::string dir = src.file;
        size_t slash = dir.rfind('/');
        std::string path = (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + words[1];
        Lines inc;
        if (readfile(path.c_str(), inc))
            return fail(src, at, "cannot open the included file %s", path.c_str());
        // No message is added on failure, because err already names the included file and its
        // line.
        return run(inc, depth + 1);
    }
    if (cmd == "colour") {
        if (words.size() < 3 || words[1].size() != 1)
            return fail(src, at, "\"colour\" takes one character and a colour RRGGBB");
        // '.' is never marked as defined, so code that accepts it in rows has to test for it
        // separately, and "recolour" cannot name it.
        unsigned char c = (unsigned char)words[1][0];
        if (c == '.' || c < 33 || c > 126)
            return fail(src, at, "'%c' cannot name a colour ('.' is transparent)", c);
        const std::string& hex = words[2];
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return fail(src, at, "colour '%s' is not six hexadecimal digits", hex.c_str());
        unsigned rgb = (unsigned)strtoul(hex.c_str(), NULL, 16);
        // For example fa02fa gives 31, 0, 31 after the shifts and is refused, while fa04fa keeps
        // one step of green and passes. Exact ff00ff is accepted: a character with that colour
        // paints transparency over what is there, which '.' in a row does not.
        unsigned r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
        // 16-bit screens keep 5-6-5 bits: anything that rounds to magenta would vanish
        if (rgb != MASKRGB && r >> 3 == 31 && g >> 2 == 0 && b >> 3 == 31)
            return fail(src, at, "colour %s turns into the mask colour at 16 bits", hex.c_str());
        // Rows become RGB values when they are read, so giving a character a new colour affects
        // only later blocks, not pixels or stamps already made.
        colour[c] = rgb;
        defined[c] = 1;
        return 0;
    }
    if (cmd == "sheet") {
        if (w)
            return fail(src, at, "the sheet's size is already set");
        if (words.size() != 3 && words.size() != 6)
            return fail(src, at, "\"sheet\" takes a width and a height, and optionally \"cell\" W H");
        // The width may already be stored when the height is refused, so both go back to 0, the
        // "no sheet yet" state.
        if (!number(words[1], 1, MAXSIDE, &w) || !number(words[2], 1, MAXSIDE, &h)) {
            w = h = 0;
            return fail(src, at, "sheet size out of range 1..%d", (int)MAXSIDE);
        }
        if (words.size() == 6) {
            if (words[3] != "cell" || !number(words[4], 1, MAXSIDE, &cellw) || !number(words[5], 1, MAXSIDE, &cellh))
                return fail(src, at, "expected \"cell\" W H after the sheet size");
        }
        // Whole cells let a cell number be split by remainder and division without a partial
        // column: 128x64 with 16x16 cells gives 8 across, 4 down, 32 cells.
        if (w % cellw || h % cellh || (w / cellw) * (h / cellh) > MAXCELLS)
            return fail(src, at, "the sheet is not a whole number of at most %d cells", (int)MAXCELLS);
        // The canvas starts fully transparent, and the value-initialised cells start with no name,
        // not drawn and without flags.
        px.assign((size_t)w * h, MASKRGB);
        cells.assign((size_t)(w / cellw) * (h / cellh), Artcell());
        return 0;
    }
    if (!w)
        return fail(src, at, "\"%s\" before the \"sheet\" line", cmd.c_str());
    if (cmd == "clear" || cmd == "rect" || cmd == "gradient") {
        x = y = 0;
        bw = w;
        bh = h;
        size_t first = 1;
        if (cmd != "clear") {
            // Position and size are each bounded first and then their sums, so the pixel loops
            // below need no clipping.
            if (words.size() < 6 || !number(words[1], 0, w, &x) || !number(words[2], 0, h, &y) ||
                !number(words[3], 1, w, &bw) || !number(words[4], 1, h, &bh) || x + bw > w || y + bh > h)
                return fail(src, at, "\"%s\" needs X Y W H inside the %dx%d sheet", cmd.c_str(), w, h);
            first = 5;
        }
        std::vector<unsigned> stops;
        for (size_t k = first; k < words.size(); k++) {
            unsigned char c = (unsigned char)words[k][0];
            if (words[k].size() != 1 || (c != '.' && !defined[c]))
                return fail(src, at, "unknown colour '%s'", words[k].c_str());
            // Here '.' is a real colour, the mask, so "clear ." or "rect" with '.' erases, unlike
            // '.' in a row of a block.
            stops.push_back(c == '.' ? (unsigned)MASKRGB : colour[c]);
        }
        if (stops.empty() || (cmd != "gradient" && stops.size() != 1))
            return fail(src, at, "\"%s\" takes %s", cmd.c_str(), cmd == "gradient" ? "two or more colours" : "one colour");
        // gradients go top to bottom through their colours, dithered 4x4
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int j = 0; j < bh; j++) {
            for (int k = 0; k < bw; k++) {
                unsigned c = stops[0];
                if (stops.size() > 1) {
                    // The last row is bh - 1, so dividing by that makes it reach the last colour
                    // exactly. A one-row area would divide by zero, hence the 1.
                    int span = bh > 1 ? bh - 1 : 1;
                    // Position in sixteenths of a step between colours. With two colours over 16
                    // rows, row 0 gives 0, row 8 gives 8 * 16 / 15 = 8 and row 15 gives 16.
                    int pos = j * (int)(stops.size() - 1) * 16 / span;
                    int seg = pos / 16, frac = pos % 16;
                    // The last row lands on the last colour, which has no successor. It is
                    // expressed as the end of the previous segment, with 16 exceeding every matrix
                    // entry, so the row is solid.
                    if (seg >= (int)stops.size() - 1) {
                        seg = (int)stops.size() - 2;
                        frac = 16;
                    }
                    // A fraction of 8 beats the entries 0 to 7, half the matrix, and 0 beats none.
                    // The matrix is indexed by sheet position, not by position in the area, so the
                    // pattern lines up across neighbouring areas.
                    c = frac > bayer[(y + j) & 3][(x + k) & 3] ? stops[seg + 1] : stops[seg];
                }
                px[(size_t)(y + j) * w + x + k] = c;
            }
        }
        return 0;
    }
    if (cmd == "sprite") {
        if (words.size() != 3 || !number(words[1], 0, h / cellh - 1, &n))
            return fail(src, at, "\"sprite\" takes a row number 0..%d and a name", h / cellh - 1);
        sprite = n;
        return 0;
    }
    if (cmd == "tile") {
        if (words.size() < 3 || !number(words[1], 0, (int)cells.size() - 1, &n))
            return fail(src, at, "\"tile\" takes a number 0..%d and a name", (int)cells.size() - 1);
        if (n == 0)
            return fail(src, at, "tile 0 stays empty on every sheet");
        // Without this, "tile 5 = 3" would take "=" for the name and fail later with a less
        // helpful message.
        if (words[2] == "=" || words[2] == "anim" || words[2] == "upper" || words[2] == "at")
            return fail(src, at, "tile %d needs a name before its options", n);
        if (words[2].size() > 31)
            return fail(src, at, "tile name longer than 31 characters");
        // Whether a cell is a copy has to be known before block runs, because it decides if the
        // cell may have fewer rows than its height.
        int derived = 0;
        for (size_t k = 3; k < words.size(); k++)
            derived |= words[k] == "=";
        Artcell& c = cells[n];
        if (c.drawn)
            return fail(src, at, "tile %d is drawn twice (first at line %d)", n, c.line);
        for (size_t k = 3; k < words.size() && words[k] != "="; k++) {
            if (words[k] == "anim") {
                if (n >= 128)
                    return fail(src, at, "animated tile %d must be below 128", n);
                c.animated = 1;
            }
            c.upper |= words[k] == "upper";
        }
        int across = cells_across();
        // Cell number to pixels: with 8 cells of 16x16 across, tile 10 is column 2, row 1, so it
        // starts at (32, 16).
        if (block(src, i, words, 3, (n % across) * cellw, (n / across) * cellh, cellw, cellh, derived))
            return 1;
        snprintf(c.name, sizeof c.name, "%s", words[2].c_str());
        // Marked only after the block succeeded. While it is being drawn the tile still counts as
        // not drawn, so it cannot name itself as its own source.
        c.drawn = 1;
        c.line = (int)at + 1;
        return 0;
    }
    // Gives a name without drawing, so it also works for tile 0 and for cells filled by "rect",
    // "pic" or "stamp". It replaces an earlier name.
    if (cmd == "name") {
        if (words.size() != 3 || !number(words[1], 0, (int)cells.size() - 1, &n) || words[2].size() > 31)
            return fail(src, at, "\"name\" takes a tile number 0..%d and a name of at most 31 characters",
                        (int)cells.size() - 1);
        snprintf(cells[n].name, sizeof cells[n].name, "%s", words[2].c_str());
        return 0;
    }
    if (cmd == "frame") {
        if (sprite < 0)
            return fail(src, at, "\"frame\" before any \"sprite\" line");
        // Twelve columns must fit, otherwise a frame such as r2, column 11, would get the index of
        // a cell in the next row.
        if (cellw * 12 > w)
            return fail(src, at, "the sheet has no room for 12 frames a row");
        std::vector<int> targets;
        size_t k = 1;
        for (; k < words.size() && framecolumn(words[k]) >= 0; k++)
            targets.push_back(framecolumn(words[k]));
        if (targets.empty())
            return fail(src, at, "\"frame\" takes frame names (d0 d1 d2 l0 l1 l2 u0 u1 u2 r0 r1 r2)");
        int derived = 0;
        for (size_t m = k; m < words.size(); m++)
            derived |= words[m] == "=";
        if (targets.size() > 1 && !derived)
            return fail(src, at, "several frames can only be copied (\"= FRAME\"), not drawn at once");
        for (size_t t = 0; t < targets.size(); t++) {
            // With 12 cells across, l1 of sprite 2 is cell 2 * 12 + 4 = 28.
            int idx = sprite * cells_across() + targets[t];
            Artcell& c = cells[idx];
            if (c.drawn)
                return fail(src, at, "frame %s of sprite %d is drawn twice (first at line %d)", colnames[targets[t]], sprite, c.line);
            size_t keep = i;
            if (block(src, i, words, k, targets[t] * cellw, sprite * cellh, cellw, cellh, derived))
                return 1;
            // Every target reads the same rows, so i goes back to the header between them. After
            // the last one it stays past the rows, where run continues.
            if (t + 1 < targets.size())
                i = keep;
            c.drawn = 1;
            c.line = (int)at + 1;
        }
        return 0;
    }
    if (cmd == "define") {
        if (words.size() != 2)
            return fail(src, at, "\"define\" takes one name");
        std::vector<std::string> r;
        rows(src, i, r);
        if (r.empty())
            return fail(src, at, "\"define %s\" needs rows", words[1].c_str());
        // Width and characters are checked before resolve, which does neither: it takes the first
        // row's length as the width and looks colours up directly. Rows follow the header without
        // gaps, so row j is at line at + 1 + j.
        for (size_t j = 0; j < r.size(); j++) {
            if (r[j].size() != r[0].size())
                return fail(src, at + 1 + j, "row is %d wide, expected %d", (int)r[j].size(), (int)r[0].size());
            for (size_t m = 0; m < r[j].size(); m++) {
                unsigned char c = (unsigned char)r[j][m];
                if (c != '.' && !defined[c])
                    return fail(src, at + 1 + j, "unknown colour '%c' in column %d", c, (int)m + 1);
            }
        }
        // Defining a name again replaces the picture for later stamps.
        resolve(r, stamps[words[1]]);
        return 0;
    }
    if (cmd == "stamp") {
        int scale = 1, mirrored = 0;
        // The name is looked up with count first, because indexing the map with an unknown name
        // would insert an empty picture.
        if (words.size() < 4 || !stamps.count(words[1]) || !number(words[2], 0, w - 1, &x) || !number(words[3], 0, h - 1, &y))
            return fail(src, at, "\"stamp\" takes a defined name and X Y inside the sheet");
        for (size_t k = 4; k < words.size(); k++) {
            if (words[k] == "mirror")
                mirrored = 1;
            else if (words[k] == "scale" && k + 1 < words.size() && number(words[k + 1], 1, 16, &scale))
                k++;
            else
                return fail(src, at, "unknown option \"%s\" (\"mirror\", \"scale N\")", words[k].c_str());
        }
        return drawpic(src, at, stamps[words[1]], x, y, scale, 0, 0, mirrored);
    }
    if (cmd == "pic") {
        if (words.size() < 3 || !number(words[1], 0, w - 1, &x) || !number(words[2], 0, h - 1, &y))
            return fail(src, at, "\"pic\" takes X Y inside the %dx%d sheet", w, h);
        return block(src, i, words, 3, x, y, 0, 0, 0);
    }
    return fail(src, at, "unknown command \"%s\"", cmd.c_str());
}

// Draws one block: the header's options from words[first], then its rows.
// A tile or frame (bw, bh > 0) is a cell of the grid; a "pic" takes its size
// from its rows and may be scaled and repeated over an area.
int Artsource::block(Lines& src, size_t& i, std::vector<std::string>& words, size_t first,
                     int x, int y, int bw, int bh, int derived)
{
    size_t at = i;
    int rowat = 0, scale = 1, repw = 0, reph = 0;
    std::vector<unsigned> base;
    for (size_t k = first; k < words.size(); k++) {
        const std::string& o = words[k];
        if (o == "anim" || o == "upper")
            continue;
        // The bh tests split the options: "at" and "=" belong to grid cells, "scale" and "repeat"
        // to a "pic", whose bh is 0. An option used on the wrong kind falls through to the error.
        if (o == "at" && k + 1 < words.size() && bh && number(words[k + 1], 0, bh - 1, &rowat)) {
            k++;
            continue;
        }
        if (o == "scale" && !bh && k + 1 < words.size() && number(words[k + 1], 1, 16, &scale)) {
            k++;
            continue;
        }
        if (o == "repeat" && !bh && k + 2 < words.size() && number(words[k + 1], 1, w, &repw) &&
            number(words[k + 2], 1, h, &reph)) {
            k += 2;
            continue;
        }
        if (o != "=" || !bh || k + 1 >= words.size())
            return fail(src, at, "unknown or incomplete option \"%s\"", o.c_str());
        // the source cell: a cell number, a frame of this sprite, or SPRITE:FRAME
        const std::string& ref = words[++k];
        int cell, n;
        size_t colon = ref.find(':');
        // A plain number is tried first. Otherwise, with 12 cells across, "3:l1" is row 3, column
        // 4, cell 40, and "l1" alone uses the current sprite row.
        if (number(ref, 0, (int)cells.size() - 1, &n)) {
            cell = n;
        } else {
            int srow = sprite;
            std::string fname = ref;
            if (colon != std::string::npos) {
                if (!number(ref.substr(0, colon), 0, h / cellh - 1, &srow))
                    return fail(src, at, "no sprite row in \"%s\"", ref.c_str());
                fname = ref.substr(colon + 1);
            }
            int col = framecolumn(fname);
            // A row below 0 means a bare frame name came before any "sprite" line. The column test
            // matters on sheets under 12 cells wide, where r0 would otherwise point into the
            // following row.
            if (col < 0 || srow < 0 || col >= cells_across())
                return fail(src, at, "\"%s\" names no tile or frame", ref.c_str());
            cell = srow * cells_across() + col;
        }
        if (!cells[cell].drawn)
            return fail(src, at, "\"%s\" is not drawn yet", ref.c_str());
        int sx = (cell % cells_across()) * cellw;
        int sy = (cell / cells_across()) * cellh;
        // The source is copied out of the canvas, so the changes below work on a private cell and
        // leave the source as it was.
        base.resize((size_t)bw * bh);
        for (int j = 0; j < bh; j++)
            for (int m = 0; m < bw; m++)
                base[(size_t)j * bw + m] = px[(size_t)(sy + j) * w + sx + m];
        // then the changes, in order
        for (k++; k < words.size(); k++) {
            const std::string& op = words[k];
            // Each change reads base and writes next, so no pixel is read after being overwritten.
            // Pixels that a change does not fill, as after "shift", stay transparent.
            std::vector<unsigned> next(base.size(), MASKRGB);
            if (op == "mirror" || op == "flip" || op == "turn") {
                if (op == "turn" && bw != bh)
                    return fail(src, at, "\"turn\" needs a square cell");
                for (int j = 0; j < bh; j++)
                    for (int m = 0; m < bw; m++) {
                        // These find the source pixel for each target pixel. "turn" goes
                        // clockwise: the top right target (bw - 1, 0) reads (0, 0), the old top
                        // left. It swaps the axes, which is why the cell must be square.
                        int fx = op == "mirror" ? bw - 1 - m : op == "flip" ? m : j;
                        int fy = op == "mirror" ? j : op == "flip" ? bh - 1 - j : bw - 1 - m;
                        next[(size_t)j * bw + m] = base[(size_t)fy * bw + fx];
                    }
            } else if (op == "shift" && k + 2 < words.size()) {
                int dx, dy;
                if (!number(words[k + 1], -bw, bw, &dx) || !number(words[k + 2], -bh, bh, &dy))
                    return fail(src, at, "\"shift\" takes two small numbers");
                k += 2;
                for (int j = 0; j < bh; j++)
                    for (int m = 0; m < bw; m++) {
                        // Positive numbers move right and down: with "shift 2 0", column 5 takes
                        // column 3, and columns 0 and 1 become transparent.
                        int fx = m - dx, fy = j - dy;
                        if (fx >= 0 && fx < bw && fy >= 0 && fy < bh)
                            next[(size_t)j * bw + m] = base[(size_t)fy * bw + fx];
                    }
            } else if (op == "recolour") {
                next = base;
                int pairs = 0;
                while (k + 1 < words.size() && words[k + 1].size() == 3 && words[k + 1][1] == '>') {
                    const std::string& p = words[++k];
                    unsigned char a = (unsigned char)p[0], b = (unsigned char)p[2];
                    if (!defined[a] || !defined[b])
                        return fail(src, at, "\"recolour %s\" uses an unknown colour", p.c_str());
                    // The match is against base, not next, so "a>b b>a" swaps two colours instead
                    // of merging them. It compares RGB values, so another character with the same
                    // colour changes too.
                    for (size_t q = 0; q < base.size(); q++)
                        if (base[q] == colour[a])
                            next[q] = colour[b];
                    pairs++;
                }
                if (!pairs)
                    return fail(src, at, "\"recolour\" takes pairs like a>b");
            } else if (op == "at" || op == "anim" || op == "upper") {
                // These options belong to the outer loop. Stepping back one word makes its own
                // increment land on the option again.
                k--;
                break;
            } else {
                return fail(src, at, "unknown change \"%s\"", op.c_str());
            }
            base = next;
        }
    }
    std::vector<std::string> r;
    rows(src, i, r);
    // A cell fixes the width of its rows; a "pic" takes it from its first row.
    int rw = bw ? bw : (r.empty() ? 0 : (int)r[0].size());
    int rh = (int)r.size();
    for (int j = 0; j < rh; j++) {
        if ((int)r[j].size() != rw)
            return fail(src, at + 1 + j, "row is %d wide, expected %d", (int)r[j].size(), rw);
        for (int m = 0; m < rw; m++) {
            unsigned char c = (unsigned char)r[j][m];
            if (c != '.' && !defined[c])
                return fail(src, at + 1 + j, "unknown colour '%c' in column %d", c, m + 1);
        }
    }
    if (bh) {
        // A fresh cell must be filled from row "at" to its bottom: 16 high with "at 4" needs
        // exactly 12 rows. A copied cell may have fewer rows, or none, since they only retouch it.
        if (!derived && rh != bh - rowat)
            return fail(src, at, "expected %d rows, found %d", bh - rowat, rh);
        if (rh > bh - rowat)
            return fail(src, at, "%d rows do not fit below row %d of a %d-row cell", rh, rowat, bh);
    } else if (!rh) {
        return fail(src, at, "a picture needs rows");
    }
    if (bh) {
        // The copy replaces the whole cell, transparent pixels included, and the rows go on top.
        // There '.' leaves the pixel beneath: the copy, or in a fresh cell whatever the canvas
        // already held.
        if (derived)
            for (int j = 0; j < bh; j++)
                for (int m = 0; m < bw; m++)
                    px[(size_t)(y + j) * w + x + m] = base[(size_t)j * bw + m];
        for (int j = 0; j < rh; j++)
            for (int m = 0; m < bw; m++)
                if (r[j][m] != '.')
                    px[(size_t)(y + rowat + j) * w + x + m] = colour[(unsigned char)r[j][m]];
        return 0;
    }
    Picture p;
    resolve(r, p);
    return drawpic(src, at, p, x, y, scale, repw, reph, 0);
}

// KEEP lies outside the 24-bit colours, so a pixel that draws nothing stays distinct from one that
// paints the mask colour. Needs rows of equal length with known characters, which both callers
// check first.
void Artsource::resolve(const std::vector<std::string>& r, Picture& p)
{
    p.w = r.empty() ? 0 : (int)r[0].size();
    p.h = (int)r.size();
    p.px.clear();
    for (const std::string& row : r)
        for (char c : row)
            p.px.push_back(c == '.' ? (unsigned)KEEP : colour[(unsigned char)c]);
}

// Draws a picture at (x, y), each pixel scale x scale, the whole repeated
// over repw x reph when those are set, mirrored left to right on request.
int Artsource::drawpic(const Lines& src, size_t at, const Picture& p, int x, int y, int scale, int repw, int reph,
                       int mirrored)
{
    // The picture must not be empty, as the remainders below divide by its size; both callers make
    // sure of that. A repeat area need not be a multiple of the size: the last copy is cut off,
    // and an area smaller than the picture crops it.
    int pw = p.w * scale, ph = p.h * scale;
    int aw = repw ? repw : pw, ah = reph ? reph : ph;
    // Tested before any pixel is written, so a picture that does not fit is refused whole instead
    // of clipped.
    if (x + aw > w || y + ah > h)
        return fail(src, at, "the picture (%dx%d at %d,%d) runs off the %dx%d sheet", aw, ah, x, y, w, h);
    for (int j = 0; j < ah; j++)
        for (int m = 0; m < aw; m++) {
            // With width 3 and scale 2, m from 0 to 5 gives source columns 0 0 1 1 2 2, or 2 2 1 1
            // 0 0 when mirrored.
            int sx = (m % pw) / scale;
            unsigned c = p.px[(size_t)((j % ph) / scale) * p.w + (mirrored ? p.w - 1 - sx : sx)];
            if (c != KEEP)
                px[(size_t)(y + j) * w + x + m] = c;
        }
    return 0;
}

// Runs after the last command because the second frame of an animated tile may be drawn later in
// the source than the first. An animated tile in the last cell has no next one and fails too.
int Artsource::finish(const Lines& src)
{
    for (size_t t = 0; t < cells.size(); t++) {
        if (!cells[t].animated)
            continue;
        if (t + 1 >= cells.size() || !cells[t + 1].drawn) {
            char msg[300];
            snprintf(msg, sizeof msg, "%s:%d: tile %zu is animated but its second frame %zu is not drawn",
                     src.file.c_str(), cells[t].line, t, t + 1);
            err = msg;
            return 1;
        }
    }
    return 0;
}
