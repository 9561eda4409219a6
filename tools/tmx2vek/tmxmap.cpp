// Vekmap: converting maps drawn in Tiled (layers ground, upper, collision and
// the object layer entities) to the game's map file and back. Every size,
// count, id and name read from a file is checked before it is used.
#include "tmxmap.h"
#include "../common/toolkit.h"
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tinyxml2.h>
#include <zlib.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

const int TILE = 16;        // pixels per tile side, both ways
const int ANIMLIMIT = 128;  // animated ground tiles must lie below this: their table byte is in map row 0
const uint32_t FLIPBITS = 0xF0000000u; // Tiled's flip and rotation flags in the top bits of a gid

// A whole number, optionally signed, and nothing else; within lo..hi.
int parseint(const char* text, long lo, long hi, long& out)
{
    if (!text || !*text)
        return 0;
    char* end;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (*end || errno || v < lo || v > hi)
        return 0;
    out = v;
    return 1;
}

// One tileset of a TMX: where its gids start and which local ids animate.
struct Tileset {
    uint32_t firstgid;
    std::string name;
    std::vector<long> animated;
    long tilecount;
};

const XMLElement* child(const XMLElement* e, const char* name)
{
    return e->FirstChildElement(name);
}

// A property's text: its value attribute, or its element text for the
// multi-line strings that Tiled writes that way.
const char* propvalue(const XMLElement* p)
{
    const char* v = p->Attribute("value");
    if (!v)
        v = p->GetText();
    return v ? v : "";
}

// A property's value as a number: ints and bools as Tiled types them, or the
// same written as plain text.
int propnumber(const XMLElement* p, long lo, long hi, long& out)
{
    const char* v = propvalue(p);
    if (!strcmp(v, "true") || !strcmp(v, "false")) {
        out = v[0] == 't';
        return out >= lo && out <= hi;
    }
    return parseint(v, lo, hi, out);
}

int istrue(const XMLElement* p)
{
    long v;
    return propnumber(p, 0, 1, v) && v == 1;
}

// Reads the tiles of a <tileset> element (inside the TMX or the root of a TSX)
// that carry the property animated = true.
void readtiles(const XMLElement* set, Tileset& ts)
{
    long count;
    ts.tilecount = parseint(set->Attribute("tilecount"), 0, 1L << 28, count) ? count : 0;
    for (const XMLElement* t = set->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        long id;
        const XMLElement* props = child(t, "properties");
        if (!props || !parseint(t->Attribute("id"), 0, 1L << 28, id))
            continue;
        for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property"))
            if (p->Attribute("name", "animated") && istrue(p))
                ts.animated.push_back(id);
    }
}

// Loads the animated tiles of an external tileset file into ts.
int loadtsx(const std::string& path, Tileset& ts, std::string& why)
{
    XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        why = doc.ErrorID() == tinyxml2::XML_ERROR_FILE_NOT_FOUND
                  ? format("tileset %s: cannot open", path.c_str())
                  : format("tileset %s: %s at line %d", path.c_str(), doc.ErrorName(), doc.ErrorLineNum());
        return 1;
    }
    const XMLElement* root = doc.FirstChildElement("tileset");
    if (!root) {
        why = format("tileset %s: no <tileset> element", path.c_str());
        return 1;
    }
    readtiles(root, ts);
    return 0;
}

// A tileset's source is relative to the map that names it (or absolute).
std::string beside(const char* map, const char* source)
{
    return (std::filesystem::path(map).parent_path() / source).string();
}

// Decodes standard base64, skipping the whitespace Tiled puts around it.
int unbase64(const char* text, std::vector<unsigned char>& out)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (const char* c = text; *c; c++) {
        if (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
            continue;
        if (*c == '=') {
            pad++;
            continue;
        }
        const char* at = strchr(alphabet, *c);
        if (!at || pad)
            return 0;
        acc = (acc << 6) | (uint32_t)(at - alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back((unsigned char)(acc >> bits));
        }
    }
    return pad <= 2;
}

