// vekart: the project's asset tool. Turns the picture and font sources of
// data/art/ into the tile sheets, backgrounds, script pictures, sprite sheet
// and font the game loads, and the PNGs and tilesets Tiled uses.
#include "Artfont.h"
#include "Artsource.h"
#include "Charsheet.h"
#include "common/toolkit.h"
#include "gfx/Pngfile.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

// Runs one mode per call: main shows help or starts Allegro, then picks the mode from the first
// word together with the exact argument count. The draw, tsx and font modes load a text source
// into an Artsource or Artfont object, build the result in memory and then write it; charsheet
// instead edits an existing sheet and writes it back. Every mode function returns 0 for success
// and nonzero for failure, having already printed the reason, and main passes that value on as the
// exit status.
static const char* usage =
    "usage: vekart draw SOURCE.txt OUT.pcx [--png OUT.png]   pictures and sheets (24-bit PCX, or PNG\n"
    "                                                        when OUT ends in .png)\n"
    "       vekart tsx SOURCE.txt OUT.tsx                    a Tiled tileset for a tile sheet\n"
    "       vekart font SOURCE.txt OUT.dat                   the font datafile (object \"myfont\")\n"
    "       vekart charsheet SHEET.png SPRITES S [--order DIRS] [--key RRGGBB]\n"
    "                 a character sheet (three walking frames for each of four directions) into\n"
    "                 the sprite sheet SPRITES as sprite S; DIRS names its rows top to bottom\n"
    "                 (default down,left,right,up); pixels less than half opaque, and those of\n"
    "                 colour RRGGBB, are transparent\n"
    "The source format is described in docs/vekart.md.\n";

// One line for a refused source or output; the words from the source are
// printed with their control characters escaped. Returns 1.
static int refuse(const std::string& why)
{
    fputs("vekart: ", stderr);
    putshown(stderr, why.c_str());
    fputc('\n', stderr);
    return 1;
}

// Writes a whole output file, so that a failed run leaves no half file.
static int writefile(const char* path, const void* data, size_t n)
{
    std::string why;
    if (writeatomic(path, data, n, why)) {
        return refuse(why);
    }
    return 0;
}

// Copies the loaded pixels row by row into a new 24-bit bitmap, which the caller must destroy.
// NULL means the bitmap could not be created.
static BITMAP* tobitmap(const Artsource& art)
{
    BITMAP* bmp = create_bitmap_ex(24, art.w, art.h);
    if (!bmp)
        return NULL;
    for (int y = 0; y < art.h; y++)
        for (int x = 0; x < art.w; x++) {
            // Each pixel is packed as 0xRRGGBB: 0xFF8000 splits into red 255, green 128 and blue
            // 0. The cast widens the index before the multiplication.
            unsigned c = art.px[(size_t)y * art.w + x];
            putpixel(bmp, x, y, makecol24(c >> 16, (c >> 8) & 255, c & 255));
        }
    return bmp;
}

// An output named *.png is written as PNG, anything else as PCX.
static int ispng(const char* path)
{
    size_t n = strlen(path);
    // The length test keeps the pointer inside the string and also demands something before the
    // extension: "a.png" has 5 characters and passes, while a bare ".png" counts as PCX.
    return n > 4 && !strcasecmp(path + n - 4, ".png");
}

// A picture as PNG or as a 24-bit PCX, whole or not at all.
static int writepicture(const char* out, BITMAP* bmp)
{
    if (ispng(out))
        return savepng(out, bmp);
    // The PCX is saved beside its target and takes the final name only after a successful save,
    // because || skips replacefile when save_pcx fails. On failure the temporary file is removed.
    std::string tmp = std::string(out) + ".tmp";
    int bad = save_pcx(tmp.c_str(), bmp, NULL) != 0 || replacefile(tmp.c_str(), out) < 0;
    if (bad) {
        remove(tmp.c_str());
        fprintf(stderr, "vekart: %s: cannot write the PCX picture\n", out);
    }
    return bad;
}

// Writes the main output and, when png is not NULL, a second copy as PNG. The second is tried only
// after the first succeeded, and its failure still fails the run although the first output stays.
static int drawpicture(const char* src, const char* out, const char* png)
{
    Artsource art;
    if (art.load(src)) {
        return refuse(art.err);
    }
    BITMAP* bmp = tobitmap(art);
    if (!bmp) {
        fprintf(stderr, "vekart: %s: out of memory for a %dx%d picture\n", src, art.w, art.h);
        return 1;
    }
    int bad = writepicture(out, bmp);
    if (!bad && png)
        bad = savepng(png, bmp);
    destroy_bitmap(bmp);
    return bad;
}

// Tile names are written with underscores for spaces.
static std::string spaced(const char* name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '_')
            c = ' ';
    return s;
}

