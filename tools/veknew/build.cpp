// veknew build: which tool makes which game file from which source, by the
// folders of a game folder, each run only when its files are missing or
// older than what they are made from (the sources it reads and the tool);
// with --out, into a folder of its own that takes a copy of the sources.
#include "veknew.h"
#include "shell/Platform.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

int runtool(const std::string& name, const std::vector<std::string>& args)
{
    // The tool is started directly, not through a shell, so no name in the
    // arguments can change what runs.
    return runprogram(tooldir() + "/" + name + programsuffix, args) != 0;
}

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return toupper(c); });
    return s;
}

// The files of a source folder with that extension, in name order.
std::vector<fs::path> sources(const fs::path& folder, const char* ext)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ext)
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

fs::file_time_type when(const fs::path& p)
{
    std::error_code ec;
    fs::file_time_type t = fs::last_write_time(p, ec);
    return ec ? fs::file_time_type::min() : t;
}

// One run of a tool: its arguments, the files it makes and the ones it reads.
struct Step {
    std::string tool;
    std::vector<std::string> args;
    std::vector<fs::path> outputs, inputs;
};

int stale(const Step& s)
{
    fs::file_time_type newest = when(tooldir() + "/" + s.tool + programsuffix);
    for (const fs::path& in : s.inputs)
        newest = std::max(newest, when(in));
    for (const fs::path& out : s.outputs)
        if (!fs::exists(out) || when(out) < newest)
            return 1;
    return 0;
}

int run(const Step& s)
{
    std::string shown = s.tool;
    for (const std::string& a : s.args)
        shown += " " + a;
    printf("veknew: %s\n", shown.c_str());
    fflush(stdout);
    for (const fs::path& out : s.outputs) {
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
    }
    if (runtool(s.tool, s.args)) {
        fprintf(stderr, "veknew: %s failed\n", shown.c_str());
        return 1;
    }
    return 0;
}

// The art sources that others include (the palette) are drawn by none.
std::set<std::string> included(const std::vector<fs::path>& art)
{
    std::set<std::string> names;
    for (const fs::path& p : art) {
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("include ", 0) == 0)
                names.insert(line.substr(8, line.find_last_not_of(" \r") - 7));
    }
    return names;
}

// The kinds of built file named after their one source: a file of such a
// kind with no source of its name is left from a source removed since (or
// was put there by hand); the build says so, and leaves it.
const struct {
    const char* folder;
    const char* ext;     // of the built file
    const char* sources; // the folder of its source
    const char* srcext;
    int upper;           // the built file's name is its source's in capitals
} kinds[] = {
    {"MAPS", ".VEK", "tiled", ".tmx", 1},
    {"MUSIC", ".XM", "sound", ".score", 1},
    {"gamedata", ".dat", "gamedata", ".txt", 0},
};

void leftover(const fs::path& game)
{
    for (const auto& k : kinds) {
        if (!fs::is_directory(game / k.sources))
            continue;
        std::set<std::string> made;
        for (const fs::path& src : sources(game / k.sources, k.srcext))
            made.insert(k.upper ? upper(src.stem().string()) : src.stem().string());
        for (const fs::path& out : sources(game / k.folder, k.ext))
            if (!made.count(out.stem().string())) {
                std::string stem = out.stem().string(), name = stem;
                if (k.upper)
                    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return tolower(c); });
                printf("veknew: %s/%s%s has no source (no %s/%s%s): the game still reads it; remove it if its "
                       "source is gone for good\n",
                       k.folder, stem.c_str(), k.ext, k.sources, name.c_str(), k.srcext);
            }
    }
    fflush(stdout);
}

