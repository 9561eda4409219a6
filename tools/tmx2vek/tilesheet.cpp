// Building the game's tile sheet from a map's own tilesets: the tileset
// pictures are read as the game reads them (a PNG keeping its alpha),
// every distinct stack of tiles in a cell is composed into one 16x16 tile,
// and the tiles get ids 1 to 255 (0 is the transparent tile).
#include "tmxmap.h"
#include "../common/toolkit.h"
#include "gfx/Gfx.h"
#include "gfx/Pngfile.h"
#include <algorithm>
#include <allegro.h>
#include <map>
#include <memory>
#include <cstring>
#include <strings.h>

namespace {

const int TILE = 16, PIXELS = TILE * TILE;
const int TRAIL = 248;       // the game turns ground tile 248 into footprints
const long GAMEPACE = 300;   // milliseconds a frame of the game's animated tiles shows (12 ticks)
const int MAXSIDE = 8192;     // the largest tileset picture read

// A tileset picture as 0xAARRGGBB, row by row.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned> px;
};

// A PNG through the game's own reader, keeping its alpha.
int loadpng(const std::string& path, const std::string& data, Image& img, std::string& why)
{
    if (const char* fault = decodepng((const unsigned char*)data.data(), data.size(), (long)MAXSIDE * MAXSIDE, MAXSIDE,
                                      img.w, img.h, img.px)) {
        why = format("picture %s: %s", path.c_str(), fault);
        return 1;
    }
    return 0;
}

// BMP, LBM, PCX and TGA through the game's own checked loader, chosen by
// content as the game chooses, at 32 bits whatever the screen's depth.
int loadallegro(const std::string& path, Image& img, std::string& why)
{
    if (const char* fault = picturefault(path.c_str())) {
        why = format("picture %s: %s (tileset pictures are BMP, LBM, PCX, PNG or TGA as the game reads them)",
                     path.c_str(), fault);
        return 1;
    }
    int depth = get_color_depth();
    set_color_depth(32);
    BITMAP* b = loadpicture(path.c_str());
    set_color_depth(depth);
    if (!b) {
        why = format("picture %s cannot be read", path.c_str());
        return 1;
    }
    if (b->w > MAXSIDE || b->h > MAXSIDE) {
        why = format("picture %s is %dx%d, larger than %dx%d", path.c_str(), b->w, b->h, MAXSIDE, MAXSIDE);
        destroy_bitmap(b);
        return 1;
    }
    img.w = b->w;
    img.h = b->h;
    img.px.resize((size_t)img.w * img.h);
    int bd = bitmap_color_depth(b);
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            int c = getpixel(b, x, y);
            img.px[(size_t)y * img.w + x] =
                0xFF000000u | (unsigned)getr_depth(bd, c) << 16 | (unsigned)getg_depth(bd, c) << 8 | (unsigned)getb_depth(bd, c);
        }
    destroy_bitmap(b);
    return 0;
}

// A picture that is a regular file, chosen by content as the game chooses:
// a PNG keeps its alpha here.
int loadimage(const std::string& path, Image& img, std::string& why)
{
    std::string data;
    if (readregular(path, data, why)) {
        why = format("picture %s: ", path.c_str()) + why;
        return 1;
    }
    if (!data.compare(0, 8, "\x89PNG\r\n\x1a\n", 8))
        return loadpng(path, data, img, why);
    return loadallegro(path, img, why);
}

// One tile of a stack: which tileset picture, where, flipped how, how opaque.
struct Piece {
    const Ttileset* ts;
    long id;
    uint32_t flips;
    double opacity;
};

// A picture of the sheet in the making: one still tile, or the two frames
// of an animated one; and where the map uses it.
struct Pic {
    std::vector<unsigned> px; // PIXELS or 2 x PIXELS of 0xRRGGBB
    int ground = 0, upper = 0, row1 = 0;
    int id = -1;
};

