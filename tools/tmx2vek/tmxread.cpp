// Reading a Tiled map saved as TMX (XML, with internal tilesets or external
// TSX files) into a Tiledmap. Every size, count and id read from a file is
// checked before it is used; the checks shared with TMJ live here too.
#include "tiledmap.h"
#include "../common/toolkit.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <zlib.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

const int TILE = 16; // the game's tiles are 16x16 pixels

// An absent attribute comes back as an empty string, so callers can pass the result to strcmp or
// build a std::string from it without a null check.
const char* text(const XMLElement* e, const char* attribute)
{
    const char* v = e->Attribute(attribute);
    return v ? v : "";
}

// A number attribute that may be left out (then def); 0 when it is not a number.
int number(const XMLElement* e, const char* attribute, long lo, long hi, long def, long& out)
{
    // The default is taken without a range check. An attribute that is present but empty counts as
    // a bad number, because parseint refuses empty text; out then keeps its earlier value.
    if (!e->Attribute(attribute)) {
        out = def;
        return 1;
    }
    return parseint(e->Attribute(attribute), lo, hi, out);
}

// The properties of an element, values as text: the value attribute, or the
// element text that Tiled writes for multi-line strings.
std::vector<Tprop> readprops(const XMLElement* e)
{
    std::vector<Tprop> out;
    if (const XMLElement* props = e->FirstChildElement("properties"))
        for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
            // An empty value attribute stays an empty value; the element text is looked at only
            // when the attribute is absent, and a property with neither reads as empty.
            const char* v = p->Attribute("value");
            if (!v)
                v = p->GetText();
            out.push_back({text(p, "name"), v ? v : ""});
        }
    return out;
}

} // namespace

// A file named by a map or tileset is relative to the file that names it.
std::string beside(const std::string& file, const char* source)
{
    // With the file maps/town.tmx, the source ../art/a.tsx gives maps/../art/a.tsx; the dots are
    // not folded away. An absolute source replaces the folder altogether, as the path operator /
    // defines.
    return (std::filesystem::path(file).parent_path() / source).string();
}

namespace {

// The attributes, picture and tiles of a <tileset> (inside the TMX or the
// root of a TSX found at file).
int readtileset(const XMLElement* e, const std::string& file, Ttileset& ts, std::string& why)
{
    const char* big = "a number from 0 to 65536";
    // The message uses ts.name, so the caller must have set it before this runs. Absent tile sizes
    // count as 16 and the other absent numbers as 0.
    if (!number(e, "tilewidth", 1, 1 << 16, TILE, ts.tilew) || !number(e, "tileheight", 1, 1 << 16, TILE, ts.tileh) ||
        !number(e, "tilecount", 0, 1L << 28, 0, ts.tilecount) || !number(e, "columns", 0, 1 << 16, 0, ts.columns) ||
        !number(e, "margin", 0, 1 << 16, 0, ts.margin) || !number(e, "spacing", 0, 1 << 16, 0, ts.spacing)) {
        why = format("tileset %s: a tile size, count, columns, margin or spacing is not %s", ts.name.c_str(), big);
        return 1;
    }
    if (const XMLElement* img = e->FirstChildElement("image")) {
        ts.image = beside(file, text(img, "source"));
        // The picture size is optional: an absent one becomes 0, and a malformed one leaves the
        // field as the caller had it. Neither refuses the tileset.
        number(img, "width", 0, 1 << 16, 0, ts.imagew);
        number(img, "height", 0, 1 << 16, 0, ts.imageh);
        const char* trans = text(img, "trans");
        if (*trans == '#')
            trans++;
        char* end;
        unsigned long rgb = strtoul(trans, &end, 16);
        // The colour counts only when exactly six characters were read up to the end of the text:
        // "#ff00ff" gives 0xFF00FF with hastrans 1, while "#fff" stops after three and leaves
        // hastrans 0. Check hastrans before using trans, which is stored either way.
        ts.hastrans = *trans && !*end && end - trans == 6;
        ts.trans = (unsigned)rgb;
    }
    for (const XMLElement* t = e->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
        Ttile tile;
        // A tile without a usable id cannot be matched to any cell, so it is passed over and the
        // tileset is still accepted.
        if (!parseint(t->Attribute("id"), 0, 1L << 28, tile.id))
            continue;
        tile.props = readprops(t);
        // One tile with a picture of its own marks the whole set as a collection, which gamelayout
        // never takes for the game's sheet.
        if (t->FirstChildElement("image"))
            ts.collection = 1;
        if (const XMLElement* anim = t->FirstChildElement("animation"))
            for (const XMLElement* f = anim->FirstChildElement("frame"); f; f = f->NextSiblingElement("frame")) {
                Tframe fr;
                // A frame needs both numbers; one that lacks either is dropped and the rest of the
                // animation kept.
                if (parseint(f->Attribute("tileid"), 0, 1L << 28, fr.tileid) &&
                    parseint(f->Attribute("duration"), 0, 1L << 30, fr.duration))
                    tile.frames.push_back(fr);
            }
        ts.tiles.push_back(tile);
    }
    return 0;
}

} // namespace

