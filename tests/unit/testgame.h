// The test game: every unit test runs in one headless game, started once in
// a scratch copy of the demo game. Tests write their own small maps into it
// and drive the real tick; key[] and mouse_b are set by hand.
#pragma once
#include "map/Map.h"
#include <string>
#include <vector>

// The scratch game folder (the current folder while tests run).
const std::string& testdir();

// A map file under construction: all grids 0, the names as given.
struct Mapfile {
    char title[16] = "Test";
    char scriptname[16] = "TEST.TXT";
    char tilename[16] = "TESTTILES.PCX";
    char backname[16] = "TESTBG.PCX";
    unsigned char ground[MAPCELLS] = {};
    unsigned char upper[MAPCELLS] = {};
    unsigned char collision[MAPCELLS] = {};
    std::vector<Mapent> entities;

    // Adds an entity standing on (x, y); returns its index.
    int add(const char* name, int x, int y, int sprite = 1, int solid = 1, int touch = 0, int wander = 0,
            int active = 1, int facing = 0);
    std::vector<unsigned char> bytes() const; // the file as the game reads it
    void write(const char* name) const;       // into MAPS/ of the test game
};

// The test sheets: in GFX/TESTTILES.PCX tile t is one solid colour,
// tilecolour(t), except tile 0, which is the mask colour; GFX/TESTBG.PCX is
// all backcolour().
int tilecolour(int t);
int backcolour();

// Writes a file of the test game (relative to its folder).
void writefile(const std::string& name, const std::string& content);

// While one lives, the files this process writes are limited to this many
// bytes (as with ulimit -f): a write past it fails, as on a full disk.
struct Filelimit {
    long old;
    explicit Filelimit(long bytes);
    ~Filelimit();
};

// The names of the files in a folder of the test game, sorted.
std::vector<std::string> filesin(const std::string& folder);

// Back to walking with nothing held, no script, no menu, no weather; then
// loads the map (which must load).
void freshmap(const char* name);

// The controls' map, loaded afresh: the player at (10, y) with the given
// facing, "talker" on (10, 8), a wall to the player's right.
void controlsmap(int y, int facing);

// After one walking tick: the player's facing, step and speed, the game
// mode and the release wait, each checked with the case's name.
void expectwalk(const std::string& name, int facing, int step, int speed, int mode, int waitkeyoff);

// Holds exactly these keys (Allegro scancodes) and mouse buttons.
void hold(std::vector<int> keys, int buttons = 0);

// Runs n logic ticks with the keys held (Allegro scancodes), each followed by
// its frame as the main loop would show it.
void runticks(int n, std::vector<int> keys = {});

// Plays this input script (keys, mouse and gamepad) from the next tick on.
void playinput(const std::string& text);
// Plays this input script to its end, then gives the keys back to the tests.
void playscript(const std::string& text);
// No input script and no gamepad any more, nothing held, no release wait.
void endinput();
