// Vek: the global objects and values, the walking controls, one logic tick
// (controls, view, composition, entities, game mode, music) and the program:
// options, start-up, the fixed 40-a-second main loop and shutdown.
#include "shell/Vek.h"
#include "gfx/Gfx.h"
#include "gfx/Pngfile.h"
#include "gui/menusys.h"
#include "gui/vekgui.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Config.h"
#include "shell/Controls.h"
#include "shell/Device.h"
#include "shell/Names.h"
#include "shell/Platform.h"
#include "shell/Vekstate.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include "state/Lang.h"
#include <allegro.h>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The global objects, constructed in this order before main and destroyed
// in the reverse order after it.
Map map;
Gfx gfx;
Gamevars gamevars;
Scripting scripting;
Soundsys soundsys;
Vekgui gui;
Menusys menusys;
Device device;
Lang lang;

std::atomic<int> speed_counter;
static std::atomic<int> owedsinceframe; // ticks the clock owed since the main loop last showed a frame
int paused, scriptme, transition, exitme, scanlines, textspeed, waitkeyoff, startofgame, particlefx;
const char* const textspeeds[3] = {"word", "fast", "box"};
char section[40];

void increment_speed_counter()
{
    speed_counter++;
    owedsinceframe++;
}

// The ticks the clock owes by now are dropped with the others.
void reset_speed_counter()
{
    device.count();
    speed_counter = 0;
}

// The moves in the order they are tried: left before right before up before down.
static const struct {
    int control;
    void (Mapent::*move)(int);
} moves[] = {{CTL_LEFT, &Mapent::moveleft}, {CTL_RIGHT, &Mapent::moveright}, {CTL_UP, &Mapent::moveup},
             {CTL_DOWN, &Mapent::movedown}};

void getControls()
{
    int collide = 1;
    int held = controls.anyheld() || (mouse_b & 3);
    int run = controls.run(); // a toggle counts every press, in any mode
    if (waitkeyoff && !held)
        waitkeyoff = 0;
    if (waitkeyoff || paused != 0)
        return;
    if (key[KEY_TAB] && key[KEY_J])
        collide = 0; // the walk-through chord
    Mapent& player = map.entities[0];
    player.speed = run ? 4 : 2;
    int menu = controls.held(CTL_MENU) || (mouse_b & 2), options = controls.held(CTL_OPTIONS);
    if ((menu || options) && player.step == 0) {
        if (options)
            menusys.openoptions(0);
        else
            menusys.startup(1);
        paused = 4;
        waitkeyoff = 1;
        return;
    }
    if (controls.held(CTL_TALK) && player.step == 0) {
        map.clicked();
        return;
    }
    for (const auto& m : moves)
        if (controls.held(m.control)) {
            (player.*m.move)(collide);
            break;
        }
}

void vektick()
{
    device.input();
    getControls();
    map.show();
    gfx.mergelayers();
    map.update();
    if (paused == 2) {
        paused = 3;
        map.entities[0].speed = 2;
        scripting.getfile(map.scriptname);
        memcpy(section, map.entities[scriptme].name, sizeof map.entities[scriptme].name);
    } else if (paused == 3) {
        do {
            if (scripting.runword(section))
                paused = 0;
        } while (scripting.runon && paused == 3);
    } else if (paused == 4) {
        if (menusys.runmenu()) {
            gfx.clearover();
            paused = 0;
        }
    }
    soundsys.keepGroovin();
    device.ticks++;
}

// A slow stretch (a script that runs a long tick, a slow machine) plays
// slower instead of freezing, as the classic fixed-tick games do it: a
// frame is shown at least every FRAMEEVERY ticks that the clock owes (a
// tenth of a second), and after at most FRAMEEVERY ticks run, and of the
// ticks owed only MAXOWED are kept; the rest are dropped. Headless runs owe
// one tick at a time, and a run from an input script drops none, so both
// run every tick.
enum { FRAMEEVERY = 4, MAXOWED = 4 };

static void dropbacklog()
{
    int owed = speed_counter;
    while (owed > MAXOWED && !speed_counter.compare_exchange_weak(owed, MAXOWED))
        ;
}

static void mainloop()
{
    while (!exitme && !device.finished()) {
        device.owe();
        owedsinceframe = 0;
        int ran = 0;
        while (speed_counter > 0 && ran < FRAMEEVERY && owedsinceframe < FRAMEEVERY && !device.finished()) {
            vektick();
            speed_counter--;
            ran++;
            device.count();
            if (!device.scripted)
                dropbacklog();
        }
        // A frame is shown only after a pass that ran a tick; otherwise the
        // loop sleeps until the clock owes the next one.
        if (ran)
            gfx.blitme();
        else
            device.idle();
    }
}

