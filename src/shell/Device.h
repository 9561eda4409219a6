// Device: the thin layer between the game and the machine: the window or
// full screen (or the headless frame), the 40 Hz clock the main loop sleeps
// on, and the keyboard, mouse and gamepad, real or played from an input
// script one tick at a time. The game reads the mouse in game-picture pixels.
#pragma once
#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

struct BITMAP;

// One instruction of an input script: hold these keys for a number of
// ticks, or put the pointer somewhere (which takes no tick).
struct Inputstep {
    int ticks;            // 0 for a pointer move
    std::vector<int> keys; // Allegro scancodes, or the INPUT_ codes of buttons and gamepad
    int mousex, mousey;
};

// The input script's mouse buttons and gamepad: the first stick's four
// directions, the d-pad's, and buttons 1 to 32.
enum { INPUT_MB1 = 1000, INPUT_MB2, INPUT_STICK, INPUT_DPAD = INPUT_STICK + 4, INPUT_BUTTON = INPUT_DPAD + 4 };
enum { MAXSCALE = 16 }; // the largest scale a player may ask for
enum { TITLEMAX = 127 }; // the longest window title

class Device {
public:
    int headless;   // no window, no sound device, no timer: ticks run back to back
    int scripted;   // keyboard and mouse come from the input script
    int hasmouse;   // the real mouse driver is installed
    int haspad;     // joy[0] is a gamepad: the real first joystick, or the input script's
    unsigned padresting; // the pad's axes that rest at their far negative end (triggers), bit stick * 3 + axis
    long padlooked; // the tick at which a pad was last looked for
    long ticks;     // logic ticks run so far
    long maxticks;  // end after this many (0: no limit)
    std::vector<Inputstep> script;
    size_t next;    // the instruction under way
    int left;       // its ticks still to hold

    int scale;      // each game pixel is scale x scale pixels on the screen
    int wantscale;  // the scale asked for (0: the largest that fits the desktop)
    int fullscreen; // the picture fills the desktop, with black borders around it
    int picx, picy; // where the picture's top left lies on the screen
    int altenter;   // Alt+Enter was held at the last tick
    int choosemode; // the player may choose full screen and the scale (on the web the page decides them)
    char title[TITLEMAX + 1] = "Vek"; // the window's title: "Vek" until the game names its own
    // The game ends at the end of the tick, as by the menu's Exit: the
    // window was closed, or the game was sent SIGINT or SIGTERM (its number).
    volatile sig_atomic_t closed, signalled;

    int readscript(const char* path); // 0, or 1 with a message naming the line
    int install(); // the game library, the timer and the input devices
    // The window (or full screen) for the scale asked for; 0, or 1 with a message.
    int screenmode(int fullscreen, int wantscale);
    // A change of mode while the game runs (Alt+Enter, the options screen):
    // a mode that cannot be opened gives the one before back, and with none
    // the game ends; the frame then has the new scale.
    void switchmode(int fullscreen, int wantscale);
    // What every platform's screenmode does first: 16-bit colour and the
    // scale asked for; headless, the frame in memory at that scale (and 1).
    int startmode(int wantscale);
    void input();  // before each tick: the held state the controls will read
    void machine(); // the platform's part of input(): its events, and the real devices when not scripted
    void setmouse(int x, int y); // the pointer to a game pixel
    void settitle(const char* name); // the window's title, cut to TITLEMAX bytes
    void showtitle(); // the platform's part of settitle: title where the player sees it
    std::string utf8title() const; // title (in the game's code page, as its texts) in UTF-8
    void show(BITMAP* frame, int y, int h); // rows y..y+h-1 of the frame to the screen
    // The gamepad as the controls read it: way 0 up, 1 down, 2 left, 3 right
    // on the first stick or the d-pad; button n from 1. 0 without a gamepad.
    int padway(int way) const;
    int padbutton(int n) const;
    void padfound(); // a real pad was found and read once: which of its axes rest at the far end
    void owe();    // at every pass of the main loop: headless one tick is owed, else count()
    void count();  // the ticks the clock owes by now go to speed_counter (headless: none)
    void idle();   // nothing owed: sleep until the timer owes a tick
    int finished(); // the ticks asked for have run, or the game is to end now
};

extern Device device;

// The scancode named by a key name (LEFT, ENTER, J, ...), or -1.
int keycode(const char* name);
// The name of a scancode, or nullptr for one without.
const char* keyname(int code);
// Every key name, separated by spaces.
std::string keychoices();