// Inflates zlib (gzip 0) or gzip (gzip 1) data; gives at most limit bytes
// and fails on anything longer, so a hostile stream cannot blow up memory.
int inflatebytes(const std::vector<unsigned char>& in, int gzip, size_t limit, std::vector<unsigned char>& out)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK)
        return 0;
    out.assign(limit + 1, 0);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    int rc = inflate(&z, Z_FINISH);
    size_t made = out.size() - z.avail_out;
    inflateEnd(&z);
    out.resize(made);
    return rc == Z_STREAM_END;
}

// Reads the gids of a tile layer's <data>, in any encoding Tiled writes for
// finite maps, into gids (count of them expected).
int readgids(const XMLElement* data, const char* layer, size_t count, std::vector<uint32_t>& gids, std::string& why)
{
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    if (!encoding) {
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            long gid = 0;
            if (t->Attribute("gid") && !parseint(t->Attribute("gid"), 0, 0xFFFFFFFFL, gid)) {
                why = format("layer %s: tile %zu has the gid \"%s\", not a number", layer, gids.size(),
                             t->Attribute("gid"));
                return 1;
            }
            gids.push_back((uint32_t)gid);
        }
    } else if (!strcmp(encoding, "csv")) {
        const char* c = data->GetText();
        while (c && *c) {
            while (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
                c++;
            if (!*c)
                break;
            char* end;
            errno = 0;
            unsigned long long v = strtoull(c, &end, 10);
            if (end == c || *c == '-' || errno || v > 0xFFFFFFFFull) {
                why = format("layer %s: CSV value %zu is not a tile gid", layer, gids.size() + 1);
                return 1;
            }
            gids.push_back((uint32_t)v);
            c = end;
            while (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
                c++;
            if (*c == ',')
                c++;
            else if (*c) {
                why = format("layer %s: CSV value %zu is followed by '%c', not a comma", layer, gids.size(), *c);
                return 1;
            }
        }
    } else if (!strcmp(encoding, "base64")) {
        std::vector<unsigned char> packed, raw;
        if (!unbase64(data->GetText() ? data->GetText() : "", packed)) {
            why = format("layer %s: the base64 data is damaged", layer);
            return 1;
        }
        if (!compression || !*compression)
            raw.swap(packed);
        else if (!strcmp(compression, "zlib") || !strcmp(compression, "gzip")) {
            if (!inflatebytes(packed, compression[0] == 'g', count * 4, raw)) {
                why = format("layer %s: the %s data is damaged or longer than %zu tiles", layer, compression, count);
                return 1;
            }
        } else if (!strcmp(compression, "zstd")) {
            why = format("layer %s: zstd compression is not supported (save with zlib, gzip or none)", layer);
            return 1;
        } else {
            why = format("layer %s: unknown compression \"%s\"", layer, compression);
            return 1;
        }
        if (raw.size() % 4) {
            why = format("layer %s: %zu bytes of tile data, not whole 4-byte gids", layer, raw.size());
            return 1;
        }
        for (size_t i = 0; i + 3 < raw.size(); i += 4)
            gids.push_back((uint32_t)raw[i] | (uint32_t)raw[i + 1] << 8 | (uint32_t)raw[i + 2] << 16 |
                           (uint32_t)raw[i + 3] << 24);
    } else {
        why = format("layer %s: unknown encoding \"%s\"", layer, encoding);
        return 1;
    }
    if (gids.size() != count) {
        why = format("layer %s holds %zu tiles, %zu expected", layer, gids.size(), count);
        return 1;
    }
    return 0;
}

// The tileset a gid belongs to: the one with the greatest firstgid not above it.
const Tileset* tilesetof(const std::vector<Tileset>& sets, uint32_t gid)
{
    const Tileset* best = nullptr;
    for (const Tileset& s : sets)
        if (s.firstgid <= gid && (!best || s.firstgid > best->firstgid))
            best = &s;
    return best;
}

// Finds the layers and object groups of the map by name, also inside groups.
void findlayers(const XMLElement* parent, std::vector<const XMLElement*>& found)
{
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* kind = e->Name();
        if (!strcmp(kind, "group"))
            findlayers(e, found);
        else if (!strcmp(kind, "layer") || !strcmp(kind, "objectgroup") || !strcmp(kind, "imagelayer"))
            found.push_back(e);
    }
}