static const char* usage =
    "usage: vek [options] [GAMEDIR]\n"
    "Plays the game in GAMEDIR (the folder holding gamedata/, MAPS/, GFX/...); without it, the\n"
    "current folder if it holds gamedata/, else the demo game.\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "  --window          a window even where gfx.ini asks for full screen\n"
    "  --scale N         each game pixel NxN: a window of 320N x 240N (0: the largest\n"
    "                    that fits the desktop; gfx.ini [graphics] scale, else 2)\n"
    "  --headless        no window, no sound device, no timer: ticks run back to back\n"
    "  --timedemo        headless, and at the end one line: ticks, seconds, ticks per second\n"
    "  --input FILE      keyboard, mouse and gamepad from an input script\n"
    "  --ticks N         end after N logic ticks\n"
    "  --screenshot FILE at the end, write the last frame (640x480 at scale 2) as a PNG file\n"
    "  --state FILE      at the end, write the game's state as JSON\n"
    "  --lang CODE       the game in the language of GAMEDIR/lang/CODE.po (C: the game's own\n"
    "                    words); without it, the one chosen on the options screen (gfx.ini\n"
    "                    [graphics] language), else the one LC_ALL, LC_MESSAGES or LANG names\n"
    "The player's own gfx.ini, controls.ini and soundsys.ini in $XDG_CONFIG_HOME/vek/ID/\n"
    "(~/.config/vek/ID/; ID the game's id, \"demo\" for the demo) come over the game's, key\n"
    "by key. The options screen (F2, or the gamepad's Start button) writes its choices there.\n";

struct Options {
    int window, timedemo;
    int scale = -1; // -1: as gfx.ini says
    std::string input, screenshot, state, gamedir;
    std::string language = "-"; // "-": as the environment asks
};

// Output files are named from the folder the program was started in.
static std::string fromstart(const std::string& name)
{
    if (name.empty() || isabsolute(name.c_str()))
        return name;
    char here[PATH_MAX];
    return getcwd(here, sizeof here) ? std::string(here) + "/" + name : name;
}

// Returns -1 to go on, else the exit status.
static int options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string& dest) {
            if (i + 1 >= argc) {
                fprintf(stderr, "vek: %s needs a value (vek --help lists the options)\n", a.c_str());
                return 0;
            }
            dest = argv[++i];
            return 1;
        };
        std::string ticks, scale;
        if (a == "--help") {
            fputs(usage, stdout);
            // The script's command words, as docs/scripting.md describes them.
            printf("Script commands (docs/scripting.md):\n ");
            for (int k = 0, col = 1; const char* w = Scripting::commandword(k); k++) {
                col += (int)strlen(w) + 1;
                if (col > 100) {
                    printf("\n ");
                    col = (int)strlen(w) + 2;
                }
                printf(" %s", w);
            }
            printf("\n");
            return 0;
        } else if (a == "--version") {
            printf("vek %s\n", VEK_VERSION);
            return 0;
        } else if (a == "--window") {
            o.window = 1;
        } else if (a == "--headless") {
            device.headless = 1;
        } else if (a == "--timedemo") {
            device.headless = o.timedemo = 1;
        } else if (a == "--scale") {
            if (!value(scale))
                return 1;
            char* end;
            long n = strtol(scale.c_str(), &end, 10); // checked before it is cut to an int
            o.scale = (int)n;
            if (*end || scale.empty() || n < 0 || n > MAXSCALE) {
                fprintf(stderr, "vek: --scale needs a whole number from 0 to %d, not \"%s\"\n", MAXSCALE,
                        scale.c_str());
                return 1;
            }
        } else if (a == "--input" || a == "--screenshot" || a == "--state") {
            std::string& dest = a == "--input" ? o.input : a == "--screenshot" ? o.screenshot : o.state;
            if (!value(dest))
                return 1;
            dest = fromstart(dest);
        } else if (a == "--lang") {
            if (!value(o.language))
                return 1;
        } else if (a == "--ticks") {
            if (!value(ticks))
                return 1;
            char* end;
            device.maxticks = strtol(ticks.c_str(), &end, 10);
            if (*end || device.maxticks < 1) {
                fprintf(stderr, "vek: --ticks needs a whole number of 1 or more, not \"%s\"\n", ticks.c_str());
                return 1;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "vek: unknown option %s (vek --help lists the options)\n", a.c_str());
            return 1;
        } else if (!o.gamedir.empty()) {
            fprintf(stderr, "vek: only one game folder, not \"%s\" and \"%s\"\n", o.gamedir.c_str(), a.c_str());
            return 1;
        } else {
            o.gamedir = a;
        }
    }
    return -1;
}