class Builder {
public:
    Vekmap& m;
    const Tiledmap& t;
    std::map<const Ttileset*, Image> images;
    std::map<std::vector<uint64_t>, int> stacks;     // a cell's layers and gids -> its picture, -1 for none
    std::map<std::vector<unsigned>, int> known;      // pixels -> picture
    std::vector<Pic> pics;
    std::map<std::pair<const Ttileset*, long>, int> warned;

    Builder(Vekmap& map, const Tiledmap& tiled) : m(map), t(tiled) {}

    void warnonce(const Ttileset* ts, long id, const std::string& what)
    {
        if (!warned[{ts, id}]++)
            m.warnings.push_back(format("tileset %s: tile %ld %s", ts->name.c_str(), id, what.c_str()));
    }

    const Ttile* tileof(const Ttileset* ts, long id)
    {
        for (const Ttile& tile : ts->tiles)
            if (tile.id == id)
                return &tile;
        return nullptr;
    }

    // The animation of a tile as the frames the game can show (two, of 12
    // ticks each), or none; a warning names each that the game cannot show.
    std::vector<long> frames(const Ttileset* ts, long id, int onground)
    {
        const Ttile* tile = tileof(ts, id);
        std::vector<long> out;
        if (!tile)
            return out;
        if (tile->frames.empty()) {
            if (flagged(tile->props, "animated"))
                out = {id, id + 1};
        } else
            for (const Tframe& f : tile->frames)
                out.push_back(f.tileid);
        if (out.empty())
            return out;
        if (!onground) {
            warnonce(ts, id, "is animated on the upper layer, which the game draws still: shown still");
            return {out[0]};
        }
        if (out.size() != 2) {
            warnonce(ts, id, format("has an animation of %zu frames; the game's animated tiles alternate 2: shown still",
                                    out.size()));
            return {out[0]};
        }
        for (const Tframe& f : tile->frames)
            if (f.duration != GAMEPACE)
                warnonce(ts, id, format("changes frames every %ld ms; the game's animated tiles change every %ld ms",
                                        f.duration, GAMEPACE));
        return out;
    }

    // Where tile id of ts lies in its picture; 0 with why when it cannot.
    int source(const Ttileset* ts, long id, const Image*& img, int& sx, int& sy)
    {
        if (ts->tilew != TILE || ts->tileh != TILE) {
            m.why = format("tileset %s has %ldx%ld tiles, not 16x16: the game's tiles are 16x16 pixels; scale the "
                           "tileset picture to 16x16 tiles",
                           ts->name.c_str(), ts->tilew, ts->tileh);
            return 0;
        }
        if (ts->collection || ts->image.empty()) {
            m.why = format("tileset %s has no single picture: put its tiles into one picture", ts->name.c_str());
            return 0;
        }
        auto at = images.find(ts);
        if (at == images.end()) {
            Image loaded;
            if (loadimage(ts->image, loaded, m.why)) {
                m.why = format("tileset %s: ", ts->name.c_str()) + m.why;
                return 0;
            }
            at = images.emplace(ts, loaded).first;
        }
        img = &at->second;
        long step = TILE + ts->spacing;
        long columns = ts->columns ? ts->columns : (img->w - 2 * ts->margin + ts->spacing) / step;
        long x = columns > 0 ? ts->margin + id % columns * step : -1;
        long y = columns > 0 ? ts->margin + id / columns * step : -1;
        if (x < 0 || (ts->tilecount && id >= ts->tilecount) || x + TILE > img->w || y + TILE > img->h) {
            m.why = format("tileset %s: tile %ld lies outside its %dx%d picture", ts->name.c_str(), id, img->w, img->h);
            return 0;
        }
        sx = (int)x;
        sy = (int)y;
        return 1;
    }

