// Tiledmap: a map of the Tiled editor as tmx2vek reads it, whether it came
// from a TMX (XML) or a TMJ (JSON) file: its tilesets, its layers in drawing
// order with their cells, and its objects. The readers fill it; the converter
// (tmxmap.cpp) and the sheet builder (tilesheet.cpp) take what they need.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

const uint32_t FLIPBITS = 0xF0000000u; // Tiled's flip and rotation flags in the top bits of a gid
const uint32_t FLIPH = 0x80000000u, FLIPV = 0x40000000u, FLIPD = 0x20000000u;

// What a map may hold before it is refused: nesting (XML elements, or JSON
// objects and arrays) as deep as tinyxml2 allows, and layers, whose cells
// cost 64 KB each on a full-sized map.
enum { MAXDEPTH = 100, MAXLAYERS = 256 };
const size_t MAXFILE = 64u << 20; // the largest map, tileset or picture file read

// A custom property, its value as text ("true", "12", "down").
struct Tprop {
    std::string name, value;
};

struct Tframe {
    long tileid, duration;
};

// A tile of a tileset that carries properties or an animation.
struct Ttile {
    long id;
    std::vector<Tprop> props;
    std::vector<Tframe> frames;
};

struct Ttileset {
    uint32_t firstgid;
    std::string name;                // the source file, or the name of an internal tileset
    long tilew, tileh, tilecount, columns, margin, spacing;
    std::string image;               // the picture's path, relative to the current folder; "" for none
    long imagew, imageh;             // as the tileset says (0 when it does not)
    int hastrans;
    unsigned trans;                  // 0xRRGGBB shown transparent, when hastrans
    int collection;                  // tiles with pictures of their own
    std::vector<Ttile> tiles;
};

struct Tobject {
    std::string name, templ;
    double x, y;
    int badpos;                      // the position is not a number
    int tile;                        // a tile object, placed by its bottom-left corner
    std::vector<Tprop> props;
};

// A tile layer, object layer or image layer; group layers are flattened into
// the list, their visibility and opacity passed on to what they hold.
struct Tlayer {
    std::string kind;                // "layer", "objectgroup" or "imagelayer"
    std::string name;
    int visible;
    double opacity;
    std::vector<Tprop> props;
    std::vector<uint32_t> gids;      // width x height of the map, row by row
    std::vector<Tobject> objects;
    std::string fault;               // why the cells could not be read; refused only when the layer is used
};

struct Tiledmap {
    long width, height;
    std::vector<Tprop> props;
    std::vector<Ttileset> sets;
    std::vector<Tlayer> layers;
    std::vector<std::string> warnings;
};

// The readers: 0, or 1 with the cause in why (one line).
int readtmxfile(const char* path, Tiledmap& t, std::string& why);
int readtmjfile(const char* path, Tiledmap& t, std::string& why);

// Shared by both readers: the map's orientation, tile size and size (sized 0
// when width and height are not both valid numbers, else in t) are ones the
// game can show. 0, or 1 with why.
int checkhead(const char* orientation, int infinite, long tilew, long tileh, int sized, Tiledmap& t, std::string& why);
// The tileset a gid belongs to: the one with the greatest firstgid not above it.
const Ttileset* tilesetof(const std::vector<Ttileset>& sets, uint32_t gid);
// A whole number, optionally signed, and nothing else; within lo..hi.
int parseint(const char* text, long lo, long hi, long& out);
// A layer as both readers begin it, its cells and objects still to come.
Tlayer newlayer(const std::string& kind, const std::string& name, int visible, double opacity,
                const std::vector<Tprop>& props);
// Case-blind comparison of names (layer names as Tiled users type them).
int samename(const std::string& a, const char* b);
// Decodes layer data bytes (base64, maybe compressed): shared by TMX and TMJ.
int decodegids(const char* text, const char* compression, const std::string& layer, size_t count,
               std::vector<uint32_t>& gids, std::string& why);
// A map, tileset or picture file whole into data: 0, or 1 with the cause
// in why ("cannot open", "not a regular file": a named pipe or a device is
// never opened for reading, so nothing can make the tool wait for ever).
int readregular(const std::string& path, std::string& data, std::string& why);
// Adds a layer to t, or refuses the map when it already holds MAXLAYERS.
int addlayer(Tiledmap& t, const Tlayer& layer, std::string& why);
// An external TSX tileset into ts (its firstgid and name already set).
int loadtsx(const std::string& path, Ttileset& ts, std::string& why);
// A file named by a map or tileset is relative to the file that names it.
std::string beside(const std::string& file, const char* source);
