// Device: the thin layer between the game and the machine — the window (or
// the headless frame), the 40 Hz timer, and the keyboard and mouse, real or
// played from an input script one tick at a time.
#pragma once
#include <cstddef>
#include <vector>

// One instruction of an input script: hold these keys for a number of
// ticks, or put the pointer somewhere (which takes no tick).
struct Inputstep {
    int ticks;            // 0 for a pointer move
    std::vector<int> keys; // Allegro scancodes; INPUT_MB1/INPUT_MB2 for the buttons
    int mousex, mousey;
};

enum { INPUT_MB1 = 1000, INPUT_MB2 };

class Device {
public:
    int headless;   // no window, no sound device, no timer: ticks run back to back
    int scripted;   // keyboard and mouse come from the input script
    int hasmouse;   // the real mouse driver is installed
    long ticks;     // logic ticks run so far
    long maxticks;  // end after this many (0: no limit)
    std::vector<Inputstep> script;
    size_t next;    // the instruction under way
    int left;       // its ticks still to hold

    int readscript(const char* path); // 0, or 1 with a message naming the line
    int install(); // the game library, the timer and the input devices
    int screenmode(int fullscreen);
    void input();  // before each tick: the held state the controls will read
    void setmouse(int x, int y);
    void owe();    // headless: one tick is owed at every pass of the main loop
    void idle();   // nothing owed: give the processor back for a moment
    int finished();
};

extern Device device;

// The scancode named by an input script's key name (LEFT, ENTER, J, ...), or -1.
int keycode(const char* name);
