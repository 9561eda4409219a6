// Vek: the global values through which the subsystems meet, the walking
// controls and the fixed 40-a-second tick that drives everything.
#pragma once
#include <atomic>

extern std::atomic<int> speed_counter; // logic ticks owed to the main loop
extern int paused;      // game mode: 0 walking, 2 start a script, 3 script running, 4 menu
extern int scriptme;    // entity whose script starts or runs (0: none)
extern int transition;  // ticks left of the map-change wipe
extern int exitme;      // quit request, seen at the top of the main loop
extern int scanlines;   // 0 none, 2 translucent, other solid
extern int textspeed;   // how fast text boxes write: 0 a word a tick, 1 faster, 2 the whole box at once
extern const char* const textspeeds[3]; // their names in gfx.ini: word, fast, box
extern int waitkeyoff;  // 1 until every control key and button is released
extern int startofgame; // 1 until the first map load has finished
extern int particlefx;  // weather effect, 0 none, 1..5
extern char section[40]; // name of the script section the main loop runs

void increment_speed_counter();
void reset_speed_counter();
void getControls();

// One logic tick: controls, map view, composition, entities, game mode, music.
void vektick();

// Start-up without a window for tests and benchmarks: enters gamedir and
// runs everything up to and including the first map load (0, or 1 with a
// message). Call once per process.
int vekheadless(const char* gamedir);

// The program: options, start-up, main loop, shutdown. Returns the exit status.
int vekmain(int argc, char** argv);