    // Draws a tile over rgba (straight alpha), flipped as Tiled flips it:
    // first the diagonal, then horizontally, then vertically.
    int over(std::vector<double>& rgba, const Piece& p, long id)
    {
        const Image* img;
        int sx = 0, sy = 0;
        if (!source(p.ts, id, img, sx, sy))
            return 1;
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++) {
                int u = p.flips & FLIPH ? TILE - 1 - x : x, v = p.flips & FLIPV ? TILE - 1 - y : y;
                if (p.flips & FLIPD)
                    std::swap(u, v);
                unsigned c = img->px[(size_t)(sy + v) * img->w + sx + u];
                unsigned rgb = c & 0xFFFFFF;
                double a = (c >> 24) / 255.0 * std::min(1.0, std::max(0.0, p.opacity));
                if (rgb == MASKRGB || (p.ts->hastrans && rgb == p.ts->trans))
                    a = 0;
                double* d = &rgba[(size_t)(y * TILE + x) * 4];
                double out = a + d[3] * (1 - a);
                for (int k = 0; k < 3 && out > 0; k++) {
                    double s = (rgb >> (16 - 8 * k)) & 255;
                    d[k] = (s * a + d[k] * d[3] * (1 - a)) / out;
                }
                d[3] = out;
            }
        return 0;
    }

    // The colour the sheet holds for a composed pixel: the mask colour where
    // it is mostly transparent; any other colour that the game's 16-bit
    // picture would show as the mask colour is moved one step off it.
    static unsigned finish(const double* d)
    {
        if (d[3] < 0.5)
            return MASKRGB;
        unsigned r = (unsigned)(d[0] + 0.5), g = (unsigned)(d[1] + 0.5), b = (unsigned)(d[2] + 0.5);
        if (r >> 3 == 31 && g >> 2 == 0 && b >> 3 == 31)
            g = 4;
        return r << 16 | g << 8 | b;
    }

    // The picture of one cell's stack (with both frames when it animates),
    // or -1 when it is all transparent.
    int picture(const std::vector<Piece>& stack, int onground, int& fail)
    {
        std::vector<std::vector<long>> anims;
        int animated = 0;
        for (const Piece& p : stack) {
            anims.push_back(frames(p.ts, p.id, onground));
            animated |= anims.back().size() == 2;
        }
        std::vector<unsigned> px;
        for (int frame = 0; frame < 1 + animated; frame++) {
            std::vector<double> rgba(PIXELS * 4, 0.0);
            for (size_t i = 0; i < stack.size(); i++) {
                long id = anims[i].empty() ? stack[i].id : anims[i][frame % anims[i].size()];
                if (over(rgba, stack[i], id)) {
                    fail = 1;
                    return -1;
                }
            }
            for (int i = 0; i < PIXELS; i++)
                px.push_back(finish(&rgba[(size_t)i * 4]));
        }
        if (animated && std::equal(px.begin(), px.begin() + PIXELS, px.begin() + PIXELS))
            px.resize(PIXELS);
        if (std::all_of(px.begin(), px.end(), [](unsigned c) { return c == MASKRGB; }))
            return -1;
        auto at = known.find(px);
        if (at != known.end())
            return at->second;
        pics.push_back(Pic());
        pics.back().px = px;
        known[px] = (int)pics.size() - 1;
        return (int)pics.size() - 1;
    }

    // Fills the pictures of every cell of one grid from its layers.
    int cells(const std::vector<const Tlayer*>& layers, int onground, std::vector<int>& grid)
    {
        for (const Tlayer* l : layers)
            if (!l->fault.empty()) {
                m.why = l->fault;
                return 1;
            }
        grid.assign(MAPCELLS, -1);
        for (long y = 0; y < t.height; y++)
            for (long x = 0; x < t.width; x++) {
                std::vector<uint64_t> key;
                std::vector<Piece> stack;
                for (size_t i = 0; i < layers.size(); i++) {
                    uint32_t raw = layers[i]->gids[y * t.width + x], gid = raw & ~FLIPBITS;
                    if (!gid)
                        continue;
                    const Ttileset* ts = tilesetof(t.sets, gid);
                    if (!ts) {
                        m.why = format("layer %s: gid %u at cell (%ld, %ld) belongs to no tileset",
                                       layers[i]->name.c_str(), gid, x, y);
                        return 1;
                    }
                    key.push_back((uint64_t)i << 32 | raw);
                    stack.push_back({ts, (long)(gid - ts->firstgid), raw & (FLIPH | FLIPV | FLIPD), layers[i]->opacity});
                }
                if (stack.empty())
                    continue;
                auto at = stacks.find(key);
                int pic, fail = 0;
                if (at != stacks.end())
                    pic = at->second;
                else {
                    pic = picture(stack, onground, fail);
                    if (fail)
                        return 1;
                    stacks[key] = pic;
                }
                grid[y * MAPW + x] = pic;
                if (pic >= 0) {
                    (onground ? pics[pic].ground : pics[pic].upper) = 1;
                    pics[pic].row1 |= onground && y == 1;
                }
            }
        return 0;
    }

    // Ids: animated tiles in pairs t, t + 1 below 128 (their table bytes lie
    // in row 0, never on screen), then the still tiles; 248 (the trail tile)
    // only for tiles off the ground, and 255 for none in ground row 1, whose
    // bytes are the table of tiles 128 to 255.
    int assign()
    {
        int next = 1, need = 0;
        for (Pic& p : pics)
            if (p.px.size() > (size_t)PIXELS) {
                if (next < ANIMLIMIT) {
                    p.id = next;
                    next += 2;
                } else {
                    m.warnings.push_back(format("more than %d animated tiles: the rest are shown still", ANIMLIMIT / 2));
                    p.px.resize(PIXELS);
                }
            }
        for (const Pic& p : pics)
            need += p.px.size() > (size_t)PIXELS ? 2 : 1;
        if (need > 255) {
            m.why = format("the map makes %d distinct tiles (one for each different stack of tiles in a cell), more "
                           "than the 255 a sheet holds: use fewer different tiles, or split the map",
                           need);
            return 1;
        }
        std::vector<int> rest;
        for (size_t i = 0; i < pics.size(); i++)
            if (pics[i].id < 0)
                rest.push_back((int)i);
        for (int id = next; id <= 255 && !rest.empty(); id++)
            for (size_t i = 0; i < rest.size(); i++) {
                const Pic& p = pics[rest[i]];
                if ((id == TRAIL && p.ground) || (id == 255 && p.row1))
                    continue;
                pics[rest[i]].id = id;
                rest.erase(rest.begin() + i);
                break;
            }
        if (!rest.empty()) {
            m.why = format("the map makes %d distinct tiles; with tile 248 (the trail tile) and 255 kept off the "
                           "ground they do not fit in the 255 a sheet holds: use fewer different tiles",
                           need);
            return 1;
        }
        m.tiles = need;
        return 0;
    }

    void draw(int id, const unsigned* px)
    {
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++)
                m.sheet[(size_t)(id / 8 * TILE + y) * SHEETW + id % 8 * TILE + x] = px[y * TILE + x];
    }
};

} // namespace