// Copies text into a 16-byte name field; refuses what does not fit with its NUL.
int setname(char* field, const char* text, const char* what, std::string& why)
{
    size_t n = strlen(text);
    if (n > 15) {
        why = format("%s \"%s\" is %zu bytes; at most 15 fit", what, text, n);
        return 1;
    }
    memset(field, 0, 16);
    memcpy(field, text, n);
    return 0;
}

// The facing names an entity property may use, with the sprite column base.
struct Facingname {
    const char* name;
    int facing;
};
const Facingname facings[] = {{"down", 0}, {"left", 3}, {"up", 6}, {"right", 9}};

int readfacing(const XMLElement* p, long& out)
{
    for (const Facingname& f : facings)
        if (!strcmp(propvalue(p), f.name)) {
            out = f.facing;
            return 1;
        }
    return propnumber(p, 0, 9, out) && out % 3 == 0;
}

const char* facingname(int facing)
{
    for (const Facingname& f : facings)
        if (f.facing == facing)
            return f.name;
    return nullptr;
}

// The custom properties of an entity object, their ranges and defaults.
enum { PSPRITE, PWANDER, PTOUCH, PACTIVE, PSOLID, PFACING, NPROPS };
struct Entprop {
    const char* name;
    long lo, hi, value;
};
const Entprop entprops[NPROPS] = {
    {"sprite", -32768, 32767, 0}, {"wander", 0, 255, 0}, {"touch", 0, 255, 0},
    {"active", 0, 255, 1},        {"solid", 0, 255, 1},  {"facing", 0, 9, 0},
};

// The map properties and the 16-byte fields they fill.
struct Mapprop {
    const char* name;
    char (Vekmap::*field)[16];
};
const Mapprop mapprops[] = {
    {"title", &Vekmap::title},
    {"scriptname", &Vekmap::scriptname},
    {"tilename", &Vekmap::tilename},
    {"backname", &Vekmap::backname},
};

// The three tile layers and the grids they fill.
struct Layerdef {
    const char* name;
    unsigned char (Vekmap::*grid)[MAPCELLS];
};
const Layerdef layerdefs[] = {
    {"ground", &Vekmap::ground},
    {"upper", &Vekmap::upper},
    {"collision", &Vekmap::collision},
};

} // namespace

Vekmap::Vekmap()
{
    clear();
}

void Vekmap::clear()
{
    memset(title, 0, sizeof title);
    memset(scriptname, 0, sizeof scriptname);
    memset(tilename, 0, sizeof tilename);
    memset(backname, 0, sizeof backname);
    memset(ground, 0, sizeof ground);
    memset(upper, 0, sizeof upper);
    memset(collision, 0, sizeof collision);
    entities.clear();
}

