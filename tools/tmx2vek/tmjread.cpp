// Reading a Tiled map saved as JSON (.tmj or .json; tilesets inside it, or
// external .tsx or JSON tilesets) into the same Tiledmap the TMX reader
// fills. Values of the wrong type count as missing or are refused. Members
// are reached by reference, never copied, and nesting is bounded while the
// file is parsed, so no file makes the reader's time or memory grow faster
// than the file.
#include "tiledmap.h"
#include "../common/toolkit.h"
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The member key of o; a discarded value (which no parsed file holds) when
// o is no object or lacks it.
const json& member(const json& o, const char* key)
{
    // Static, so the returned reference stays valid after the call. A JSON null that is present is
    // not discarded, so callers can tell it from a missing key.
    static const json none(json::value_t::discarded);
    if (!o.is_object())
        return none;
    auto at = o.find(key);
    return at == o.end() ? none : *at;
}

// A whole-number member within lo..hi; def when it is missing. 0 when it is
// there but not such a number.
int number(const json& o, const char* key, long lo, long hi, long def, long& out)
{
    const json& v = member(o, key);
    // The default is not held to lo..hi. Callers pass one below lo, such as -1 for an id or 0 for
    // a width, to recognise a missing member afterwards.
    if (v.is_discarded()) {
        out = def;
        return 1;
    }
    // 16.0 is parsed as a floating-point number and so refused, though its value is whole.
    if (!v.is_number_integer())
        return 0;
    // An unsigned value too large for long long turns negative here (18446744073709551615 becomes
    // -1) and falls below lo, which is 0 or 1 in every call. On a refusal out keeps what it held.
    long long n = v.get<long long>();
    if (n < lo || n > hi)
        return 0;
    out = (long)n;
    return 1;
}