// Reads the whole file into data. On failure it returns 1 with the cause in why, without the path,
// and leaves data empty.
int readregular(const std::string& path, std::string& data, std::string& why)
{
    data.clear();
    // Opened without waiting, so that a named pipe with no writer cannot
    // block the open; only then is it known what the name is.
    int fd = openreading(path.c_str());
    if (fd < 0) {
        why = "cannot open";
        return 1;
    }
    struct stat st;
    // The check is made on the open descriptor, not on the path, so it speaks of the very file
    // that will be read even if the name is changed meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "not a regular file";
        return 1;
    }
    char chunk[65536];
    ssize_t got;
    // The size is tested after each read, so data can pass MAXFILE by one chunk at most before the
    // loop stops. A file of exactly MAXFILE bytes still reaches its end and is accepted.
    while ((got = read(fd, chunk, sizeof chunk)) > 0 && data.size() <= MAXFILE)
        data.append(chunk, (size_t)got);
    close(fd);
    if (got < 0)
        why = "cannot read";
    else if (data.size() > MAXFILE)
        why = format("larger than %zu MB", MAXFILE >> 20);
    else
        return 0;
    // Drops what was read before the failure, so that no caller takes part of a file for the
    // whole.
    data.clear();
    return 1;
}

// An XML file read as readregular reads it; 0, or 1 with the cause.
static int loadxml(const std::string& path, XMLDocument& doc, std::string& why)
{
    std::string data;
    if (readregular(path, data, why))
        return 1;
    // Parse keeps its own copy of the text, so doc stays valid after data is gone. An empty file
    // fails here as an empty document.
    if (doc.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS) {
        why = format("%s at line %d", doc.ErrorName(), doc.ErrorLineNum());
        return 1;
    }
    return 0;
}

// Layers of every kind count towards the limit, those that are later ignored included; groups do
// not, since readlayers adds only their contents.
int addlayer(Tiledmap& t, const Tlayer& layer, std::string& why)
{
    if (t.layers.size() >= MAXLAYERS) {
        why = format("the map holds more than %d layers", MAXLAYERS);
        return 1;
    }
    t.layers.push_back(layer);
    return 0;
}

// Fills ts from an external file but leaves firstgid and name alone: they belong to the map's
// reference to the tileset and are set by the caller.
int loadtsx(const std::string& path, Ttileset& ts, std::string& why)
{
    XMLDocument doc;
    if (loadxml(path, doc, why)) {
        why = format("tileset %s: ", path.c_str()) + why;
        return 1;
    }
    const XMLElement* root = doc.FirstChildElement("tileset");
    if (!root) {
        why = format("tileset %s: no <tileset> element", path.c_str());
        return 1;
    }
    // Passing the TSX's own path makes its picture resolve against the TSX's folder, not the
    // map's.
    return readtileset(root, path, ts, why);
}