namespace {

// Reads the three tile layers into the grids; the ground layer's tilesets
// also fill the animation table in row 0, which is never on screen.
int readlayers(Vekmap& m, const std::vector<const XMLElement*>& layers, const std::vector<Tileset>& sets,
               long width, long height)
{
    for (const Layerdef& def : layerdefs) {
        const XMLElement* layer = nullptr;
        for (const XMLElement* l : layers)
            if (l->Attribute("name", def.name)) {
                if (layer || strcmp(l->Name(), "layer")) {
                    m.why = format("%s layer named %s", layer ? "a second" : "a non-tile", def.name);
                    return 1;
                }
                layer = l;
            }
        if (!layer) {
            if (def.grid != &Vekmap::upper)
                m.warnings.push_back(format("no tile layer named %s: it is all 0", def.name));
            continue;
        }
        long lw, lh;
        if (!parseint(layer->Attribute("width"), 1, 1 << 16, lw) ||
            !parseint(layer->Attribute("height"), 1, 1 << 16, lh) || lw != width || lh != height) {
            m.why = format("layer %s is not %ldx%ld like the map", def.name, width, height);
            return 1;
        }
        const XMLElement* data = child(layer, "data");
        if (!data) {
            m.why = format("layer %s has no data", def.name);
            return 1;
        }
        if (child(data, "chunk")) {
            m.why = format("layer %s is stored in chunks, as infinite maps are", def.name);
            return 1;
        }
        std::vector<uint32_t> gids;
        if (readgids(data, def.name, (size_t)(width * height), gids, m.why))
            return 1;
        unsigned char* grid = m.*def.grid;
        std::vector<const Tileset*> used;
        for (long y = 0; y < height; y++)
            for (long x = 0; x < width; x++) {
                uint32_t gid = gids[y * width + x] & ~FLIPBITS;
                if (gid == 0)
                    continue;
                const Tileset* ts = tilesetof(sets, gid);
                if (!ts) {
                    m.why = format("layer %s: gid %u at cell (%ld, %ld) belongs to no tileset", def.name, gid, x, y);
                    return 1;
                }
                uint32_t id = gid - ts->firstgid;
                if (id > 255) {
                    m.why = format("layer %s: tile id %u at cell (%ld, %ld) is over 255", def.name, id, x, y);
                    return 1;
                }
                grid[y * MAPW + x] = (unsigned char)id;
                if (std::find(used.begin(), used.end(), ts) == used.end())
                    used.push_back(ts);
            }
        if (def.grid == &Vekmap::ground)
            for (const Tileset* ts : used)
                for (long id : ts->animated) {
                    if (id >= ANIMLIMIT) {
                        m.why = format("tileset %s: tile %ld is animated, but only tiles below %d can be",
                                       ts->name.c_str(), id, ANIMLIMIT);
                        return 1;
                    }
                    m.ground[id] = 255;
                }
    }
    return 0;
}

int readmapprops(Vekmap& m, const XMLElement* root)
{
    if (const XMLElement* props = child(root, "properties"))
        for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
            const char* name = p->Attribute("name") ? p->Attribute("name") : "";
            const Mapprop* mp = nullptr;
            for (const Mapprop& each : mapprops)
                if (!strcmp(each.name, name))
                    mp = &each;
            if (!mp)
                m.warnings.push_back(format("unknown map property \"%s\" ignored", name));
            else if (setname(m.*mp->field, propvalue(p), mp->name, m.why))
                return 1;
        }
    for (const Mapprop& mp : mapprops)
        if (!(m.*mp.field)[0] && mp.field != &Vekmap::title)
            m.warnings.push_back(format("the map property %s is not set", mp.name));
    return 0;
}