static int isdir(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The demo game: the one installed beside the program (PREFIX/share/vek/demo
// for PREFIX/bin/vek), else the one the build made (demo/ in the build
// folder, for the program in its build folder), both found from where the
// program lies.
static std::string demodir()
{
    static const char* const demos[] = {VEK_DEMO_FROM_BIN, VEK_DEMO_FROM_BUILD};
    return besideprogram(demos, 2, "gamedata");
}

// Start-up from the game folder on: tables, the game library and screen,
// surfaces and font, sound, the first song and the first map.
static int startup(int window, int scale, std::string language)
{
    gamevars.readtables();
    if (device.install())
        return 1;
    static const char* const graphickeys[] = {"scanlines", "fullscreen", "scale", "textspeed", "language"};
    static const Configsection graphics[] = {{"graphics", graphickeys, 5}};
    if (controls.read("controls.ini") || usesettings("gfx.ini"))
        return 1;
    configkeys(graphics, 1);
    scanlines = configint("graphics", "scanlines", 0, INT_MIN, INT_MAX);
    textspeed = configchoice("graphics", "textspeed", textspeeds, 3, 0);
    // The language the player chose on the options screen, unless --lang
    // names one.
    const char* chosen = get_config_string("graphics", "language", "");
    if (language == "-" && *chosen)
        language = chosen;
    int fullscreen = configint("graphics", "fullscreen", 1, INT_MIN, INT_MAX) && !window;
    if (scale < 0)
        scale = configint("graphics", "scale", 2, 0, MAXSCALE);
    if (device.screenmode(fullscreen, scale) || gfx.init())
        return 1;
    gfx.setscale(device.scale);
    if (soundsys.init() < 0) {
        gfx.unload();
        return 1;
    }
    paused = 0;
    scriptme = 0;
    startofgame = 1;
    // The window's title is the game's. The start song and map pass the
    // loaders' name rule as they stand in the file, before any is cut to
    // fit; a refused song leaves the game silent, a refused map ends the
    // start-up.
    static const char* const startkeys[] = {"startsong", "startmap", "id", "title", "codepage"};
    static const Configsection startsection[] = {{"startup", startkeys, 5}};
    const char* ini = "gamedata/game.ini";
    char song[30] = "", start[32] = "";
    if (useconfig(ini)) {
        gfx.unload();
        return 1;
    }
    configkeys(startsection, 1);
    configsection(startsection[0]);
    // The font's code page, which translations are turned into (and the
    // window's title is read in).
    const char* page = get_config_string("startup", "codepage", "ISO-8859-1");
    lang.codepage = codepagenamed(page);
    if (lang.codepage < 0) {
        fprintf(stderr, "vek: %s: [startup] codepage \"%s\" is none the game knows (ISO-8859-1, ISO-8859-15); "
                        "ISO-8859-1 is used\n", ini, shown(page).text);
        lang.codepage = LATIN1;
    }
    device.settitle(get_config_string("startup", "title", "Vek"));
    const char* text = get_config_string("startup", "startsong", "DESERT.XM");
    if (goodname("start song", text, sizeof song - 1, ini))
        snprintf(song, sizeof song, "%s", text);
    text = get_config_string("startup", "startmap", "WORLD1.VEK");
    if (goodname("start map", text, sizeof start - 1, ini))
        snprintf(start, sizeof start, "%s", text);
    lang.findlangs();
    if (language == "-")
        lang.pick(envlangs());
    else
        lang.setlang(language == "C" ? "" : language.c_str());
    if (song[0])
        soundsys.startSong(song, 0);
    if (!start[0] || map.load(start)) {
        gfx.unload();
        soundsys.stopSong();
        return 1;
    }
    exitme = 0;
    return 0;
}

int vekheadless(const char* gamedir)
{
    if (chdir(gamedir) != 0) {
        fprintf(stderr, "vek: %s: cannot enter the game folder\n", gamedir);
        return 1;
    }
    device.headless = 1;
    return startup(0, 2, "");
}

int vekmain(int argc, char** argv)
{
    Options o{};
    int status = options(argc, argv, o);
    if (status >= 0)
        return status;
    if (!o.input.empty() && device.readscript(o.input.c_str()))
        return 1;
    std::string dir = !o.gamedir.empty() ? o.gamedir : isdir("gamedata") ? "." : demodir();
    if (chdir(dir.c_str()) != 0) {
        fprintf(stderr, "vek: %s: cannot enter the game folder\n", dir.c_str());
        return 1;
    }
    if (startup(o.window, o.scale, o.language))
        return 1;
    auto start = std::chrono::steady_clock::now();
    mainloop();
    if (o.timedemo) {
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("timedemo: %ld ticks in %.3f s, %.0f ticks per second (%.1fx the game's 40)\n", device.ticks, s,
               device.ticks / s, device.ticks / s / 40);
    }

    status = 0;
    if (!o.state.empty())
        status |= writestate(o.state.c_str());
    if (!o.screenshot.empty() && savepng(o.screenshot.c_str(), gfx.frame())) {
        fprintf(stderr, "vek: %s: cannot write the screenshot\n", o.screenshot.c_str());
        status = 1;
    }
    gfx.unload();
    soundsys.stopSong();
    // Ended by a signal: the shell's status for it, after a clean shutdown.
    return device.signalled ? 128 + device.signalled : status;
}