// The runs of the tools that make a game folder's files from its sources.
std::vector<Step> plan(const fs::path& game)
{
    std::vector<Step> steps;
    std::vector<fs::path> art = sources(game / "art", ".txt"), tilesets = sources(game / "tiled", ".tsx");
    std::set<std::string> includes = included(art);
    // art/NAME.txt draws GFX/NAME.PCX (art/NAME.png.txt GFX/NAME.PNG), and tiled/NAME.png too when Tiled has
    // a tileset of that name; the font, the sprite sheet and the collision
    // tileset (for Tiled only) have places of their own.
    for (const fs::path& src : art) {
        std::string name = src.stem().string(), file = src.filename().string();
        if (includes.count(file))
            continue;
        Step s{"vekart", {"draw", src.string()}, {}, {src}};
        for (const std::string& inc : includes)
            s.inputs.push_back(game / "art" / inc);
        fs::path png = game / "tiled" / (name + ".png");
        if (name == "font") {
            s.args = {"font", src.string(), (game / "gfx/myfont.dat").string()};
        } else if (name == "sprites") {
            s.args.push_back((game / "gfx/sprites.pcx").string());
        } else if (name == "collision") {
            s.args.push_back(png.string());
        } else {
            // art/NAME.png.txt is drawn as a PNG, GFX/NAME.PNG.
            int aspng = fs::path(name).extension() == ".png";
            s.args.push_back((game / "GFX" / (upper(name) + (aspng ? "" : ".PCX"))).string());
            if (fs::exists(game / "tiled" / (name + ".tsx"))) {
                s.args.push_back("--png");
                s.args.push_back(png.string());
            }
        }
        for (size_t k = 2; k < s.args.size(); k++)
            if (s.args[k] != "--png")
                s.outputs.push_back(s.args[k]);
        steps.push_back(s);
    }
    // tiled/NAME.tmx becomes MAPS/NAME.VEK. Its sources are the tilesets
    // and the pictures beside them that no step draws: those of tilesets
    // from elsewhere, of which tmx2vek builds the sheet.
    std::set<fs::path> drawn;
    for (const Step& s : steps)
        drawn.insert(s.outputs.begin(), s.outputs.end());
    for (const char* ext : {".png", ".bmp", ".pcx", ".tga", ".lbm"})
        for (const fs::path& picture : sources(game / "tiled", ext))
            if (!drawn.count(picture))
                tilesets.push_back(picture);
    for (const fs::path& src : sources(game / "tiled", ".tmx")) {
        fs::path out = game / "MAPS" / (upper(src.stem().string()) + ".VEK");
        std::vector<fs::path> in = tilesets;
        in.push_back(src);
        steps.push_back({"tmx2vek", {src.string(), out.string()}, {out}, in});
    }
    // gamedata/NAME.txt becomes gamedata/NAME.dat (the items and the party).
    for (const fs::path& src : sources(game / "gamedata", ".txt")) {
        fs::path out = game / "gamedata" / (src.stem().string() + ".dat");
        steps.push_back({"vekdata", {src.string(), out.string()}, {out}, {src}});
    }
    // sound/NAME.score becomes MUSIC/NAME.XM; sound/*.sfx the effects in sfx/.
    for (const fs::path& src : sources(game / "sound", ".score")) {
        fs::path out = game / "MUSIC" / (upper(src.stem().string()) + ".XM");
        steps.push_back({"vekmusic", {src.string(), out.string()}, {out}, {src}});
    }
    for (const fs::path& src : sources(game / "sound", ".sfx")) {
        Step s{"veksfx", {src.string(), (game / "sfx").string()}, {}, {src}};
        std::ifstream in(src);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("effect ", 0) == 0)
                s.outputs.push_back(game / "sfx" / line.substr(7, line.find(' ', 7) - 7));
        steps.push_back(s);
    }
    return steps;
}

// Copies into out every file of the game folder src except those the build
// makes (and saved games), with its time, so that a copy is as old as its
// source and a file made from it is made again only when the source
// changes; a copy whose size and time are those of its source is left.
int copysources(const fs::path& src, const fs::path& out)
{
    std::set<fs::path> made;
    for (const Step& s : plan(src))
        for (const fs::path& o : s.outputs)
            made.insert(o.lexically_relative(src));
    std::error_code ec, walked;
    fs::path outside = fs::weakly_canonical(out, ec);
    for (fs::recursive_directory_iterator walk(src, walked), end; !walked && walk != end; walk.increment(walked)) {
        fs::path rel = walk->path().lexically_relative(src);
        if (walk->is_directory() && (rel == "saves" || fs::weakly_canonical(walk->path(), ec) == outside)) {
            walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_regular_file() || made.count(rel))
            continue;
        fs::path to = out / rel;
        fs::file_time_type t = walk->last_write_time(ec);
        if (fs::exists(to) && fs::file_size(to, ec) == walk->file_size(ec) && when(to) == t)
            continue;
        fs::create_directories(to.parent_path(), ec);
        if (!fs::copy_file(walk->path(), to, fs::copy_options::overwrite_existing, ec)) {
            fprintf(stderr, "veknew: %s: cannot copy it to %s: %s\n", walk->path().string().c_str(), to.string().c_str(),
                    ec.message().c_str());
            return 1;
        }
        // A source that may not be written (a read-only tree) gives a copy
        // that may: the next build replaces it.
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        fs::last_write_time(to, t, ec);
    }
    if (walked) {
        fprintf(stderr, "veknew: %s: cannot read the folder: %s\n", src.string().c_str(), walked.message().c_str());
        return 1;
    }
    return 0;
}

} // namespace

int buildgame(const std::string& dir, const std::string& out)
{
    if (!out.empty() && copysources(dir, out))
        return 1;
    fs::path game(out.empty() ? dir : out);
    for (const Step& s : plan(game))
        if (stale(s) && run(s))
            return 1;
    leftover(game);
    return 0;
}
