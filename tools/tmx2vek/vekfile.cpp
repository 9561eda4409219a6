// Vekmap on disk: the map file's bytes in the order the game's loader reads
// them, the checked reading of a map file, the writing of a converted map
// with its built sheet, and the export of a map file back to Tiled.
#include "tmxmap.h"
#include "../common/toolkit.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include <algorithm>
#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tinyxml2.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Converts a map between its fixed byte layout and the fields in memory, writes the pictures that
// go with a built sheet, and exports a map as Tiled XML. The byte encoder and decoder mirror each
// other, so a change of field order or width in one must be made in the other; the file functions
// around them add opening, limits and writing. A built map gets its pictures before its map file,
// so a picture that fails stops the map from being written. Failures return 1 with the cause in
// why, and steps are chained with || so that the first failure ends the work.
const int TILE = 16;

// Writes an RGB picture as a 24-bit PCX, the way the game loads its sheets,
// through a temporary file renamed over path.
int writepcx(const std::string& path, int w, int h, const std::vector<unsigned>& px, std::string& why)
{
    // The depth is given here rather than taken from the current colour depth, and it must stay 24
    // to match the makecol24 values put into it.
    BITMAP* b = create_bitmap_ex(24, w, h);
    if (!b) {
        why = format("out of memory for a %dx%d picture", w, h);
        return 1;
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // An empty px stands for an all-black picture, which writegame uses for the
            // background; otherwise px must hold w * h colours.
            unsigned c = px.empty() ? 0 : px[(size_t)y * w + x];
            putpixel(b, x, y, makecol24(c >> 16, (c >> 8) & 255, c & 255));
        }
    // The process id keeps two runs from sharing a temporary file, and it lies in path's own
    // folder so that the rename stays on one file system.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    // A failed save skips the rename, so a picture already at path stays as it was.
    int bad = save_pcx(temp.c_str(), b, nullptr) != 0 || replacefile(temp.c_str(), path.c_str()) < 0;
    destroy_bitmap(b);
    if (bad) {
        remove(temp.c_str());
        why = "cannot write " + path;
    }
    return bad;
}

// A picture name the map gives or gets: one the game opens under GFX/.
int picturename(char* field, const char* what, const std::string& made, std::string& why)
{
    // A name the map gives is kept and only checked; an empty one is filled in. A base name of 9
    // bytes fits both uses (9 + 4 for .PCX, 9 + 6 = 15 for BG.PCX), while one of 10 makes a
    // background name of 16 and is refused.
    if (!field[0]) {
        if (made.size() > 15) {
            why = format("the %s made from the map's name, %s, is %zu bytes; at most 15 fit: set the map property %s",
                         what, made.c_str(), made.size(), what);
            return 1;
        }
        // The extra byte copies the ending zero: 15 bytes of name and the zero just fill the
        // field.
        memcpy(field, made.c_str(), made.size() + 1);
    }
    if (const char* fault = namefault(field, 15)) {
        why = format("the %s \"%s\": %s", what, shown(field).text, fault);
        return 1;
    }
    return 0;
}

} // namespace

int Vekmap::writegame(const char* path, const char* gfxdir)
{
    // Without a built sheet there is no picture to write, and gfxdir plays no part.
    if (!built)
        return writevek(path);
    namespace fs = std::filesystem;
    // A bare file name has no parent folder to climb from, so the path is made absolute first.
    fs::path out = fs::absolute(path);
    // GFX/ lies beside MAPS/ in the game folder, also for a map written into
    // a subfolder of MAPS/; elsewhere, beside the map's own folder.
    fs::path game = out.parent_path().parent_path();
    // Climbs from the innermost folder and stops at the nearest MAPS, or at the root. For
    // /g/MAPS/town/INN.VEK the default above is /g/MAPS; the loop passes town, meets MAPS and sets
    // game to /g.
    for (fs::path p = out.parent_path(); p.has_relative_path(); p = p.parent_path())
        if (p.filename() == "MAPS") {
            game = p.parent_path();
            break;
        }
    fs::path gfx = gfxdir ? fs::path(gfxdir) : game / "GFX";
    std::string base = out.stem().string();
    // Must be taken before picturename fills backname; afterwards the field is never empty and the
    // black background would not be written.
    int black = !backname[0];
    if (picturename(tilename, "tilename", base + ".PCX", why) || picturename(backname, "backname", base + "BG.PCX", why))
        return 1;
    std::error_code err;
    // Makes the last folder of the path only. The error is not looked at here because the loop
    // below tests whether each folder exists.
    fs::create_directory(gfx, err);
    // A name may lie in a subfolder of GFX/, as the game allows.
    std::vector<fs::path> folders = {gfx, (gfx / tilename).parent_path()};
    if (black)
        folders.push_back((gfx / backname).parent_path());
    for (const fs::path& folder : folders) {
        // Subfolders are made only once gfx itself exists; otherwise create_directories would
        // build a whole missing path to it. When gfx is absent, the test below refuses it.
        if (fs::is_directory(gfx))
            fs::create_directories(folder, err);
        if (!fs::is_directory(folder)) {
            why = "cannot make the folder " + folder.string();
            return 1;
        }
    }
    // The black picture is written only for a background name made here, so one that the map names
    // itself is left alone.
    if (writepcx((gfx / tilename).string(), SHEETW, SHEETH, sheet, why) ||
        (black && writepcx((gfx / backname).string(), 320, 240, {}, why)))
        return 1;
    return writevek(path);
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
    // Lowest byte first, whatever the machine's own order: 300 entities become 44, 1, 0, 0.
    for (int i = 0; i < 4; i++)
        out.push_back((unsigned char)(n >> (8 * i)));
    // Records are written field by field because the compiler may pad Maprecord beyond the 25
    // bytes the file holds.
    for (const Maprecord& r : entities) {
        out.insert(out.end(), r.name, r.name + 16);
        // The sprite goes through uint16_t so that a negative one splits into plain bytes: -2 is
        // 0xFFFE, written FE FF.
        out.push_back((unsigned char)((uint16_t)r.sprite & 0xFF));
        out.push_back((unsigned char)((uint16_t)r.sprite >> 8));
        for (uint8_t b : {(uint8_t)r.xpos, (uint8_t)r.ypos, r.wander, r.touch, r.active, r.solid, r.facing})
            out.push_back(b);
    }
    return out;
}