// Reads one object of the entities layer into r.
int readentity(Vekmap& m, const XMLElement* o, long width, long height, Maprecord& r)
{
    memset(&r, 0, sizeof r);
    const char* name = o->Attribute("name") ? o->Attribute("name") : "";
    if (o->Attribute("template")) {
        m.why = format("entity \"%s\" uses a template; templates are not supported", name);
        return 1;
    }
    if (setname(r.name, name, "entity name", m.why))
        return 1;
    double px = 0, py = 0;
    if ((o->Attribute("x") && o->QueryDoubleAttribute("x", &px)) || (o->Attribute("y") && o->QueryDoubleAttribute("y", &py))) {
        m.why = format("entity \"%s\" has a position that is not a number", name);
        return 1;
    }
    // Tile objects are placed by their bottom-left corner, others by their top-left.
    double cx = std::floor(px / TILE);
    double cy = o->Attribute("gid") ? std::floor((py - 1) / TILE) : std::floor(py / TILE);
    if (!(cx >= 0 && cx < MAPW && cy >= 0 && cy < MAPH)) {
        m.why = format("entity \"%s\" at pixel (%g, %g) lies outside the %dx%d grid", name, px, py, MAPW, MAPH);
        return 1;
    }
    r.xpos = (int8_t)cx;
    r.ypos = (int8_t)cy;
    if (cx >= width || cy >= height)
        m.warnings.push_back(format("entity \"%s\" at cell (%d, %d) lies outside the %ldx%ld map", name, r.xpos,
                                    r.ypos, width, height));

    Entprop values[NPROPS];
    memcpy(values, entprops, sizeof values);
    if (const XMLElement* props = child(o, "properties"))
        for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
            const char* pname = p->Attribute("name") ? p->Attribute("name") : "";
            Entprop* ep = nullptr;
            for (Entprop& v : values)
                if (!strcmp(v.name, pname))
                    ep = &v;
            if (!ep) {
                m.warnings.push_back(format("entity \"%s\": unknown property \"%s\" ignored", name, pname));
                continue;
            }
            int facing = ep == &values[PFACING];
            if (!(facing ? readfacing(p, ep->value) : propnumber(p, ep->lo, ep->hi, ep->value))) {
                std::string range = facing ? "0, 3, 6, 9, down, left, up or right"
                                           : format("a number from %ld to %ld", ep->lo, ep->hi);
                m.why = format("entity \"%s\": property %s = \"%s\" is not %s", name, pname, propvalue(p),
                               range.c_str());
                return 1;
            }
        }
    r.sprite = (int16_t)values[PSPRITE].value;
    r.wander = (uint8_t)values[PWANDER].value;
    r.touch = (uint8_t)values[PTOUCH].value;
    r.active = (uint8_t)values[PACTIVE].value;
    r.solid = (uint8_t)values[PSOLID].value;
    r.facing = (uint8_t)values[PFACING].value;
    return 0;
}

int readentities(Vekmap& m, const std::vector<const XMLElement*>& layers, long width, long height)
{
    const XMLElement* group = nullptr;
    for (const XMLElement* l : layers) {
        const char* name = l->Attribute("name") ? l->Attribute("name") : "";
        if (!strcmp(name, "entities")) {
            if (group || strcmp(l->Name(), "objectgroup")) {
                m.why = group ? "a second layer named entities" : "the layer entities is not an object layer";
                return 1;
            }
            group = l;
        } else if (strcmp(name, "ground") && strcmp(name, "upper") && strcmp(name, "collision"))
            m.warnings.push_back(format("layer \"%s\" ignored", name));
    }
    if (!group || !child(group, "object")) {
        m.why = "no entities: the object layer entities must hold the player as its first object";
        return 1;
    }
    for (const XMLElement* o = group->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        Maprecord r;
        if (readentity(m, o, width, height, r))
            return 1;
        for (const Maprecord& other : m.entities)
            if (r.name[0] && !strcmp(other.name, r.name))
                m.warnings.push_back(format("two entities are named \"%s\": scripts reach only the later one", r.name));
        if (atoi(r.name))
            m.warnings.push_back(format("entity name \"%s\" reads as the number %d in scripts", r.name, atoi(r.name)));
        m.entities.push_back(r);
    }
    const Maprecord& player = m.entities[0];
    if (m.collision[player.ypos * MAPW + player.xpos])
        m.warnings.push_back(format("the player \"%s\" starts on a blocked cell (%d, %d)", player.name, player.xpos,
                                    player.ypos));
    return 0;
}

