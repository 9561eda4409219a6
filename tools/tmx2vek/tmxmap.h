// Vekmap: one game map file (MAPS/*.VEK) held field by field, read from and
// written to a map of the Tiled editor (TMX, with TSX tilesets) or a map file.
// The tmx2vek tool and its tests use it; the game itself reads maps in Map::load.
#pragma once
#include "map/Map.h"
#include <cstdint>
#include <string>
#include <vector>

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
    std::string why;                   // the cause of the last refusal, one line
    std::vector<std::string> warnings; // what looks wrong but did not stop the conversion

    Vekmap();
    void clear();
    // Each returns 0, or 1 with the cause in why; a refused read leaves the
    // map cleared, a refused write leaves no file.
    int readtmx(const char* path);
    int readvek(const char* path);
    int writevek(const char* path);
    // The TMX refers to tileset for the ground and upper layers and, when it
    // is given, to collisionset for the collision layer (else to tileset).
    int writetmx(const char* path, const char* tileset, const char* collisionset);
    std::vector<unsigned char> bytes();
    // The map file's bytes decoded from data, as a read map file would be.
    int frombytes(const std::vector<unsigned char>& data);
};