namespace {

// Reads the gids of a tile layer's <data>, in any encoding Tiled writes for
// finite maps (count of them expected).
int readgids(const XMLElement* data, const std::string& layer, size_t count, std::vector<uint32_t>& gids,
             std::string& why)
{
    const char* encoding = data->Attribute("encoding");
    const char* l = layer.c_str();
    // Without an encoding each cell is a <tile> element. One with no gid is an empty cell and must
    // still add a 0, or all the cells after it would shift.
    if (!encoding) {
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            long gid = 0;
            if (t->Attribute("gid") && !parseint(t->Attribute("gid"), 0, 0xFFFFFFFFL, gid)) {
                why = format("layer %s: tile %zu has the gid \"%s\", not a number", l, gids.size(), t->Attribute("gid"));
                return 1;
            }
            gids.push_back((uint32_t)gid);
        }
    } else if (!strcmp(encoding, "csv")) {
        // GetText is null for an empty element; the loop is then skipped and the count check below
        // refuses the layer.
        const char* c = data->GetText();
        while (c && *c) {
            while (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
                c++;
            if (!*c)
                break;
            char* end;
            errno = 0;
            unsigned long long v = strtoull(c, &end, 10);
            // strtoull accepts a minus sign and wraps the value, so "-18446744073709551615" would
            // pass as 1; hence the test for '-'. Values may use all 32 bits because the top ones
            // carry the flips: 2147483653 is 0x80000005, tile 5 mirrored.
            if (end == c || *c == '-' || errno || v > 0xFFFFFFFFull) {
                why = format("layer %s: CSV value %zu is not a tile gid", l, gids.size() + 1);
                return 1;
            }
            gids.push_back((uint32_t)v);
            c = end;
            while (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
                c++;
            // The comma is not required after the last value, and one that trails it is accepted
            // too: "1,2," gives two gids.
            if (*c == ',')
                c++;
            else if (*c) {
                why = format("layer %s: CSV value %zu is followed by '%c', not a comma", l, gids.size(), *c);
                return 1;
            }
        }
    } else if (!strcmp(encoding, "base64")) {
        // decodegids makes the same count check itself, so its result is returned directly.
        return decodegids(data->GetText() ? data->GetText() : "", data->Attribute("compression"), layer, count, gids, why);
    } else {
        why = format("layer %s: unknown encoding \"%s\"", l, encoding);
        return 1;
    }
    // The count must match exactly: cells are later looked up as gids[y * width + x], and a short
    // list would be read past its end. The vector must therefore come in empty.
    if (gids.size() != count) {
        why = format("layer %s holds %zu tiles, %zu expected", l, gids.size(), count);
        return 1;
    }
    return 0;
}

// The cells of a tile layer; a fault is kept in the layer.
void readcells(const XMLElement* e, Tlayer& layer, const Tiledmap& t)
{
    // A fault does not stop the reading, so a damaged layer that the conversion never uses does no
    // harm; localids refuses the map when it meets one it needs. After a fault gids may be empty
    // or partly filled, so test fault before indexing.
    const char* name = layer.name.c_str();
    long lw, lh;
    const XMLElement* data = e->FirstChildElement("data");
    // lw and lh are compared only once both have parsed. The size must equal the map's because the
    // cells are indexed by the map's width.
    if (!parseint(e->Attribute("width"), 1, 1 << 16, lw) || !parseint(e->Attribute("height"), 1, 1 << 16, lh) ||
        lw != t.width || lh != t.height)
        layer.fault = format("layer %s is not %ldx%ld like the map", name, t.width, t.height);
    else if (!data)
        layer.fault = format("layer %s has no data", name);
    else if (data->FirstChildElement("chunk"))
        layer.fault = format("layer %s is stored in chunks, as infinite maps are", name);
    else
        readgids(data, layer.name, (size_t)(t.width * t.height), layer.gids, layer.fault);
}

// Reads the layers in drawing order, also those inside groups, which pass
// their visibility and opacity on. 0, or 1 with why.
int readlayers(const XMLElement* parent, int visible, double opacity, Tiledmap& t, std::string& why)
{
    // Nested layers are flattened into t.layers in document order. findroles depends on that
    // order, as it tells the layers under the entities from those over them by index alone.
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* kind = e->Name();
        // Attribute with a second argument returns non-null only when the value equals it, so a
        // layer is shown unless it says "0". Inside a hidden group nothing is shown, whatever the
        // layer says.
        int shown = visible && !e->Attribute("visible", "0");
        // Opacities multiply down the tree: a layer at 0.5 in a group at 0.5 gets 0.25. An absent
        // or unreadable one counts as 1.
        double alpha = opacity * e->DoubleAttribute("opacity", 1.0);
        if (!strcmp(kind, "group")) {
            if (readlayers(e, shown, alpha, t, why))
                return 1;
            continue;
        }
        // The map's other children, such as tilesets and properties, are read elsewhere.
        if (strcmp(kind, "layer") && strcmp(kind, "objectgroup") && strcmp(kind, "imagelayer"))
            continue;
        Tlayer layer = newlayer(kind, text(e, "name"), shown, alpha, readprops(e));
        if (layer.kind == "layer")
            readcells(e, layer, t);
        for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            Tobject ob;
            ob.name = text(o, "name");
            ob.templ = text(o, "template");
            ob.x = ob.y = 0;
            // The query returns non-zero on failure. An absent coordinate is 0 and no fault; a
            // malformed one is only noted, and readentity refuses it if the object turns out to be
            // an entity.
            ob.badpos = (o->Attribute("x") && o->QueryDoubleAttribute("x", &ob.x)) ||
                        (o->Attribute("y") && o->QueryDoubleAttribute("y", &ob.y));
            // A gid makes this a tile object, whose y is its bottom edge. readentity depends on
            // the flag: at y = 32 a tile object lies in row 1, as floor(31 / 16), any other object
            // in row 2.
            ob.tile = o->Attribute("gid") != nullptr;
            ob.props = readprops(o);
            layer.objects.push_back(ob);
        }
        if (addlayer(t, layer, why))
            return 1;
    }
    return 0;
}

} // namespace