int readtmxfile(Vekmap& m, const char* path)
{
    XMLDocument doc;
    if (doc.LoadFile(path) != tinyxml2::XML_SUCCESS) {
        m.why = doc.ErrorID() == tinyxml2::XML_ERROR_FILE_NOT_FOUND
                    ? std::string("cannot open")
                    : format("%s at line %d", doc.ErrorName(), doc.ErrorLineNum());
        return 1;
    }
    const XMLElement* root = doc.FirstChildElement("map");
    if (!root) {
        m.why = "not a Tiled map: no <map> element";
        return 1;
    }
    const char* orientation = root->Attribute("orientation");
    if (!orientation || strcmp(orientation, "orthogonal")) {
        m.why = format("orientation \"%s\" is not orthogonal", orientation ? orientation : "");
        return 1;
    }
    if (root->Attribute("infinite", "1")) {
        m.why = "infinite maps are not supported (turn Infinite off in the map properties)";
        return 1;
    }
    long tw, th, width, height;
    if (!parseint(root->Attribute("tilewidth"), 1, 1 << 16, tw) ||
        !parseint(root->Attribute("tileheight"), 1, 1 << 16, th) || tw != TILE || th != TILE) {
        const char* w = root->Attribute("tilewidth");
        const char* h = root->Attribute("tileheight");
        m.why = format("tile size %sx%s is not 16x16", w ? w : "?", h ? h : "?");
        return 1;
    }
    if (!parseint(root->Attribute("width"), 1, 1 << 16, width) ||
        !parseint(root->Attribute("height"), 1, 1 << 16, height)) {
        m.why = "the map has no valid width and height";
        return 1;
    }
    if (width > MAPW || height > MAPH) {
        m.why = format("map size %ldx%ld is over %dx%d", width, height, MAPW, MAPH);
        return 1;
    }
    if (width < 22 || height < 17)
        m.warnings.push_back(format("map size %ldx%ld is smaller than the 22x17 cells a view shows; "
                                    "the rest of the view is tile 0",
                                    width, height));

    std::vector<Tileset> sets;
    for (const XMLElement* e = root->FirstChildElement("tileset"); e; e = e->NextSiblingElement("tileset")) {
        Tileset ts;
        long first;
        if (!parseint(e->Attribute("firstgid"), 1, 0x0FFFFFFF, first)) {
            m.why = "a tileset has no valid firstgid";
            return 1;
        }
        ts.firstgid = (uint32_t)first;
        const char* source = e->Attribute("source");
        ts.name = source ? source : (e->Attribute("name") ? e->Attribute("name") : "(unnamed)");
        if (source) {
            if (loadtsx(beside(path, source), ts, m.why))
                return 1;
        } else
            readtiles(e, ts);
        sets.push_back(ts);
    }

    std::vector<const XMLElement*> layers;
    findlayers(root, layers);
    if (readlayers(m, layers, sets, width, height) || readmapprops(m, root))
        return 1;
    return readentities(m, layers, width, height);
}

} // namespace

int Vekmap::readtmx(const char* path)
{
    clear();
    warnings.clear();
    why.clear();
    if (readtmxfile(*this, path)) {
        clear();
        return 1;
    }
    return 0;
}

std::vector<unsigned char> Vekmap::bytes()
{
    std::vector<unsigned char> out;
    out.reserve(MAPHEADER + ENTRECORD * entities.size());
    for (const char* field : {title, scriptname, tilename, backname})
        out.insert(out.end(), field, field + 16);
    for (const unsigned char* grid : {ground, upper, collision})
        out.insert(out.end(), grid, grid + MAPCELLS);
    uint32_t n = (uint32_t)entities.size();
    for (int i = 0; i < 4; i++)
        out.push_back((unsigned char)(n >> (8 * i)));
    for (const Maprecord& r : entities) {
        out.insert(out.end(), r.name, r.name + 16);
        out.push_back((unsigned char)((uint16_t)r.sprite & 0xFF));
        out.push_back((unsigned char)((uint16_t)r.sprite >> 8));
        for (uint8_t b : {(uint8_t)r.xpos, (uint8_t)r.ypos, r.wander, r.touch, r.active, r.solid, r.facing})
            out.push_back(b);
    }
    return out;
}