// Builds the whole tileset text in one string before anything is written, so a refused source
// leaves out untouched.
static int maketsx(const char* src, const char* out)
{
    Artsource art;
    if (art.load(src)) {
        return refuse(art.err);
    }
    // The tileset and its image share the output's bare name: "maps/town.tsx" gives "town", and so
    // the image "town.png". With no folder in that name, Tiled looks for the PNG beside the
    // tileset.
    std::string base = out;
    size_t slash = base.rfind('/');
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".tsx") == 0)
        base.resize(base.size() - 4);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    char line[512];
    snprintf(line, sizeof line,
             "<tileset version=\"1.10\" tiledversion=\"1.10.2\" name=\"%s\" tilewidth=\"%d\" tileheight=\"%d\" "
             "tilecount=\"%zu\" columns=\"%d\">\n",
             base.c_str(), art.cellw, art.cellh, art.cells.size(), art.cells_across());
    x += line;
    snprintf(line, sizeof line, " <image source=\"%s.png\" trans=\"ff00ff\" width=\"%d\" height=\"%d\"/>\n", base.c_str(),
             art.w, art.h);
    x += line;
    for (size_t t = 0; t < art.cells.size(); t++) {
        const Artcell& c = art.cells[t];
        // Cells neither drawn nor named get no entry. The id is the cell's index rather than a
        // running count, so leaving one out does not renumber the tiles after it.
        if (!c.drawn && !c.name[0])
            continue;
        snprintf(line, sizeof line, " <tile id=\"%zu\">\n  <properties>\n", t);
        x += line;
        if (c.animated)
            x += "   <property name=\"animated\" type=\"bool\" value=\"true\"/>\n";
        if (c.upper)
            x += "   <property name=\"upper\" type=\"bool\" value=\"true\"/>\n";
        snprintf(line, sizeof line, "   <property name=\"name\" value=\"%s\"/>\n  </properties>\n", spaced(c.name).c_str());
        x += line;
        // Tiled shows the game's animation: each frame 12 ticks of 1/40 s
        if (c.animated) {
            // A tick of 1/40 s is 25 ms, and 12 of them make the 300 ms given here. The second
            // frame is the next cell in the sheet, t + 1.
            snprintf(line, sizeof line,
                     "  <animation>\n   <frame tileid=\"%zu\" duration=\"300\"/>\n   <frame tileid=\"%zu\" duration=\"300\"/>\n"
                     "  </animation>\n",
                     t, t + 1);
            x += line;
        }
        x += " </tile>\n";
    }
    x += "</tileset>\n";
    return writefile(out, x.data(), x.size());
}

// The object name given to datafile must be the one asked for on reading back, or the check below
// would reject a good font.
static int makefont(const char* src, const char* out)
{
    Artfont f;
    if (f.load(src)) {
        return refuse(f.err);
    }
    std::vector<unsigned char> bytes = f.datafile("myfont");
    if (writefile(out, bytes.data(), bytes.size()))
        return 1;
    // read it back the way the game does, so a bad file never ships
    DATAFILE* d = load_datafile_object(out, "myfont");
    // Both a failed load and an object of another type count as bad. The object is unloaded before
    // the file is removed, and the error leaves no output behind.
    int bad = !d || d->type != DAT_FONT;
    if (d)
        unload_datafile_object(d);
    if (bad) {
        remove(out);
        fprintf(stderr, "vekart: %s: Allegro cannot load the font just written\n", out);
    }
    return bad;
}

// vekart charsheet SHEET.png SPRITES SPRITE [--order DIRS] [--key RRGGBB]
static int putcharacter(int argc, char** argv)
{
    const char* order = "down,left,right,up";
    long key = -1;
    // Options come in pairs after the sprite number. With 9 arguments k takes the values 5 and 7;
    // main lets only odd counts through, so no option arrives without its value.
    for (int k = 5; k + 1 < argc; k += 2) {
        char* end = nullptr;
        if (!strcmp(argv[k], "--order")) {
            order = argv[k + 1];
            continue;
        }
        if (!strcmp(argv[k], "--key"))
            key = strtol(argv[k + 1], &end, 16);
        // end is still null here unless --key was parsed, so this one test refuses unknown options
        // as well as bad colours. "ff00ff" passes, while "fff" fails on its length and "ff00fg" on
        // the letter left over.
        if (!end || *end || strlen(argv[k + 1]) != 6)
            return refuse(format("charsheet: %s %s: not --order DIRECTIONS or --key RRGGBB", argv[k], argv[k + 1]));
    }
    char* end;
    long sprite = strtol(argv[4], &end, 10);
    // Leftover characters, as in "12a", are caught by *end. An empty word leaves nothing over, so
    // it needs the comparison with the start of the word.
    if (*end || end == argv[4] || sprite > 100000)
        return refuse(format("charsheet: sprite %s is not a number", argv[4]));
    std::string why;
    // The sheet is both read from and written back to argv[3]. The bitmap returned belongs to this
    // function, and writepicture picks the format from the same name.
    BITMAP* b = charsheet(argv[2], argv[3], (int)sprite, order, key, why);
    if (!b)
        return refuse(why);
    int bad = writepicture(argv[3], b);
    destroy_bitmap(b);
    return bad;
}

int main(int argc, char** argv)
{
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        fputs(usage, argc < 2 ? stderr : stdout);
        // Help that was asked for goes to standard output with status 0; a call without arguments
        // gets the same text on standard error with status 1.
        return argc < 2;
    }
    // Must come before any mode creates or loads a bitmap. SYSTEM_NONE needs no display, so the
    // tool can run in a plain build, and atexit lets Allegro clean up on every normal exit.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "vekart: cannot start Allegro\n");
        return 1;
    }
    std::string mode = argv[1];
    if (mode == "draw" && argc == 4)
        return drawpicture(argv[2], argv[3], NULL);
    if (mode == "draw" && argc == 6 && !strcmp(argv[4], "--png"))
        return drawpicture(argv[2], argv[3], argv[5]);
    if (mode == "tsx" && argc == 4)
        return maketsx(argv[2], argv[3]);
    if (mode == "font" && argc == 4)
        return makefont(argv[2], argv[3]);
    // The required words make 5 arguments and each option adds 2, so a valid count is odd: 5, 7 or
    // 9. Anything that matches no mode falls through to the usage text and status 1.
    if (mode == "charsheet" && argc >= 5 && argc % 2 == 1)
        return putcharacter(argc, argv);
    fputs(usage, stderr);
    return 1;
}
