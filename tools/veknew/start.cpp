// veknew new: a new game folder. The font, the sprite sheet, the town's tile
// sheet, the collision tileset, the effects, a song, the settings and the
// party come from the demo game's sources (installed beside the program, or
// the build's copy of them); the first map, its script (a sign that speaks)
// and the start are written here. Then it is built.
// veknew map adds a room to paint, veknew entity an entity to a map.
#include "veknew.h"
#include "shell/Platform.h"
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <tinyxml2.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The demo game's sources: PREFIX/share/vek/demo-sources for PREFIX/bin/veknew,
// else the build's demo (which holds them), found from where veknew lies.
fs::path demosources()
{
    static const char* const places[] = {VEK_SOURCES_FROM_BIN, VEK_DEMO_FROM_BUILD};
    return besideprogram(places, 2, "art/font.txt");
}

// Copied from the demo game's sources: where from, and where to.
const struct {
    const char* from;
    const char* to;
} copies[] = {
    {"art/palette.txt", "art/palette.txt"},   {"art/font.txt", "art/font.txt"},
    {"art/sprites.txt", "art/sprites.txt"},   {"art/town.txt", "art/tiles.txt"},
    {"art/collision.txt", "art/collision.txt"}, {"tiled/collision.tsx", "tiled/collision.tsx"},
    {"sound/effects.sfx", "sound/effects.sfx"}, {"sound/town.score", "sound/start.score"},
    {"gamedata/players.txt", "gamedata/players.txt"}, {"gfx.ini", "gfx.ini"},
    {"soundsys.ini", "soundsys.ini"},
};

// The tiles of the town's sheet the first map is painted with, as Tiled
// numbers them (the sheet's tile plus 1), and the blocked tile of the
// collision tileset (its id, counted from its first number, after the sheet's).
enum { GRASS = 1 + 1, PATH = 5 + 1, HEDGE = 119 + 1, BLOCKED = 1 };

// The tileset a room is painted from: the game's own sheet (tiles.tsx, 256
// tiles, hedges around the room), or one brought from elsewhere, from which
// tmx2vek builds the room's sheet; the collision tileset comes after it.
struct Roomset {
    std::string source = "tiles.tsx";
    long tilecount = 256;
    int own = 1;
};
std::string upper(std::string s)
{
    for (char& c : s)
        c = toupper((unsigned char)c);
    return s;
}

enum { MAPW = 32, MAPH = 24 }; // room to walk in cells 2..20 x 2..15, hedge around

const char* const startscript =
    "Notes: each section is what an entity of MAPS/START.VEK does when the player talks to it\n"
    "(or steps on it). docs/scripting.md tells every command.\n"
    "\n"
    "object sign {\n"
    "  text { Welcome to your own game. This sign speaks the words of MAPS/START.TXT: change them, "
    "and run veknew build. }\n"
    "}\n"
    "=EOF=\n";

const char* const items =
    "# The item table, compiled into items.dat: blocks of \"item NAME\" then desc and desc2\n"
    "# lines (docs/vekdata.md). Scripts give and take them by name.\n"
    "\n"
    "item Map\n"
    "desc A map of the land around.\n"
    "desc2 Someone drew it by hand.\n";

const char* const gameini =
    "# Where the game begins: the first song (under MUSIC/) and the first map\n"
    "# (under MAPS/), read once at start-up; the window's title; and the game's\n"
    "# id, which names the player's folders for its saves and settings wherever\n"
    "# the game is installed: keep it when the game moves, and give a copy that\n"
    "# is another game its own.\n"
    "[startup]\n"
    "startsong=START.XM\n"
    "startmap=START.VEK\n";

// The new game's folder name, at most 40 bytes of it.
std::string gamename(const fs::path& game)
{
    fs::path last = game.filename().empty() ? game.parent_path().filename() : game.filename();
    return last.string().substr(0, 40);
}

// The title of a new game: its folder's name in printable ASCII, each other
// letter (one UTF-8 sequence) as one '-'.
std::string newtitle(const fs::path& game)
{
    std::string title;
    for (char c : gamename(game))
        if ((c & 0xc0) != 0x80)
            title += c >= ' ' && c <= '~' ? c : '-';
    return title;
}

// The id of a new game: the folder's name (letters, digits, '.', '_' and '-'
// kept, others as '-') and eight random hex digits from the system, so that
// no two games made anywhere share one.
std::string newid(const fs::path& game)
{
    std::string id;
    for (char c : gamename(game))
        id += isalnum((unsigned char)c) || c == '.' || c == '_' || c == '-' ? c : '-';
    if (id.empty() || id[0] == '.')
        id = "game" + id;
    char tail[16];
    snprintf(tail, sizeof tail, "-%08x", (unsigned)std::random_device()());
    return id + tail;
}