int Vekmap::frombytes(const std::vector<unsigned char>& data)
{
    clear();
    if (data.size() < (size_t)MAPHEADER) {
        why = format("map file is %zu bytes, shorter than its %d-byte header", data.size(), MAPHEADER);
        return 1;
    }
    const unsigned char* p = data.data();
    int32_t n = (int32_t)((uint32_t)p[MAPHEADER - 4] | (uint32_t)p[MAPHEADER - 3] << 8 |
                          (uint32_t)p[MAPHEADER - 2] << 16 | (uint32_t)p[MAPHEADER - 1] << 24);
    if (n < 1 || (data.size() - MAPHEADER) % ENTRECORD || (data.size() - MAPHEADER) / ENTRECORD != (size_t)n) {
        why = format("map file is %zu bytes and counts %d entities; %d + 25 x N bytes with N >= 1 expected",
                     data.size(), n, MAPHEADER);
        return 1;
    }
    for (char* field : {title, scriptname, tilename, backname}) {
        memcpy(field, p, 16);
        p += 16;
    }
    for (unsigned char* grid : {ground, upper, collision}) {
        memcpy(grid, p, MAPCELLS);
        p += MAPCELLS;
    }
    p += 4;
    for (int32_t i = 0; i < n; i++, p += ENTRECORD) {
        Maprecord r;
        memcpy(r.name, p, 16);
        r.sprite = (int16_t)(uint16_t)(p[16] | p[17] << 8);
        r.xpos = (int8_t)p[18];
        r.ypos = (int8_t)p[19];
        r.wander = p[20];
        r.touch = p[21];
        r.active = p[22];
        r.solid = p[23];
        r.facing = p[24];
        entities.push_back(r);
    }
    return 0;
}

int Vekmap::readvek(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        clear();
        why = "cannot open";
        return 1;
    }
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t got;
    // A map file of the largest entity count a 32-bit N allows would be huge: stop well before.
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() < (64u << 20))
        data.insert(data.end(), chunk, chunk + got);
    fclose(f);
    return frombytes(data);
}

int Vekmap::writevek(const char* path)
{
    std::vector<unsigned char> data = bytes();
    return writeatomic(path, data.data(), data.size(), why);
}