std::string str(const json& o, const char* key)
{
    const json& v = member(o, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// Properties with their values as the text a TMX would hold.
std::vector<Tprop> readprops(const json& o)
{
    std::vector<Tprop> out;
    const json& list = member(o, "properties");
    if (!list.is_array())
        return out;
    for (const json& p : list) {
        const json& v = member(p, "value");
        // Numbers become their JSON text, so 12 gives "12". A null, an array, an object or a
        // missing value gives an empty string, and the property is still kept.
        std::string value = v.is_string() ? v.get<std::string>() : v.is_boolean() ? (v.get<bool>() ? "true" : "false")
                            : v.is_number() ? v.dump() : std::string();
        out.push_back({str(p, "name"), value});
    }
    return out;
}

// Parses path into out, whose root is then an object. what leads the messages ("tileset" gives
// "tileset PATH: "); it is empty for the map itself, whose causes stand without a path.
int parsefile(const std::string& path, json& out, std::string& why, const char* what)
{
    std::string data;
    std::string lead = *what ? format("%s %s: ", what, path.c_str()) : std::string();
    if (readregular(path, data, why)) {
        why = lead + why;
        return 1;
    }
    // Values nested too deep are dropped as they are read, and the file refused.
    int deep = 0;
    // The root has depth 0, so containers at depths 0 to 99 pass and one at 100 sets deep. From
    // then on each event is answered with false, so nothing more is stored.
    json::parser_callback_t bound = [&deep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= MAXDEPTH)
            deep = 1;
        return !deep;
    };
    // The false turns exceptions off: a syntax error gives a discarded value instead.
    out = json::parse(data, bound, false);
    // Tested before is_discarded, since dropping values can discard the root too and the cause
    // would then read "not JSON".
    if (deep) {
        why = lead + format("nested deeper than %d levels", MAXDEPTH);
        out = json();
        return 1;
    }
    if (out.is_discarded() || !out.is_object()) {
        why = *what ? lead + "not JSON" : std::string("not a Tiled map: not JSON");
        return 1;
    }
    return 0;
}

// Fills ts from a tileset object, whether inside the map or the root of its own file. file is the
// one that holds the object, as the picture's path is relative to it. The caller has zeroed ts and
// set its name, which the messages use. A count or columns of 0 means not given; the sheet builder
// then works out the columns from the picture's width.
int readtileset(const json& o, const std::string& file, Ttileset& ts, std::string& why)
{
    if (!number(o, "tilewidth", 1, 1 << 16, 16, ts.tilew) || !number(o, "tileheight", 1, 1 << 16, 16, ts.tileh) ||
        !number(o, "tilecount", 0, 1L << 28, 0, ts.tilecount) || !number(o, "columns", 0, 1 << 16, 0, ts.columns) ||
        !number(o, "margin", 0, 1 << 16, 0, ts.margin) || !number(o, "spacing", 0, 1 << 16, 0, ts.spacing)) {
        why = format("tileset %s: a tile size, count, columns, margin or spacing is not a number from 0 to 65536",
                     ts.name.c_str());
        return 1;
    }
    std::string image = str(o, "image");
    if (!image.empty())
        ts.image = beside(file, image.c_str());
    // A bad picture size is not refused: number leaves the 0 that the caller put there.
    number(o, "imagewidth", 0, 1 << 16, 0, ts.imagew);
    number(o, "imageheight", 0, 1 << 16, 0, ts.imageh);
    std::string trans = str(o, "transparentcolor");
    if (!trans.empty() && trans[0] == '#')
        trans.erase(0, 1);
    unsigned rgb;
    char rest;
    // The %c catches a leftover character: "ff8000" converts one item and is taken, while "12345g"
    // converts two and is ignored.
    ts.hastrans = trans.size() == 6 && sscanf(trans.c_str(), "%6x%c", &rgb, &rest) == 1;
    ts.trans = ts.hastrans ? rgb : 0;
    const json& tiles = member(o, "tiles");
    if (tiles.is_array())
        for (const json& t : tiles) {
            Ttile tile;
            // A tile without a usable id is skipped, as nothing could refer to it.
            if (!number(t, "id", 0, 1L << 28, -1, tile.id) || tile.id < 0)
                continue;
            tile.props = readprops(t);
            if (!str(t, "image").empty())
                ts.collection = 1;
            const json& frames = member(t, "animation");
            if (frames.is_array())
                for (const json& f : frames) {
                    Tframe fr;
                    // A frame needs its tileid, but a missing duration counts as 0 and the frame
                    // stays.
                    if (number(f, "tileid", 0, 1L << 28, -1, fr.tileid) && fr.tileid >= 0 &&
                        number(f, "duration", 0, 1L << 30, 0, fr.duration))
                        tile.frames.push_back(fr);
                }
            ts.tiles.push_back(tile);
        }
    return 0;
}

// The cells of a tile layer; a fault is kept in the layer.
void readcells(const json& e, Tlayer& layer, const Tiledmap& t)
{
    const char* name = layer.name.c_str();
    // An alias of the layer's fault, so each message below marks this layer alone and reading goes
    // on.
    std::string& why = layer.fault;
    long lw, lh;
    size_t count = (size_t)(t.width * t.height);
    const json& data = member(e, "data");
    // A missing size reads as 0, which never equals the map's, so it is refused as a mismatch.
    if (!number(e, "width", 1, 1 << 16, 0, lw) || !number(e, "height", 1, 1 << 16, 0, lh) || lw != t.width ||
        lh != t.height)
        why = format("layer %s is not %ldx%ld like the map", name, t.width, t.height);
    else if (!member(e, "chunks").is_discarded())
        why = format("layer %s is stored in chunks, as infinite maps are", name);
    else if (data.is_string())
        decodegids(data.get<std::string>().c_str(), str(e, "compression").c_str(), layer.name, count, layer.gids, why);
    else if (!data.is_array())
        why = format("layer %s has no data", name);
    else {
        for (const json& g : data) {
            // Values up to 0xFFFFFFFF are needed because the top bits hold flips: 2147483649 is
            // 0x80000001, gid 1 flipped horizontally. Negative and fractional numbers are not of
            // the unsigned kind.
            if (!g.is_number_unsigned() || g.get<unsigned long long>() > 0xFFFFFFFFull) {
                why = format("layer %s: value %zu is not a tile gid", name, layer.gids.size() + 1);
                return;
            }
            layer.gids.push_back((uint32_t)g.get<unsigned long long>());
        }
        // The sheet builder indexes gids by y * width + x with no check of its own, so a short or
        // long list must leave a fault.
        if (layer.gids.size() != count)
            why = format("layer %s holds %zu tiles, %zu expected", name, layer.gids.size(), count);
    }
}

// 0, or 1 with why.
int readlayers(const json& list, int visible, double opacity, Tiledmap& t, std::string& why)
{
    // Walks the list in order, so flattened groups keep their drawing order. The recursion is
    // bounded by the nesting limit in parsefile.
    if (!list.is_array())
        return 0;
    for (const json& e : list) {
        std::string kind = str(e, "type");
        const json& seen = member(e, "visible");
        const json& alphaof = member(e, "opacity");
        // Shown unless the layer says false or a group around it is hidden; a value that is no
        // boolean counts as shown.
        int shown = visible && !(seen.is_boolean() && !seen.get<bool>());
        // Opacities multiply down the groups: a layer at 0.5 in a group at 0.5 gets 0.25.
        double alpha = opacity * (alphaof.is_number() ? alphaof.get<double>() : 1.0);
        if (kind == "group") {
            if (readlayers(member(e, "layers"), shown, alpha, t, why))
                return 1;
            continue;
        }
        // JSON says "tilelayer" where the TMX element is "layer"; the shared Tiledmap uses the TMX
        // word.
        if (kind == "tilelayer")
            kind = "layer";
        if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer")
            continue;
        Tlayer layer = newlayer(kind, str(e, "name"), shown, alpha, readprops(e));
        if (layer.kind == "layer")
            readcells(e, layer, t);
        const json& objects = member(e, "objects");
        if (objects.is_array())
            for (const json& o : objects) {
                Tobject ob;
                ob.name = str(o, "name");
                ob.templ = str(o, "template");
                ob.x = ob.y = 0;
                ob.badpos = 0;
                // A missing axis stays 0, while one of another type marks the position as bad.
                for (const char* axis : {"x", "y"}) {
                    const json& v = member(o, axis);
                    if (v.is_number())
                        (axis[0] == 'x' ? ob.x : ob.y) = v.get<double>();
                    else if (!v.is_discarded())
                        ob.badpos = 1;
                }
                ob.tile = !member(o, "gid").is_discarded();
                ob.props = readprops(o);
                layer.objects.push_back(ob);
            }
        if (addlayer(t, layer, why))
            return 1;
    }
    return 0;
}

} // namespace