// The text must be one decimal number from start to end: "16px" is refused. Null is refused too,
// so an absent attribute can be passed straight in. On failure out is untouched.
int parseint(const char* text, long lo, long hi, long& out)
{
    if (!text || !*text)
        return 0;
    char* end;
    // strtol sets errno on overflow but never clears it, so a value left from an earlier call
    // would refuse a good number.
    errno = 0;
    long v = strtol(text, &end, 10);
    if (*end || errno || v < lo || v > hi)
        return 0;
    out = v;
    return 1;
}

// Sets only what all kinds of layer share; cells, objects and any fault are for the caller to add.
Tlayer newlayer(const std::string& kind, const std::string& name, int visible, double opacity,
               const std::vector<Tprop>& props)
{
    Tlayer l;
    l.kind = kind;
    l.name = name;
    l.visible = visible;
    l.opacity = opacity;
    l.props = props;
    return l;
}

int samename(const std::string& a, const char* b)
{
    return !strcasecmp(a.c_str(), b);
}

// Picks the set with the highest firstgid not above gid, in whatever order the sets come. With
// sets starting at 1 and 65, gid 64 falls in the first and gid 70 in the second as local id 5. The
// flip bits must be masked off first. The pointer leads into sets and is good only while that
// vector is unchanged; null means every set starts above gid.
const Ttileset* tilesetof(const std::vector<Ttileset>& sets, uint32_t gid)
{
    const Ttileset* best = nullptr;
    for (const Ttileset& s : sets)
        if (s.firstgid <= gid && (!best || s.firstgid > best->firstgid))
            best = &s;
    return best;
}

