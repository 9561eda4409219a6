// veklint's door into the engine: the game's own loaders (maps with their
// pictures, songs, effects, the tables and the settings files) called as the
// game calls them, headless, inside the game folder, their messages caught.
#include "engine.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "shell/Config.h"
#include "shell/Device.h"
#include "shell/Names.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <allegro.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

// Runs the game's loaders inside its folder and turns what they leave in the engine's globals into
// plain values for the checks. Calls that load something are bracketed by enter and leave, which
// switch the working folder and standard error and must be paired, never nested; said is complete
// only after leave. start has to come first, since it sets dir and started, and sound must precede
// song and effect, which otherwise report success untried. Map results pass through facts, whether
// the loader accepted the map or only its file could be read.
static void facts(const Map& l, Enginemap* m)
{
    m->script = l.scriptname;
    m->tiles = l.tilename;
    m->back = l.backname;
    for (const Mapent& e : l.entities)
        m->entities.push_back({e.name, e.touch, e.solid, e.sprite, e.xpos, e.ypos});
    m->ground.assign(l.ground, l.ground + MAPCELLS);
    m->collision.assign(l.collision, l.collision + MAPCELLS);
    for (unsigned char u : l.upper)
        m->upperzero += u == 0;
}

// Standard error goes into a scratch file while the engine works.
void Engine::enter()
{
    char here[4096];
    // An empty back records that the folder was never changed, so leave does not try to return.
    back = getcwd(here, sizeof here) ? here : ".";
    if (chdir(dir.c_str()) != 0)
        back.clear();
    fflush(stderr);
    catcher = tmpfile();
    // Redirection is done on descriptor 2 itself, so messages written by libraries are caught too.
    // The duplicate is what leave restores.
    saved = dup(2);
    if (catcher)
        dup2(fileno(catcher), 2);
}

// Hands result back unchanged, so a caller can restore everything and return its verdict in one
// statement.
int Engine::leave(int result)
{
    // Text still buffered belongs in the scratch file, so it is flushed before descriptor 2 points
    // back to the real standard error.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    said.clear();
    if (catcher) {
        rewind(catcher);
        char line[1024];
        while (fgets(line, sizeof line, catcher)) {
            char* text = strncmp(line, "vek: ", 5) == 0 ? line + 5 : line;
            said += text;
        }
        fclose(catcher);
        catcher = nullptr;
    }
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    if (!back.empty() && chdir(back.c_str()) != 0)
        said += "cannot return to " + back;
    return result;
}

int Engine::start(const std::string& gamedir)
{
    dir = gamedir;
    enter();
    device.headless = 1;
    device.install();
    int failed = device.screenmode(0, 2) || gfx.init();
    started = gfx.buffer != nullptr;
    startofgame = 0;
    // Characters the font cannot draw are reported at the texts that hold
    // them, not by the drawing.
    memset(gfx.warned, 1, sizeof gfx.warned);
    return leave(failed);
}

int Engine::tables()
{
    enter();
    gamevars.readtables();
    leave(0);
    // Any message counts as a failure, which can be tested only once leave has filled said.
    return !said.empty();
}

int Engine::sound()
{
    enter();
    int off = soundsys.init();
    // Turned off in soundsys.ini, the sound is still there to try songs on.
    if (off && get_config_int("music", "disable", 0))
        soundsys.disabled = 0;
    sounding = !soundsys.disabled;
    set_volume(0, 0); // songs and effects are loaded and started, never heard
    leave(0);
    return off || !said.empty();
}

const char* Engine::namefault(const char* name, int maxlen)
{
    // Without the leading :: this method would call itself for ever.
    return ::namefault(name, maxlen);
}

