// Vekmap: one game map file (MAPS/*.VEK) held field by field, read from and
// written to a map of the Tiled editor (TMX or TMJ, with their tilesets) or a
// map file, with the tile sheet tmx2vek builds when the map's tilesets are
// not laid out as the game's sheet. The tmx2vek tool and its tests use it;
// the game itself reads maps in Map::load.
#pragma once
#include "map/Map.h"
#include "tiledmap.h"
#include <cstdint>
#include <string>
#include <vector>

enum { SHEETW = 128, SHEETH = 512, ANIMLIMIT = 128 }; // animated ground tiles lie below ANIMLIMIT
const unsigned MASKRGB = 0xFF00FF;
const unsigned char OUTSIDE = 1; // the collision byte of the cells beyond a map that can be walked out of

// One 25-byte entity record of a map file, in the file's field order.
class Maprecord {
public:
    char name[16];
    int16_t sprite;
    int8_t xpos;
    int8_t ypos;
    uint8_t wander;
    uint8_t touch;
    uint8_t active;
    uint8_t solid;
    uint8_t facing;
};

class Vekmap {
public:
    char title[16];
    char scriptname[16];
    char tilename[16];
    char backname[16];
    unsigned char ground[MAPCELLS];
    unsigned char upper[MAPCELLS];
    unsigned char collision[MAPCELLS];
    std::vector<Maprecord> entities;
    int built;                         // the sheet below was built from the tilesets
    std::vector<unsigned> sheet;       // SHEETW x SHEETH, 0xRRGGBB, tile t at ((t % 8) * 16, (t / 8) * 16)
    int tiles;                         // tiles of the built sheet in use, tile 0 aside
    std::string why;                   // the cause of the last refusal, one line
    std::vector<std::string> warnings; // what looks wrong but did not stop the conversion

    Vekmap();
    void clear();
    // Each returns 0, or 1 with the cause in why; a refused read leaves the
    // map cleared, a refused write leaves no file.
    int readtmx(const char* path);     // a TMX, or a TMJ when the name ends in .tmj or .json
    int readvek(const char* path);
    int writevek(const char* path);
    // The map file and, for a built sheet, the sheet and (when the map names
    // none) a black background: into gfxdir, or else GFX/ beside the MAPS/
    // folder the map lies in (at any depth), or beside the map's folder.
    // Names the map does not give come from the map file's name.
    int writegame(const char* path, const char* gfxdir);
    // The TMX refers to tileset for the ground and upper layers and, when it
    // is given, to collisionset for the collision layer (else to tileset).
    int writetmx(const char* path, const char* tileset, const char* collisionset);
    std::vector<unsigned char> bytes();
    // The map file's bytes decoded from data, as a read map file would be.
    int frombytes(const std::vector<unsigned char>& data);
};

// What the cells of the collision grid beyond a map of w x h cells hold:
// OUTSIDE when a free cell lies on its right or bottom edge, so that no one
// walks off the painted map onto the background; 0 (as a map made to the
// grid's full size has them) when the map is framed and none can get out.
unsigned char beyond(const unsigned char* collision, long w, long h);

// Builds the sheet for the picture layers of t: each distinct stack of tiles
// in a cell (ground: the layers under the entities, upper: those over them)
// becomes one tile, and m.ground, m.upper and the animation table are filled.
int buildsheet(Vekmap& m, const Tiledmap& t, const std::vector<const Tlayer*>& ground,
               const std::vector<const Tlayer*>& upper);
// 1 when a property of that name (in any case) is true.
int flagged(const std::vector<Tprop>& props, const char* name);
// The ids of a tileset's tiles with the property animated = true.
std::vector<long> animatedids(const Ttileset& ts);

// Names shared by the way in and the way back.
struct Facingname {
    const char* name;
    int facing;
};
inline const Facingname facings[] = {{"down", 0}, {"left", 3}, {"up", 6}, {"right", 9}};
const char* facingname(int facing);

// The custom properties of an entity object, their ranges and defaults.
enum { PSPRITE, PWANDER, PTOUCH, PACTIVE, PSOLID, PFACING, NPROPS };
struct Entprop {
    const char* name;
    long lo, hi, value;
};
inline const Entprop entprops[NPROPS] = {
    {"sprite", -32768, 32767, 0}, {"wander", 0, 255, 0}, {"touch", 0, 255, 0},
    {"active", 0, 255, 1},        {"solid", 0, 255, 1},  {"facing", 0, 9, 0},
};

// The map properties and the 16-byte fields they fill.
struct Mapprop {
    const char* name;
    char (Vekmap::*field)[16];
};
inline const Mapprop mapprops[] = {
    {"title", &Vekmap::title},
    {"scriptname", &Vekmap::scriptname},
    {"tilename", &Vekmap::tilename},
    {"backname", &Vekmap::backname},
};

// The three tile layers of a map made for the game's sheet and their grids.
struct Layerdef {
    const char* name;
    unsigned char (Vekmap::*grid)[MAPCELLS];
};
inline const Layerdef layerdefs[] = {
    {"ground", &Vekmap::ground},
    {"upper", &Vekmap::upper},
    {"collision", &Vekmap::collision},
};