// The caller fills t.width and t.height beforehand and says in sized whether both were valid. The
// order of the checks matters: the size is not looked at until sized has been tested.
int checkhead(const char* orientation, int infinite, long tilew, long tileh, int sized, Tiledmap& t, std::string& why)
{
    if (strcmp(orientation, "orthogonal")) {
        why = format("orientation \"%s\" is not orthogonal", orientation);
        return 1;
    }
    if (infinite) {
        why = "infinite maps are not supported (turn Infinite off in the map properties)";
        return 1;
    }
    if (tilew != TILE || tileh != TILE) {
        why = format("tile size %ldx%ld is not 16x16: the game's tiles are 16x16 pixels; draw the map with 16x16 "
                     "tiles (scale the tileset pictures to match)",
                     tilew, tileh);
        return 1;
    }
    if (!sized) {
        why = "the map has no valid width and height";
        return 1;
    }
    // This bound keeps every cell inside the 128x128 grids that localids writes to.
    if (t.width > 128 || t.height > 128) {
        why = format("map size %ldx%ld is over 128x128: the game's maps hold 128x128 cells; cut the map into "
                     "pieces joined by doors (Map > Resize Map)",
                     t.width, t.height);
        return 1;
    }
    // A small map is only warned about and still converted.
    if (t.width < 22 || t.height < 17)
        t.warnings.push_back(format("map size %ldx%ld is smaller than the 22x17 cells a view shows; "
                                    "the rest of the view is tile 0",
                                    t.width, t.height));
    return 0;
}

// On failure t may be partly filled and should be discarded, as Vekmap::readtmx does.
int readtmxfile(const char* path, Tiledmap& t, std::string& why)
{
    XMLDocument doc;
    if (loadxml(path, doc, why))
        return 1;
    const XMLElement* root = doc.FirstChildElement("map");
    if (!root) {
        why = "not a Tiled map: no <map> element";
        return 1;
    }
    long tw = 0, th = 0;
    const char* w = root->Attribute("tilewidth");
    const char* h = root->Attribute("tileheight");
    if (!parseint(w, 1, 1 << 16, tw) || !parseint(h, 1, 1 << 16, th)) {
        why = format("tile size %sx%s is not 16x16", w ? w : "?", h ? h : "?");
        // For a map that is not orthogonal the orientation is the more useful thing to report, so
        // the code goes on with tw or th possibly still 0. checkhead then refuses the orientation
        // before it looks at them, and replaces why.
        if (root->Attribute("orientation", "orthogonal"))
            return 1;
    }
    // A bad width leaves the height unread; that does no harm, as checkhead stops on sized being
    // 0.
    int sized = parseint(root->Attribute("width"), 1, 1 << 16, t.width) &&
                parseint(root->Attribute("height"), 1, 1 << 16, t.height);
    // This must come before readlayers, which compares each layer with t.width and t.height and
    // multiplies them for the cell count.
    if (checkhead(text(root, "orientation"), root->Attribute("infinite", "1") != nullptr, tw, th, sized, t, why))
        return 1;

    for (const XMLElement* e = root->FirstChildElement("tileset"); e; e = e->NextSiblingElement("tileset")) {
        // Zeroed because readtileset leaves some fields alone, such as the picture size and
        // hastrans when there is no <image>.
        Ttileset ts = {};
        long first;
        // The upper limit keeps firstgid clear of the top four bits, where Tiled stores flip and
        // rotation flags.
        if (!parseint(e->Attribute("firstgid"), 1, 0x0FFFFFFF, first)) {
            why = "a tileset has no valid firstgid";
            return 1;
        }
        ts.firstgid = (uint32_t)first;
        const char* source = e->Attribute("source");
        // Set before the tileset is read, since the error messages quote it. An external set goes
        // by its source path, not by the name inside the TSX.
        ts.name = source ? source : (e->Attribute("name") ? e->Attribute("name") : "(unnamed)");
        // A tileset that cannot be read refuses the whole map, unlike a faulty layer.
        if (source ? loadtsx(beside(path, source), ts, why) : readtileset(e, path, ts, why))
            return 1;
        t.sets.push_back(ts);
    }
    t.props = readprops(root);
    return readlayers(root, 1, 1.0, t, why);
}