int Engine::map(const char* name, Enginemap* m)
{
    enter();
    Map& l = ::map;
    int refused = !started || l.load(name);
    // facts appends entities and adds to upperzero, so both are reset in case the caller reuses m.
    m->entities.clear();
    m->upperzero = 0;
    m->tile0clear = 1;
    m->spriterows = 0;
    m->tilecount = 256;
    if (!refused) {
        facts(l, m);
        int mask = bitmap_mask_color(gfx.tiles.pic);
        // One pixel that differs from the mask colour turns the flag to 0, and it stays 0.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                m->tile0clear &= getpixel(gfx.tiles.pic, x, y) == mask;
        m->spriterows = gfx.sprites.pic->h / 32;
        // Eight tiles fill each row of 16 pixels: a sheet 512 pixels high has 32 rows, so 256
        // tiles.
        m->tilecount = gfx.tiles.pic->h / 16 * 8;
    }
    leave(refused);
    std::string file = std::string("MAPS/") + name;
    // A message naming this map file, such as "MAPS/TOWN.VEK:", means the file itself was refused,
    // and the result stays 1.
    if (!refused || !started || said.find(file + ":") != std::string::npos)
        return refused;
    // The refusal names another file (a picture), so the map file itself
    // passed: its fields are read as the loader reads them.
    std::ifstream in(dir + "/" + file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < MAPHEADER)
        return 1;
    // A separate Map on the heap keeps the fields read here out of the game's own map.
    auto spare = std::make_unique<Map>();
    getfields(data.data(), mapheadfields(*spare));
    int32_t n;
    memcpy(&n, &data[MAPHEADER - 4], 4);
    // The count comes from the file, so the data's size bounds the loop as well: a negative count
    // reads nothing, and a record cut short is left out.
    for (int i = 0; i < n && MAPHEADER + (size_t)(i + 1) * ENTRECORD <= data.size(); i++) {
        Mapent& e = spare->readent;
        getfields(&data[MAPHEADER + (size_t)i * ENTRECORD], entityfields(e).data(), MAPENTFIELDS);
        e.name[15] = 0;
        spare->entities.push_back(e);
    }
    // The names are ended by force before facts turns them into strings, which would otherwise
    // read past a field with no NUL.
    for (char* field : {spare->scriptname, spare->tilename, spare->backname})
        field[15] = 0;
    facts(*spare, m);
    return 2;
}

int Engine::picture(const char* path)
{
    enter();
    BITMAP* b = started ? loadpicture(path) : nullptr;
    if (b)
        destroy_bitmap(b);
    return leave(b == nullptr);
}

int Engine::song(const char* name)
{
    // Returning before enter leaves said as the previous call filled it.
    if (!sounding)
        return 0;
    enter();
    soundsys.startSong(name, 0);
    int refused = soundsys.module == nullptr;
    soundsys.stopSong();
    return leave(refused);
}

int Engine::effect(const char* path)
{
    if (!sounding)
        return 0;
    enter();
    SAMPLE* before = soundsys.sample;
    soundsys.playSound(path, 0);
    // A refusal shows as the sample pointer staying what it was before the call.
    int refused = soundsys.sample == before;
    soundsys.stopSound();
    return leave(refused);
}

int Engine::config(const char* path)
{
    enter();
    int refused = useconfig(path);
    return leave(refused);
}

// The settings file is that of the last config call; the library keeps it.
std::string Engine::configstring(const char* section, const char* key, const char* def)
{
    return get_config_string(section, key, def);
}

int Engine::configint(const char* section, const char* key, int def)
{
    return get_config_int(section, key, def);
}

int Engine::hasitem(const std::string& name)
{
    // Starts at 1 because item 0 is the empty slot and must not match a name.
    for (size_t i = 1; i < gamevars.items.size(); i++)
        if (name == gamevars.items[i].name)
            return 1;
    return 0;
}

int Engine::fontheight()
{
    // A height of 0 stands for no font, and the text layout check then skips its measuring.
    return gfx.myfont ? text_height(gfx.myfont) : 0;
}

int Engine::textwidth(const char* text)
{
    return gfx.myfont ? gfx.textwidth(text) : 0;
}
