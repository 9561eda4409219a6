// Vekmap from a Tiled map: which layers give the ground, the upper layer,
// the collision grid and the entities; the map properties; the entity
// records. A map made for the game's sheet keeps its tile ids as they stand;
// any other has its sheet built (tilesheet.cpp).
#include "tmxmap.h"
#include "../common/toolkit.h"
#include "shell/Names.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace {

const int TILE = 16;

// A property's value as a number: ints and bools as Tiled types them, or the
// same written as plain text.
int propnumber(const Tprop& p, long lo, long hi, long& out)
{
    if (p.value == "true" || p.value == "false") {
        out = p.value[0] == 't';
        return out >= lo && out <= hi;
    }
    return parseint(p.value.c_str(), lo, hi, out);
}

int istrue(const Tprop& p)
{
    long v;
    return propnumber(p, 0, 1, v) && v == 1;
}

int readfacing(const Tprop& p, long& out)
{
    for (const Facingname& f : facings)
        if (p.value == f.name) {
            out = f.facing;
            return 1;
        }
    return propnumber(p, 0, 9, out) && out % 3 == 0;
}

// Copies text into a 16-byte name field; refuses what does not fit with its NUL.
int setname(char* field, const std::string& text, const char* what, std::string& why)
{
    if (text.size() > 15) {
        why = format("%s \"%s\" is %zu bytes; at most 15 fit", what, text.c_str(), text.size());
        return 1;
    }
    memset(field, 0, 16);
    memcpy(field, text.data(), text.size());
    return 0;
}

// The layout of the game's sheet: 16x16 tiles, 8 to a row, nothing between.
int gamelayout(const Ttileset& ts)
{
    return ts.tilew == TILE && ts.tileh == TILE && !ts.margin && !ts.spacing && !ts.collection &&
           (ts.columns == 8 || (!ts.columns && ts.imagew == 8 * TILE)) && ts.tilecount <= 256;
}

// What each layer of the map is for.
struct Roles {
    const Tlayer* named[3] = {};            // the layers named ground, upper, collision
    const Tlayer* entities = nullptr;
    std::vector<const Tlayer*> below, above; // the other shown tile layers, under and over the entities
};

int findroles(Vekmap& m, const Tiledmap& t, Roles& r)
{
    size_t at = t.layers.size();
    for (size_t i = 0; i < t.layers.size(); i++) {
        const Tlayer& l = t.layers[i];
        if (!samename(l.name, "entities"))
            continue;
        if (r.entities || l.kind != "objectgroup") {
            m.why = r.entities ? "a second layer named entities" : "the layer entities is not an object layer";
            return 1;
        }
        r.entities = &l;
        at = i;
    }
    for (size_t i = 0; i < t.layers.size(); i++) {
        const Tlayer& l = t.layers[i];
        if (&l == r.entities)
            continue;
        int role = -1;
        for (int k = 0; k < 3; k++)
            if (samename(l.name, layerdefs[k].name) || (k == 2 && l.kind == "layer" && flagged(l.props, "collision")))
                role = k;
        if (role >= 0 && (r.named[role] || l.kind != "layer")) {
            m.why = format("%s layer named %s", r.named[role] ? "a second" : "a non-tile", layerdefs[role].name);
            return 1;
        }
        if (l.kind != "layer")
            m.warnings.push_back(format("layer \"%s\" ignored", l.name.c_str()));
        else if (!l.visible && role != 2)
            m.warnings.push_back(format("layer \"%s\" is hidden in Tiled: left out", l.name.c_str()));
        else if (role >= 0)
            r.named[role] = &l;
        else
            (i < at ? r.below : r.above).push_back(&l);
    }
    return 0;
}

// Reads a layer's cells as the local ids of their tiles into grid (an id
// over 255 becomes big, or is refused when big is -1); adds the tilesets it
// uses to used, counts flipped cells.
int localids(Vekmap& m, const Tiledmap& t, const Tlayer& l, unsigned char* grid, std::vector<const Ttileset*>& used,
             long& flipped, int big)
{
    if (!l.fault.empty()) {
        m.why = l.fault;
        return 1;
    }
    for (long y = 0; y < t.height; y++)
        for (long x = 0; x < t.width; x++) {
            uint32_t raw = l.gids[y * t.width + x], gid = raw & ~FLIPBITS;
            if (gid == 0)
                continue;
            flipped += (raw & FLIPBITS) != 0;
            const Ttileset* ts = tilesetof(t.sets, gid);
            if (!ts) {
                m.why = format("layer %s: gid %u at cell (%ld, %ld) belongs to no tileset", l.name.c_str(), gid, x, y);
                return 1;
            }
            uint32_t id = gid - ts->firstgid;
            if (id > 255 && big >= 0)
                id = (uint32_t)big;
            if (id > 255) {
                m.why = format("layer %s: tile id %u at cell (%ld, %ld) is over 255", l.name.c_str(), id, x, y);
                return 1;
            }
            grid[y * MAPW + x] = (unsigned char)id;
            if (std::find(used.begin(), used.end(), ts) == used.end())
                used.push_back(ts);
        }
    return 0;
}