int Vekmap::frombytes(const std::vector<unsigned char>& data)
{
    // Clearing first means that each refusal below leaves an empty map, and that entities is empty
    // before records are appended.
    clear();
    // This test must precede the count, which is read from the last four bytes of the header.
    if (data.size() < (size_t)MAPHEADER) {
        why = format("map file is %zu bytes, shorter than its %d-byte header", data.size(), MAPHEADER);
        return 1;
    }
    const unsigned char* p = data.data();
    // Each byte is widened before its shift so that a high top byte does not run into the sign of
    // an int. A count of 2^31 or more turns negative and fails the n < 1 test.
    int32_t n = (int32_t)((uint32_t)p[MAPHEADER - 4] | (uint32_t)p[MAPHEADER - 3] << 8 |
                          (uint32_t)p[MAPHEADER - 2] << 16 | (uint32_t)p[MAPHEADER - 1] << 24);
    // The length must match the count exactly: 75 bytes after the header need n = 3, and a cut or
    // longer file is refused. Dividing the length avoids multiplying an unchecked n, and the
    // copying below relies on this test to stay within data.
    if (n < 1 || (data.size() - MAPHEADER) % ENTRECORD || (data.size() - MAPHEADER) / ENTRECORD != (size_t)n) {
        why = format("map file is %zu bytes and counts %d entities; %d + 25 x N bytes with N >= 1 expected",
                     data.size(), n, MAPHEADER);
        return 1;
    }
    // Names are copied raw, so one without an ending zero can get in here; writetmx looks for the
    // end before it uses them as strings.
    for (char* field : {title, scriptname, tilename, backname}) {
        memcpy(field, p, 16);
        p += 16;
    }
    for (unsigned char* grid : {ground, upper, collision}) {
        memcpy(grid, p, MAPCELLS);
        p += MAPCELLS;
    }
    // Steps over the entity count, already read above.
    p += 4;
    for (int32_t i = 0; i < n; i++, p += ENTRECORD) {
        Maprecord r;
        memcpy(r.name, p, 16);
        // The two bytes are joined as an unsigned value and then reread as signed: FE FF gives -2.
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
    // fread returns 0 at the end of the file and on an error alike, so it is the length test in
    // frombytes that catches a read that stopped early.
    return frombytes(data);
}

int Vekmap::writevek(const char* path)
{
    // The game refuses a larger map file: it is not written.
    if (entities.size() > (size_t)MAPENTITIESMAX) {
        why = format("%zu entities; a map holds at most %d", entities.size(), (int)MAPENTITIESMAX);
        return 1;
    }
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
        // The end must be found before the loop below, which runs until it meets a zero.
        if (!memchr(n.field, 0, 16)) {
            why = format("the %s has no end within its 16 bytes", n.what);
            return 1;
        }
        // Comparing as unsigned char lets bytes from 128 up pass; as signed chars they would be
        // negative and count as control characters.
        for (const char* c = n.field; *c; c++)
            if ((unsigned char)*c < 32) {
                why = format("the %s holds control characters", n.what);
                return 1;
            }
    }
    for (const Maprecord& r : entities) {
        // Positions are signed bytes, so 128 and above in the file arrive here as negative, while
        // the exported map starts at cell 0.
        if (r.xpos < 0 || r.ypos < 0) {
            why = format("entity \"%s\" lies outside the grid at (%d, %d)", r.name, r.xpos, r.ypos);
            return 1;
        }
        if (!facingname(r.facing)) {
            why = format("entity \"%s\" has the facing %d, not 0, 3, 6 or 9", r.name, r.facing);
            return 1;
        }
    }

    Ttileset tiles = {}, blocks = {};
    tiles.firstgid = 1;
    tiles.name = tileset;
    if (loadtsx(tileset, tiles, why) || (collisionset && loadtsx(collisionset, blocks, why)))
        return 1;
    // A cell byte v of the first tileset becomes the id v + 1, up to 256, even if the tileset has
    // fewer tiles. The second set therefore starts at 257 or later, at 301 after a tileset of 300,
    // and the two id ranges cannot overlap.
    blocks.firstgid = 1 + (uint32_t)std::max<long>(256, tiles.tilecount);

    // Row 0 of the ground grid is the animation table. Bytes the tileset marks
    // animated are left out of the layer (the way back sets them again); any
    // other byte stays a painted cell, so every byte returns as it was.
    unsigned char groundout[MAPCELLS];
    memcpy(groundout, ground, MAPCELLS);
    for (long id : animatedids(tiles)) {
        // Also keeps the index into row 0 within the animation table.
        if (id >= ANIMLIMIT) {
            why = format("tileset %s: tile %ld is animated, but only tiles below %d can be", tileset, id, ANIMLIMIT);
            return 1;
        }
        // The way back would put 255 here for a tile the tileset marks, so another value would not
        // return as it was.
        if (ground[id] != 255) {
            why = format("tileset %s animates tile %ld, which this map does not", tileset, id);
            return 1;
        }
        // Cleared in the copy, the entry neither appears as a painted tile nor stretches the map's
        // size below.
        groundout[id] = 0;
    }

    // The map spans the painted cells and the entities from the top-left,
    // and the collision cells unless they are what the way back puts beyond
    // a map of that size (blocked, or free for a framed map); failing both,
    // the whole grid.
    int width = MAPW, height = MAPH;
    // The first pass ignores collision cells equal to OUTSIDE when it measures the map, the second
    // counts them too. With 20 x 15 cells painted, a free cell on the edge and OUTSIDE everywhere
    // beyond, the first pass finds 20 x 15 and keeps it. A frame that exists only as collision
    // cells is missed by the first pass and taken in by the second.
    for (int free = 0; free < 2; free++) {
        int w = 1, h = 1;
        for (int i = 0; i < MAPCELLS; i++)
            if (groundout[i] || upper[i] || (collision[i] && (free || collision[i] != OUTSIDE))) {
                w = std::max(w, i % MAPW + 1);
                h = std::max(h, i / MAPW + 1);
            }
        for (const Maprecord& r : entities) {
            w = std::max(w, r.xpos + 1);
            h = std::max(h, r.ypos + 1);
        }
        unsigned char out = beyond(collision, w, h);
        int kept = 1;
        // Cells inside the rectangle pass; a single cell outside it that differs from out makes
        // the size unusable, because its value would be lost.
        for (int i = 0; i < MAPCELLS; i++)
            kept &= i % MAPW < w && i / MAPW < h ? 1 : collision[i] == out;
        if (kept) {
            width = w;
            height = h;
            break;
        }
    }

    namespace fs = std::filesystem;
    fs::path outdir = fs::absolute(path).parent_path();
    // Tiled looks up a tileset's source from the folder of the map file, so paths are written
    // relative to that, with forward slashes.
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
    // The three tile layers take the ids 1 to 3 and the object group 4, which leaves 5 as the next
    // free one.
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
        // The ground layer comes from the copy without the animation entries, not from the member
        // itself.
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
                // 0 stays 0, Tiled's empty cell; other bytes move up by the set's first id. Ground
                // byte 5 becomes 6, and collision byte 1 with a second set at 257 becomes 258.
                csv += std::to_string(v ? v + first : 0);
                // A comma follows each cell except the very last, also at the end of a row.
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
        // Cells become pixels: column 3 is written as x = 48.
        o->SetAttribute("x", r.xpos * TILE);
        o->SetAttribute("y", r.ypos * TILE);
        o->SetAttribute("width", TILE);
        o->SetAttribute("height", TILE);
        XMLElement* op = o->InsertNewChildElement("properties");
        // The order must match the PSPRITE to PFACING enum, since i indexes both this array and
        // entprops.
        long values[NPROPS] = {r.sprite, r.wander, r.touch, r.active, r.solid, r.facing};
        for (int i = 0; i < NPROPS; i++) {
            XMLElement* p = op->InsertNewChildElement("property");
            p->SetAttribute("name", entprops[i].name);
            // Wander, touch and active become checkboxes only when they hold 0 or 1; a touch of 2
            // is written as an int so that its value is not lost. Sprite and solid are ints
            // whatever they hold.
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
    // CStrSize counts the ending zero, which does not belong in the file.
    return writeatomic(path, printer.CStr(), printer.CStrSize() - 1, why);
}