int Vekmap::writetmx(const char* path, const char* tileset, const char* collisionset)
{
    // Every name must survive the way back: ended within its field and printable.
    struct Named {
        const char* what;
        const char* field;
    };
    std::vector<Named> names = {{"title", title}, {"scriptname", scriptname}, {"tilename", tilename}, {"backname", backname}};
    for (const Maprecord& r : entities)
        names.push_back({"entity name", r.name});
    for (const Named& n : names) {
        if (!memchr(n.field, 0, 16)) {
            why = format("the %s has no end within its 16 bytes", n.what);
            return 1;
        }
        for (const char* c = n.field; *c; c++)
            if ((unsigned char)*c < 32) {
                why = format("the %s holds control characters", n.what);
                return 1;
            }
    }
    for (const Maprecord& r : entities) {
        if (r.xpos < 0 || r.ypos < 0) {
            why = format("entity \"%s\" lies outside the grid at (%d, %d)", r.name, r.xpos, r.ypos);
            return 1;
        }
        if (!facingname(r.facing)) {
            why = format("entity \"%s\" has the facing %d, not 0, 3, 6 or 9", r.name, r.facing);
            return 1;
        }
    }

    Tileset tiles, blocks;
    tiles.firstgid = 1;
    if (loadtsx(tileset, tiles, why) || (collisionset && loadtsx(collisionset, blocks, why)))
        return 1;
    blocks.firstgid = 1 + (uint32_t)std::max<long>(256, tiles.tilecount);

    // Row 0 of the ground grid is the animation table. Bytes the tileset marks
    // animated are left out of the layer (the way back sets them again); any
    // other byte stays a painted cell, so every byte returns as it was.
    unsigned char groundout[MAPCELLS];
    memcpy(groundout, ground, MAPCELLS);
    for (long id : tiles.animated) {
        if (id >= ANIMLIMIT) {
            why = format("tileset %s: tile %ld is animated, but only tiles below %d can be", tileset, id, ANIMLIMIT);
            return 1;
        }
        if (ground[id] != 255) {
            why = format("tileset %s animates tile %ld, which this map does not", tileset, id);
            return 1;
        }
        groundout[id] = 0;
    }

    // The map spans the painted cells and the entities, from the top-left.
    int width = 1, height = 1;
    for (const unsigned char* grid : {(const unsigned char*)groundout, (const unsigned char*)upper, (const unsigned char*)collision})
        for (int i = 0; i < MAPCELLS; i++)
            if (grid[i]) {
                width = std::max(width, i % MAPW + 1);
                height = std::max(height, i / MAPW + 1);
            }
    for (const Maprecord& r : entities) {
        width = std::max(width, r.xpos + 1);
        height = std::max(height, r.ypos + 1);
    }

    namespace fs = std::filesystem;
    fs::path outdir = fs::absolute(path).parent_path();
    auto relative = [&](const char* file) { return fs::absolute(file).lexically_relative(outdir).generic_string(); };

    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* root = doc.NewElement("map");
    doc.InsertEndChild(root);
    root->SetAttribute("version", "1.10");
    root->SetAttribute("orientation", "orthogonal");
    root->SetAttribute("renderorder", "right-down");
    root->SetAttribute("width", width);
    root->SetAttribute("height", height);
    root->SetAttribute("tilewidth", TILE);
    root->SetAttribute("tileheight", TILE);
    root->SetAttribute("infinite", 0);
    root->SetAttribute("nextlayerid", 5);
    root->SetAttribute("nextobjectid", (int)entities.size() + 1);

    XMLElement* props = root->InsertNewChildElement("properties");
    for (const Mapprop& mp : mapprops) {
        XMLElement* p = props->InsertNewChildElement("property");
        p->SetAttribute("name", mp.name);
        p->SetAttribute("value", this->*mp.field);
    }
    XMLElement* ts = root->InsertNewChildElement("tileset");
    ts->SetAttribute("firstgid", 1);
    ts->SetAttribute("source", relative(tileset).c_str());
    if (collisionset) {
        ts = root->InsertNewChildElement("tileset");
        ts->SetAttribute("firstgid", blocks.firstgid);
        ts->SetAttribute("source", relative(collisionset).c_str());
    }

    int id = 1;
    for (const Layerdef& def : layerdefs) {
        const unsigned char* grid = def.grid == &Vekmap::ground ? groundout : this->*def.grid;
        uint32_t first = def.grid == &Vekmap::collision && collisionset ? blocks.firstgid : 1;
        XMLElement* layer = root->InsertNewChildElement("layer");
        layer->SetAttribute("id", id++);
        layer->SetAttribute("name", def.name);
        layer->SetAttribute("width", width);
        layer->SetAttribute("height", height);
        XMLElement* data = layer->InsertNewChildElement("data");
        data->SetAttribute("encoding", "csv");
        std::string csv = "\n";
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                unsigned char v = grid[y * MAPW + x];
                csv += std::to_string(v ? v + first : 0);
                if (x + 1 < width || y + 1 < height)
                    csv += ",";
            }
            csv += "\n";
        }
        data->SetText(csv.c_str());
    }

    XMLElement* group = root->InsertNewChildElement("objectgroup");
    group->SetAttribute("id", id);
    group->SetAttribute("name", "entities");
    int oid = 1;
    for (const Maprecord& r : entities) {
        XMLElement* o = group->InsertNewChildElement("object");
        o->SetAttribute("id", oid++);
        o->SetAttribute("name", r.name);
        o->SetAttribute("x", r.xpos * TILE);
        o->SetAttribute("y", r.ypos * TILE);
        o->SetAttribute("width", TILE);
        o->SetAttribute("height", TILE);
        XMLElement* op = o->InsertNewChildElement("properties");
        long values[NPROPS] = {r.sprite, r.wander, r.touch, r.active, r.solid, r.facing};
        for (int i = 0; i < NPROPS; i++) {
            XMLElement* p = op->InsertNewChildElement("property");
            p->SetAttribute("name", entprops[i].name);
            if (i == PFACING)
                p->SetAttribute("value", facingname(r.facing));
            else if (i != PSPRITE && i != PSOLID && values[i] <= 1) {
                p->SetAttribute("type", "bool");
                p->SetAttribute("value", values[i] ? "true" : "false");
            } else {
                p->SetAttribute("type", "int");
                p->SetAttribute("value", (int)values[i]);
            }
        }
    }

    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return writeatomic(path, printer.CStr(), printer.CStrSize() - 1, why);
}