// Checks the head before any layer is read, because readcells sizes and compares its cells by
// t.width and t.height.
int readtmjfile(const char* path, Tiledmap& t, std::string& why)
{
    json root;
    if (parsefile(path, root, why, ""))
        return 1;
    if (str(root, "type") != "map") {
        why = "not a Tiled map: its type is not \"map\"";
        return 1;
    }
    long tw, th;
    if (!number(root, "tilewidth", 1, 1 << 16, 0, tw) || !number(root, "tileheight", 1, 1 << 16, 0, th))
        tw = th = 0;
    // A missing size passes number as 0, hence the separate tests above 0.
    int sized = number(root, "width", 1, 1 << 16, 0, t.width) && number(root, "height", 1, 1 << 16, 0, t.height) &&
                t.width > 0 && t.height > 0;
    const json& endless = member(root, "infinite");
    int infinite = endless.is_boolean() && endless.get<bool>();
    if (checkhead(str(root, "orientation").c_str(), infinite, tw, th, sized, t, why))
        return 1;
    const json& sets = member(root, "tilesets");
    if (sets.is_array())
        for (const json& e : sets) {
            // Zeroed, because readtileset sets collection only when it finds a tile picture and
            // leaves a bad picture size alone.
            Ttileset ts = {};
            long first;
            // The upper limit keeps firstgid clear of the four flag bits that FLIPBITS masks off a
            // gid.
            if (!number(e, "firstgid", 1, 0x0FFFFFFF, 0, first) || first < 1) {
                why = "a tileset has no valid firstgid";
                return 1;
            }
            ts.firstgid = (uint32_t)first;
            std::string source = str(e, "source");
            ts.name = !source.empty() ? source : !str(e, "name").empty() ? str(e, "name") : "(unnamed)";
            if (source.empty()) {
                if (readtileset(e, path, ts, why))
                    return 1;
            } else {
                std::string file = beside(path, source.c_str());
                size_t n = source.size();
                // The ending is compared case by case: only ".tsx" is read as XML, and any other
                // name is parsed as JSON.
                if (n > 4 && !source.compare(n - 4, 4, ".tsx")) {
                    if (loadtsx(file, ts, why))
                        return 1;
                } else {
                    json set;
                    // Passes file, not path, so that the picture is found relative to the
                    // tileset's own file. firstgid stays the one from the map's entry.
                    if (parsefile(file, set, why, "tileset") || readtileset(set, file, ts, why))
                        return 1;
                }
            }
            t.sets.push_back(ts);
        }
    t.props = readprops(root);
    return readlayers(member(root, "layers"), 1, 1.0, t, why);
}