int buildsheet(Vekmap& m, const Tiledmap& t, const std::vector<const Tlayer*>& ground,
               const std::vector<const Tlayer*>& upper)
{
    std::unique_ptr<Builder> b(new Builder(m, t));
    std::vector<int> g, u;
    if (b->cells(ground, 1, g) || b->cells(upper, 0, u) || b->assign())
        return 1;
    m.sheet.assign((size_t)SHEETW * SHEETH, MASKRGB);
    for (const Pic& p : b->pics) {
        b->draw(p.id, p.px.data());
        if (p.px.size() > (size_t)PIXELS)
            b->draw(p.id + 1, p.px.data() + PIXELS);
    }
    for (int i = 0; i < MAPCELLS; i++) {
        m.ground[i] = g[i] < 0 ? 0 : (unsigned char)b->pics[g[i]].id;
        m.upper[i] = u[i] < 0 ? 0 : (unsigned char)b->pics[u[i]].id;
    }
    // Row 0 is never on screen: it holds the animation table of tiles 0 to 127.
    for (int i = 0; i < ANIMLIMIT; i++)
        if (m.ground[i] == 255)
            m.ground[i] = 0;
    for (const Pic& p : b->pics)
        if (p.px.size() > (size_t)PIXELS)
            m.ground[p.id] = 255;
    return 0;
}