const char* const background =
    "# GFX/BACK.PCX: the background shown where a map has no tile: plain black.\n"
    "include palette.txt\n"
    "sheet 320 240\n"
    "clear 0\n";

int walkable(int x, int y)
{
    return x >= 2 && x <= 20 && y >= 2 && y <= 15;
}

std::string layer(int floor, int collision, const Roomset& set)
{
    std::ostringstream csv;
    long blocked = set.tilecount + 1 + BLOCKED;
    for (int y = 0; y < MAPH; y++) {
        for (int x = 0; x < MAPW; x++) {
            long cell = collision ? (walkable(x, y) ? 0 : blocked) : !walkable(x, y) && set.own ? (long)HEDGE : floor;
            if (!collision && floor == GRASS && y == 8 && walkable(x, y))
                cell = PATH;
            csv << cell << (x + 1 < MAPW || y + 1 < MAPH ? "," : "");
        }
        csv << "\n";
    }
    return csv.str();
}


std::string entity(int id, const char* name, int x, int y, int sprite)
{
    std::ostringstream o;
    o << "  <object id=\"" << id << "\" name=\"" << name << "\" x=\"" << x * 16 << "\" y=\"" << y * 16
      << "\" width=\"16\" height=\"16\">\n   <properties>\n    <property name=\"sprite\" type=\"int\" value=\""
      << sprite << "\"/>\n   </properties>\n  </object>\n";
    return o.str();
}

// A room framed by hedges: the first map is grass with a path, the player
// and a sign; a later one the floor tile it is given, and the player.
std::string roommap(const std::string& name, int floor, const Roomset& set = Roomset())
{
    std::ostringstream t;
    t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" << MAPW
      << "\" height=\"" << MAPH << "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
      << " <properties>\n  <property name=\"title\" value=\"" << name << "\"/>\n"
      << "  <property name=\"scriptname\" value=\"" << upper(name) << ".TXT\"/>\n"
      << (set.own ? "  <property name=\"tilename\" value=\"TILES.PCX\"/>\n" : "")
      << "  <property name=\"backname\" value=\"BACK.PCX\"/>\n </properties>\n"
      << " <tileset firstgid=\"1\" source=\"" << set.source << "\"/>\n <tileset firstgid=\"" << set.tilecount + 1
      << "\" source=\"collision.tsx\"/>\n"
      << " <layer id=\"1\" name=\"ground\" width=\"" << MAPW << "\" height=\"" << MAPH
      << "\">\n  <data encoding=\"csv\">\n"
      << layer(floor, 0, set) << "</data>\n </layer>\n"
      << " <layer id=\"2\" name=\"collision\" width=\"" << MAPW << "\" height=\"" << MAPH
      << "\">\n  <data encoding=\"csv\">\n"
      << layer(floor, 1, set) << "</data>\n </layer>\n"
      << " <objectgroup id=\"3\" name=\"entities\">\n"
      << entity(1, "player", 5, 8, 1) << (floor == GRASS && set.own ? entity(2, "sign", 8, 6, 11) : "")
      << " </objectgroup>\n</map>\n";
    return t.str();
}

int write(const fs::path& p, const std::string& text)
{
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        fprintf(stderr, "veknew: %s: cannot write\n", p.string().c_str());
        return 1;
    }
    return 0;
}

// The new game's files and its first build, into a folder that is not there yet.
int writegame(const fs::path& game)
{
    std::error_code ec;
    fs::path demo = demosources();
    for (const auto& c : copies) {
        fs::create_directories((game / c.to).parent_path(), ec);
        if (!fs::copy_file(demo / c.from, game / c.to, ec)) {
            fprintf(stderr, "veknew: %s: cannot copy it to %s\n", (demo / c.from).string().c_str(), (game / c.to).string().c_str());
            return 1;
        }
    }
    if (write(game / "MAPS/START.TXT", startscript) || write(game / "gamedata/items.txt", items) ||
        write(game / "gamedata/game.ini", gameini + ("title=" + newtitle(game) + "\nid=" + newid(game) + "\n")) || write(game / "art/back.txt", background) ||
        write(game / "tiled/start.tmx", roommap("start", GRASS)))
        return 1;
    // Tiled's tileset of the tile sheet, made once: the author may edit it.
    std::string tsx = (game / "tiled/tiles.tsx").string(), src = (game / "art/tiles.txt").string();
    if (runtool("vekart", {"tsx", src, tsx})) {
        fprintf(stderr, "veknew: %s: cannot make Tiled's tileset\n", tsx.c_str());
        return 1;
    }
    return buildgame(game.string());
}

} // namespace