// Decodes standard base64 (skipping the whitespace Tiled puts around it),
// inflates zlib or gzip data to at most count gids, and splits the bytes
// into little-endian gids.
int decodegids(const char* text, const char* compression, const std::string& layer, size_t count,
               std::vector<uint32_t>& gids, std::string& why)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* l = layer.c_str();
    std::vector<unsigned char> packed, raw;
    // acc collects six bits per character and bits counts those not yet written out. "AQAAAA=="
    // holds six characters, 36 bits: the bytes 1, 0, 0, 0 come out, the last 4 bits are dropped,
    // and the result is gid 1. Older bits shifted off the top of acc have already been written.
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (const char* c = text; *c; c++) {
        if (*c == ' ' || *c == '\n' || *c == '\r' || *c == '\t')
            continue;
        // The loop ends at the NUL, so strchr is never asked for it and cannot match the
        // alphabet's own terminator.
        const char* at = *c == '=' ? nullptr : strchr(alphabet, *c);
        if (*c == '=')
            pad++;
        else if (!at || pad) {
            why = format("layer %s: the base64 data is damaged", l);
            return 1;
        } else {
            acc = (acc << 6) | (uint32_t)(at - alphabet);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                packed.push_back((unsigned char)(acc >> bits));
            }
        }
    }
    if (pad > 2) {
        why = format("layer %s: the base64 data is damaged", l);
        return 1;
    }
    if (!compression || !*compression)
        raw.swap(packed);
    else if (!strcmp(compression, "zlib") || !strcmp(compression, "gzip")) {
        // At most count gids come out, so a hostile stream cannot blow up memory.
        z_stream z;
        // Zeroed fields make zlib use its default allocator, and let inflateEnd below be called
        // even when the setup failed.
        memset(&z, 0, sizeof z);
        // 15 is the largest window; adding 16 makes zlib expect a gzip header instead of its own.
        int ok = inflateInit2(&z, compression[0] == 'g' ? 15 + 16 : 15) == Z_OK;
        // The spare byte shows up data that is too long. For 2 gids the buffer is 9 bytes: 8 fit
        // and end properly, 9 fail the multiple-of-4 test below, and 10 never reach the end of the
        // stream.
        raw.assign(count * 4 + 1, 0);
        z.next_in = packed.data();
        z.avail_in = (uInt)packed.size();
        z.next_out = raw.data();
        z.avail_out = (uInt)raw.size();
        // All input and output are given at once, so anything but Z_STREAM_END means a truncated
        // or damaged stream, or a full buffer.
        ok = ok && inflate(&z, Z_FINISH) == Z_STREAM_END;
        // Cuts the buffer to the bytes actually produced; without this the zero filling would
        // count as empty cells.
        raw.resize(raw.size() - z.avail_out);
        inflateEnd(&z);
        if (!ok) {
            why = format("layer %s: the %s data is damaged or longer than %zu tiles", l, compression, count);
            return 1;
        }
    } else if (!strcmp(compression, "zstd")) {
        why = format("layer %s: zstd compression is not supported (save with zlib, gzip or none)", l);
        return 1;
    } else {
        why = format("layer %s: unknown compression \"%s\"", l, compression);
        return 1;
    }
    if (raw.size() % 4) {
        why = format("layer %s: %zu bytes of tile data, not whole 4-byte gids", l, raw.size());
        return 1;
    }
    // Joining the bytes by shifts gives the same gid on any host: 05 00 00 80 becomes 0x80000005.
    // The casts come first so that a high byte is not shifted into the sign bit of an int.
    for (size_t i = 0; i + 3 < raw.size(); i += 4)
        gids.push_back((uint32_t)raw[i] | (uint32_t)raw[i + 1] << 8 | (uint32_t)raw[i + 2] << 16 |
                       (uint32_t)raw[i + 3] << 24);
    // Data that decodes well can still be too short, and uncompressed data has met no upper limit
    // until here.
    if (gids.size() != count) {
        why = format("layer %s holds %zu tiles, %zu expected", l, gids.size(), count);
        return 1;
    }
    return 0;
}