// A map made for the game's sheet names it and paints all its picture
// layers from one tileset laid out as the sheet.
int madeforsheet(const Tiledmap& t, const Roles& r)
{
    int named = 0;
    for (const Tprop& p : t.props)
        named |= p.name == "tilename" && !p.value.empty();
    std::vector<const Tlayer*> layers = r.below;
    layers.insert(layers.end(), r.above.begin(), r.above.end());
    for (int k = 0; k < 2; k++)
        if (r.named[k])
            layers.push_back(r.named[k]);
    const Ttileset* only = nullptr;
    for (const Tlayer* l : layers)
        for (uint32_t raw : l->gids) {
            uint32_t gid = raw & ~FLIPBITS;
            const Ttileset* ts = gid ? tilesetof(t.sets, gid) : nullptr;
            if (!ts)
                continue;
            if ((only && ts != only) || !gamelayout(*ts))
                return 0;
            only = ts;
        }
    return named;
}

// The ground and upper layers with their ids as they stand; the ground
// layer's tilesets fill the animation table in row 0, never on screen.
int sheetasitstands(Vekmap& m, const Tiledmap& t, const Roles& r)
{
    for (const Tlayer* l : r.below)
        m.warnings.push_back(format("layer \"%s\" ignored", l->name.c_str()));
    for (const Tlayer* l : r.above)
        m.warnings.push_back(format("layer \"%s\" ignored", l->name.c_str()));
    if (!r.named[1] && !r.below.empty())
        m.warnings.push_back("the map names its sheet: only the layers named ground and upper are drawn");
    for (int k = 0; k < 2; k++) {
        if (!r.named[k])
            continue;
        std::vector<const Ttileset*> used;
        long flipped = 0;
        unsigned char* grid = m.*layerdefs[k].grid;
        if (localids(m, t, *r.named[k], grid, used, flipped, -1))
            return 1;
        if (flipped)
            m.warnings.push_back(format("layer %s: %ld flipped or rotated tiles are drawn unflipped, since the sheet "
                                        "%s is used as it stands (leave out tilename to have a sheet built)",
                                        layerdefs[k].name, flipped, m.tilename));
        if (k == 0)
            for (const Ttileset* ts : used)
                for (long id : animatedids(*ts)) {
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

int readmapprops(Vekmap& m, const Tiledmap& t)
{
    for (const Tprop& p : t.props) {
        const Mapprop* mp = nullptr;
        for (const Mapprop& each : mapprops)
            if (p.name == each.name)
                mp = &each;
        if (!mp) {
            m.warnings.push_back(format("unknown map property \"%s\" ignored", p.name.c_str()));
            continue;
        }
        if (setname(m.*mp->field, p.value, mp->name, m.why))
            return 1;
        // The files a map names are opened by the game only when their names
        // keep to its rule; a map naming another would be refused whole.
        const char* fault = mp->field == &Vekmap::title || p.value.empty() ? nullptr : namefault(p.value.c_str(), 15);
        if (fault) {
            m.why = format("the map property %s \"%s\": %s", mp->name, shown(p.value.c_str()).text, fault);
            return 1;
        }
    }
    return 0;
}

// Reads one object of the entities layer into r.
int readentity(Vekmap& m, const Tobject& o, long width, long height, Maprecord& r)
{
    memset(&r, 0, sizeof r);
    const char* name = o.name.c_str();
    if (!o.templ.empty()) {
        m.why = format("entity \"%s\" uses a template; templates are not supported", name);
        return 1;
    }
    if (setname(r.name, o.name, "entity name", m.why))
        return 1;
    if (o.badpos) {
        m.why = format("entity \"%s\" has a position that is not a number", name);
        return 1;
    }
    // Tile objects are placed by their bottom-left corner, others by their top-left.
    double cx = std::floor(o.x / TILE);
    double cy = o.tile ? std::floor((o.y - 1) / TILE) : std::floor(o.y / TILE);
    if (!(cx >= 0 && cx < MAPW && cy >= 0 && cy < MAPH)) {
        m.why = format("entity \"%s\" at pixel (%g, %g) lies outside the %dx%d grid", name, o.x, o.y, MAPW, MAPH);
        return 1;
    }
    r.xpos = (int8_t)cx;
    r.ypos = (int8_t)cy;
    if (cx >= width || cy >= height)
        m.warnings.push_back(format("entity \"%s\" at cell (%d, %d) lies outside the %ldx%ld map", name, r.xpos,
                                    r.ypos, width, height));

    Entprop values[NPROPS];
    memcpy(values, entprops, sizeof values);
    for (const Tprop& p : o.props) {
        Entprop* ep = nullptr;
        for (Entprop& v : values)
            if (p.name == v.name)
                ep = &v;
        if (!ep) {
            m.warnings.push_back(format("entity \"%s\": unknown property \"%s\" ignored", name, p.name.c_str()));
            continue;
        }
        int facing = ep == &values[PFACING];
        if (!(facing ? readfacing(p, ep->value) : propnumber(p, ep->lo, ep->hi, ep->value))) {
            std::string range = facing ? "0, 3, 6, 9, down, left, up or right"
                                       : format("a number from %ld to %ld", ep->lo, ep->hi);
            m.why = format("entity \"%s\": property %s = \"%s\" is not %s", name, p.name.c_str(), p.value.c_str(),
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

int readentities(Vekmap& m, const Tlayer* group, long width, long height)
{
    if (!group || group->objects.empty()) {
        m.why = "no entities: the object layer entities must hold the player as its first object";
        return 1;
    }
    // How many entities bear each name, the names in the order they first come.
    std::map<std::string, long> named;
    std::vector<std::string> order;
    for (const Tobject& o : group->objects) {
        Maprecord r;
        if (readentity(m, o, width, height, r))
            return 1;
        if (r.name[0] && named[r.name]++ == 0)
            order.push_back(r.name);
        m.entities.push_back(r);
    }
    for (const std::string& name : order) {
        long n = named[name];
        if (n == 2)
            m.warnings.push_back(format("two entities are named \"%s\": scripts reach only the later one", name.c_str()));
        else if (n > 2)
            m.warnings.push_back(format("%ld entities are named \"%s\": scripts reach only the last one", n, name.c_str()));
        if (atoi(name.c_str()))
            m.warnings.push_back(format("entity name \"%s\" reads as the number %d in scripts", name.c_str(),
                                        atoi(name.c_str())));
    }
    const Maprecord& player = m.entities[0];
    if (m.collision[player.ypos * MAPW + player.xpos])
        m.warnings.push_back(format("the player \"%s\" starts on a blocked cell (%d, %d)", player.name, player.xpos,
                                    player.ypos));
    return 0;
}

int convert(Vekmap& m, const Tiledmap& t)
{
    Roles r;
    if (findroles(m, t, r) || readmapprops(m, t))
        return 1;
    m.built = !madeforsheet(t, r);
    if (m.built) {
        std::vector<const Tlayer*> ground = r.below, upper = r.above;
        if (r.named[0])
            ground.insert(ground.begin(), r.named[0]);
        if (r.named[1])
            upper.insert(upper.begin(), r.named[1]);
        if (ground.empty())
            m.warnings.push_back("no tile layer under the entities layer: the ground is all 0");
        if (buildsheet(m, t, ground, upper))
            return 1;
    } else {
        if (!r.named[0])
            m.warnings.push_back("no tile layer named ground: it is all 0");
        if (sheetasitstands(m, t, r))
            return 1;
    }
    if (r.named[2]) {
        std::vector<const Ttileset*> used;
        long flipped = 0;
        // With a built sheet the collision layer may be painted from any
        // tileset: a tile past 255 blocks.
        if (localids(m, t, *r.named[2], m.collision, used, flipped, m.built ? 1 : -1))
            return 1;
    } else
        m.warnings.push_back("no tile layer named collision: it is free within the map");
    // The grid is 128x128 whatever the map's size.
    unsigned char out = beyond(m.collision, t.width, t.height);
    for (int y = 0; y < MAPH; y++)
        for (int x = 0; x < MAPW; x++)
            if (x >= t.width || y >= t.height)
                m.collision[y * MAPW + x] = out;
    for (const Mapprop& mp : mapprops)
        if (!(m.*mp.field)[0] && mp.field != &Vekmap::title && !(m.built && (mp.field == &Vekmap::tilename ||
                                                                              mp.field == &Vekmap::backname)))
            m.warnings.push_back(format("the map property %s is not set", mp.name));
    return readentities(m, r.entities, t.width, t.height);
}

} // namespace

unsigned char beyond(const unsigned char* collision, long w, long h)
{
    for (long x = 0; x < w && h < MAPH; x++)
        if (!collision[(h - 1) * MAPW + x])
            return OUTSIDE;
    for (long y = 0; y < h && w < MAPW; y++)
        if (!collision[y * MAPW + w - 1])
            return OUTSIDE;
    return 0;
}

int flagged(const std::vector<Tprop>& props, const char* name)
{
    for (const Tprop& p : props)
        if (samename(p.name, name) && istrue(p))
            return 1;
    return 0;
}

std::vector<long> animatedids(const Ttileset& ts)
{
    std::vector<long> ids;
    for (const Ttile& tile : ts.tiles)
        if (flagged(tile.props, "animated"))
            ids.push_back(tile.id);
    return ids;
}

const char* facingname(int facing)
{
    for (const Facingname& f : facings)
        if (f.facing == facing)
            return f.name;
    return nullptr;
}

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
    built = 0;
    tiles = 0;
    sheet.clear();
}

int Vekmap::readtmx(const char* path)
{
    clear();
    warnings.clear();
    why.clear();
    std::unique_ptr<Tiledmap> t(new Tiledmap());
    size_t n = strlen(path);
    int json = (n > 4 && !strcasecmp(path + n - 4, ".tmj")) || (n > 5 && !strcasecmp(path + n - 5, ".json"));
    if ((json ? readtmjfile(path, *t, why) : readtmxfile(path, *t, why)) || convert(*this, *t)) {
        clear();
        return 1;
    }
    warnings.insert(warnings.begin(), t->warnings.begin(), t->warnings.end());
    return 0;
}