int startgame(const std::string& dir)
{
    if (dir.empty()) {
        fprintf(stderr, "veknew: the new game's folder has no name\n");
        return 2;
    }
    fs::path game(dir);
    std::error_code ec;
    if (fs::exists(game, ec) || fs::is_symlink(game, ec)) {
        fprintf(stderr, "veknew: %s: already there; a new game needs a new folder\n", dir.c_str());
        return 1;
    }
    if (!writegame(game))
        return 0;
    // Nothing half made is left: the folder was not there before.
    fs::remove_all(game, ec);
    return 1;
}

int addmap(const std::string& dir, const std::string& name, int floor, const std::string& tileset)
{
    fs::path game(dir), tmx = game / "tiled" / (name + ".tmx"), script = game / "MAPS" / (upper(name) + ".TXT");
    if (fs::exists(tmx) || fs::exists(script)) {
        fprintf(stderr, "veknew: %s: there is a map of that name already\n", tmx.string().c_str());
        return 1;
    }
    Roomset set;
    if (!tileset.empty()) {
        tinyxml2::XMLDocument doc;
        fs::path tsx = game / "tiled" / tileset;
        const tinyxml2::XMLElement* root = doc.LoadFile(tsx.string().c_str()) == tinyxml2::XML_SUCCESS ? doc.FirstChildElement("tileset") : nullptr;
        if (!root || root->IntAttribute("tilecount") < 1) {
            fprintf(stderr, "veknew: %s: no Tiled tileset with a tile count\n", tsx.string().c_str());
            return 1;
        }
        set = {tileset, root->IntAttribute("tilecount"), 0};
        if (floor < 0 || floor >= set.tilecount) {
            fprintf(stderr, "veknew: the floor is a tile of %s, 0 to %ld, not %d\n", tileset.c_str(), set.tilecount - 1, floor);
            return 1;
        }
    } else if (floor < 1 || floor > 255) {
        fprintf(stderr, "veknew: the floor is a tile of the sheet, 1 to 255, not %d\n", floor);
        return 1;
    }
    return write(tmx, roommap(name, floor + 1, set)) || write(script, "=EOF=\n");
}

int addentity(const std::string& tmx, const std::vector<std::string>& words)
{
    using namespace tinyxml2;
    XMLDocument doc;
    XMLElement* layer = nullptr;
    if (doc.LoadFile(tmx.c_str()) == XML_SUCCESS && doc.FirstChildElement("map"))
        for (XMLElement* g = doc.FirstChildElement("map")->FirstChildElement("objectgroup"); g && !layer;
             g = g->NextSiblingElement("objectgroup"))
            if (g->Attribute("name", "entities"))
                layer = g;
    if (!layer) {
        fprintf(stderr, "veknew: %s: no Tiled map with an entities layer\n", tmx.c_str());
        return 1;
    }
    for (int k : {1, 2})
        if (words[k].empty() || words[k].find_first_not_of("0123456789") != std::string::npos ||
            atoi(words[k].c_str()) > 127) {
            fprintf(stderr, "veknew: the cell is two numbers from 0 to 127, not \"%s\"\n", words[k].c_str());
            return 1;
        }
    int id = 1;
    for (XMLElement* o = layer->FirstChildElement("object"); o; o = o->NextSiblingElement("object"))
        id = std::max(id, o->IntAttribute("id") + 1);
    XMLElement* o = layer->InsertNewChildElement("object");
    o->SetAttribute("id", id);
    o->SetAttribute("name", words[0].c_str());
    o->SetAttribute("x", atoi(words[1].c_str()) * 16);
    o->SetAttribute("y", atoi(words[2].c_str()) * 16);
    o->SetAttribute("width", 16);
    o->SetAttribute("height", 16);
    XMLElement* props = words.size() > 3 ? o->InsertNewChildElement("properties") : nullptr;
    for (size_t k = 3; k < words.size(); k++) {
        size_t eq = words[k].find('=');
        if (eq == std::string::npos) {
            fprintf(stderr, "veknew: \"%s\" is no KEY=VALUE (sprite=3, touch=1, solid=0, ...)\n", words[k].c_str());
            return 1;
        }
        XMLElement* p = props->InsertNewChildElement("property");
        p->SetAttribute("name", words[k].substr(0, eq).c_str());
        p->SetAttribute("value", words[k].substr(eq + 1).c_str());
    }
    if (doc.FirstChildElement("map")->Attribute("nextobjectid"))
        doc.FirstChildElement("map")->SetAttribute("nextobjectid", id + 1);
    if (doc.SaveFile(tmx.c_str()) != XML_SUCCESS) {
        fprintf(stderr, "veknew: %s: cannot write\n", tmx.c_str());
        return 1;
    }
    return 0;
}
