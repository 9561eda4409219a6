// Web: the device layer in a web browser (emscripten), in place of the
// desktop's: the picture on the page's canvas at the largest whole scale that
// fits, the keys, mouse, gamepads and on-screen buttons read before each tick,
// the 40 Hz clock from the browser's, sound through Web Audio, and saves
// written through to the browser's storage.
#include "shell/Device.h"
#include "gfx/Gfx.h"
#include "shell/Controls.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <string>
#include <vector>

// What the page's events hold: keys by scancode, the pointer in game pixels
// and its buttons, and the on-screen buttons by control.
static struct {
    char keys[KEY_MAX];
    int x, y, buttons;
    char touch[CONTROLS];
    int resized;
} page;

// The browser's key codes as the game's scancodes (letters, digits and F
// keys are counted out in keyfor).
static const struct {
    const char* code;
    int key;
} domkeys[] = {
    {"Escape", KEY_ESC},          {"Backquote", KEY_TILDE},      {"Minus", KEY_MINUS},
    {"Equal", KEY_EQUALS},        {"Backspace", KEY_BACKSPACE},  {"Tab", KEY_TAB},
    {"BracketLeft", KEY_OPENBRACE}, {"BracketRight", KEY_CLOSEBRACE}, {"Enter", KEY_ENTER},
    {"Semicolon", KEY_COLON},     {"Quote", KEY_QUOTE},          {"Backslash", KEY_BACKSLASH},
    {"Comma", KEY_COMMA},         {"Period", KEY_STOP},          {"Slash", KEY_SLASH},
    {"Space", KEY_SPACE},         {"Insert", KEY_INSERT},        {"Delete", KEY_DEL},
    {"Home", KEY_HOME},           {"End", KEY_END},              {"PageUp", KEY_PGUP},
    {"PageDown", KEY_PGDN},       {"ArrowLeft", KEY_LEFT},       {"ArrowRight", KEY_RIGHT},
    {"ArrowUp", KEY_UP},          {"ArrowDown", KEY_DOWN},       {"NumpadEnter", KEY_ENTER_PAD},
    {"ShiftLeft", KEY_LSHIFT},    {"ShiftRight", KEY_RSHIFT},    {"ControlLeft", KEY_LCONTROL},
    {"ControlRight", KEY_RCONTROL}, {"AltLeft", KEY_ALT},        {"AltRight", KEY_ALTGR},
};

static int keyfor(const char* code)
{
    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return KEY_A + code[3] - 'A';
    if (strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return KEY_0 + code[5] - '0';
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        int n = atoi(code + 1);
        return n >= 1 && n <= 12 ? KEY_F1 + n - 1 : 0;
    }
    for (const auto& k : domkeys)
        if (strcmp(k.code, code) == 0)
            return k.key;
    return 0;
}

// A key the game knows is the game's: the page does not scroll or leave.
static EM_BOOL onkey(int type, const EmscriptenKeyboardEvent* e, void*)
{
    int k = keyfor(e->code);
    if (k)
        page.keys[k] = type == EMSCRIPTEN_EVENT_KEYDOWN;
    return k != 0;
}

static EM_BOOL onmouse(int type, const EmscriptenMouseEvent* e, void*)
{
    page.x = std::clamp((int)e->targetX / device.scale, 0, 319);
    page.y = std::clamp((int)e->targetY / device.scale, 0, 239);
    int bit = e->button == 0 ? 1 : e->button == 2 ? 2 : 0;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        page.buttons |= bit;
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        page.buttons &= ~bit;
    return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

static EM_BOOL onresize(int, const EmscriptenUiEvent*, void*)
{
    page.resized = 1;
    return 0;
}

// The on-screen d-pad and the talk, menu and options buttons of a touch screen.
extern "C" EMSCRIPTEN_KEEPALIVE void vektouch(int control, int down)
{
    if (control >= 0 && control < CONTROLS)
        page.touch[control] = down != 0;
}

// The mixer's output through a Web Audio node that asks for one buffer at a
// time; the page resumes it at the player's first key, click or touch.
enum { MIXFRAMES = 2048 };
static short mixed[MIXFRAMES * 2];

extern "C" EMSCRIPTEN_KEEPALIVE short* vekmix()
{
    _mix_some_samples((uintptr_t)mixed, 0, 1);
    return mixed;
}

static int webdetect(int)
{
    return EM_ASM_INT({ return typeof AudioContext != "undefined" ? 1 : 0; });
}

static int webinit(int input, int voices)
{
    if (input)
        return -1;
    int rate = EM_ASM_INT({ return Module.vekaudiostart($0); }, MIXFRAMES);
    if (rate <= 0)
        return -1;
    _sound_freq = rate;
    _sound_bits = 16;
    _sound_stereo = 1;
    digi_driver->voices = voices;
    return _mixer_init(MIXFRAMES * 2, rate, 1, 1, &digi_driver->voices);
}

static void webexit(int input)
{
    if (input)
        return;
    EM_ASM({ Module.vekaudiostop(); });
    _mixer_exit();
}

static int webbuffer()
{
    return MIXFRAMES;
}

enum { DIGI_WEB = AL_ID('W', 'E', 'B', 'A') };
static DIGI_DRIVER digiweb = {
    DIGI_WEB, empty_string, empty_string, "Web Audio", 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
    webdetect, webinit, webexit, nullptr, nullptr, nullptr, nullptr, webbuffer,
    _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
    _mixer_get_position, _mixer_set_position, _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume,
    _mixer_stop_volume_ramp, _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
    _mixer_stop_frequency_sweep, _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
    _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
static _DRIVER_INFO webdigis[] = {{DIGI_WEB, &digiweb, 1}, {0, nullptr, 0}};
static _DRIVER_INFO* digilist()
{
    return webdigis;
}

// The page runs on one thread: the mixer's lock has nothing to keep apart.
static int lockhandle;
static void* newlock()
{
    return &lockhandle;
}
static void nolock(void*)
{
}

// Every tick's held state, as an input script that plays the same game
// again (native or here): the page hands it out for bug reports and tests.
// All at file scope, so that they outlast keeprecording at the game's end.
static std::string recording, lastheld, whole;
static int recordedx = -1, recordedy = -1;
static long repeats;

static void endline()
{
    if (repeats)
        recording += std::to_string(repeats) + lastheld + "\n";
    repeats = 0;
}

static void record()
{
    if (mouse_x != recordedx || mouse_y != recordedy) {
        endline();
        recordedx = mouse_x;
        recordedy = mouse_y;
        recording += "mouse " + std::to_string(mouse_x) + " " + std::to_string(mouse_y) + "\n";
    }
    std::string held;
    for (int k = 1; k < KEY_MAX; k++)
        if (key[k] && keyname(k))
            held += std::string(" ") + keyname(k);
    held += mouse_b & 1 ? " MB1" : "";
    held += mouse_b & 2 ? " MB2" : "";
    static const char* const ways[] = {"JOY_UP", "JOY_DOWN", "JOY_LEFT", "JOY_RIGHT"};
    for (int w = 0; w < 4; w++)
        held += device.padway(w) ? std::string(" ") + ways[w] : "";
    for (int b = 1; b <= MAX_JOYSTICK_BUTTONS; b++)
        held += device.padbutton(b) ? " JOY_B" + std::to_string(b) : "";
    if (held != lastheld)
        endline();
    lastheld = held;
    repeats++;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* vekrecording()
{
    whole = recording + (repeats ? std::to_string(repeats) + lastheld + "\n" : "");
    return whole.c_str();
}

// When the game ends the page keeps the recording (the game's memory goes).
static void keeprecording()
{
    EM_ASM({ Module.vekrecorded = UTF8ToString($0); }, vekrecording());
}

// The 40 Hz clock: ticks counted from the browser's clock since start-up.
static double started;
static int clockrunning;
static long counted; // ticks of the clock handed to the main loop
static int handed;   // speed_counter as it was left after the last hand-over
static long handedat; // the tick count then

int Device::install()
{
    // The library's system without a platform, given the sound driver and
    // the locks its mixer asks for.
    system_none.digi_drivers = digilist;
    system_none.create_mutex = newlock;
    system_none.destroy_mutex = nolock;
    system_none.lock_mutex = nolock;
    system_none.unlock_mutex = nolock;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    if (headless)
        return 0;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, onkey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, onkey);
    emscripten_set_mousedown_callback("#canvas", nullptr, 1, onmouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, onmouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, 1, onmouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 1, onresize);
    hasmouse = haspad = 1;
    atexit(keeprecording);
    started = emscripten_get_now();
    return 0;
}

int Device::screenmode(int, int want)
{
    if (startmode(want))
        return 0;
    int w = EM_ASM_INT({ return window.innerWidth; }), h = EM_ASM_INT({ return window.innerHeight; });
    scale = std::clamp(std::min(w / 320, h / 240), 1, (int)MAXSCALE);
    emscripten_set_canvas_element_size("#canvas", 320 * scale, 240 * scale);
    EM_ASM({ Module.vekcanvas($0, $1); }, 320 * scale, 240 * scale);
    return 0;
}

// Joy[0] as the desktop's library fills it for a common pad with the
// browser's standard layout: the first stick, the second, a stick at rest,
// and the d-pad (buttons 12 to 15) last; the buttons in the pad's order.
static void readpad()
{
    JOYSTICK_INFO& j = joy[0];
    j = JOYSTICK_INFO{};
    EmscriptenGamepadEvent g;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS || emscripten_get_num_gamepads() < 1 ||
        emscripten_get_gamepad_status(0, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
        return;
    j.flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE;
    j.num_sticks = 4;
    j.num_buttons = std::min(g.numButtons, (int)MAX_JOYSTICK_BUTTONS);
    auto axis = [](JOYSTICK_AXIS_INFO& a, double v) {
        a.pos = (int)std::clamp(v * 128, -128.0, 128.0);
        a.d1 = v < -0.5;
        a.d2 = v > 0.5;
    };
    for (int s = 0; s < 4; s++) {
        j.stick[s].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
        j.stick[s].num_axis = 2;
    }
    for (int a = 0; a < 4 && a < g.numAxes; a++)
        axis(j.stick[a / 2].axis[a % 2], g.axis[a]);
    auto held = [&](int b) { return b < g.numButtons && g.digitalButton[b]; };
    axis(j.stick[3].axis[0], held(15) - held(14));
    axis(j.stick[3].axis[1], held(13) - held(12));
    for (int b = 0; b < j.num_buttons; b++)
        j.button[b].b = g.digitalButton[b] != 0;
}

void Device::machine()
{
    if (page.resized) {
        page.resized = 0;
        if (screenmode(1, wantscale) == 0)
            gfx.setscale(scale);
    }
    if (scripted)
        return;
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = page.keys[k];
    // An on-screen button holds the first key of its control.
    for (int c = 0; c < CONTROLS; c++)
        if (page.touch[c] && controls.keys[c][0])
            key[controls.keys[c][0]] = 1;
    mouse_x = page.x;
    mouse_y = page.y;
    mouse_b = page.buttons;
    readpad();
    record();
}

// A page cannot move the browser's pointer: the game's pointer stays where
// the game put it (a menu's first choice, the next one by keys) until the
// player moves the mouse, as the desktop's does.
void Device::setmouse(int x, int y)
{
    mouse_x = page.x = x;
    mouse_y = page.y = y;
}

// The page's title is the game's.
void Device::showtitle()
{
    if (!headless)
        EM_ASM({ if (typeof document != "undefined") document.title = UTF8ToString($0); }, utf8title().c_str());
}

// Rows of the frame (16-bit 565) as the canvas's RGBA.
void Device::show(BITMAP* frame, int y, int h)
{
    static std::vector<uint32_t> rgba;
    rgba.resize((size_t)frame->w * h);
    uint32_t* out = rgba.data();
    for (int r = 0; r < h; r++) {
        const uint16_t* p = (const uint16_t*)frame->line[y + r];
        for (int x = 0; x < frame->w; x++) {
            unsigned c = p[x], red = c >> 11, green = c >> 5 & 63, blue = c & 31;
            *out++ = 0xff000000u | (blue << 3 | blue >> 2) << 16 | (green << 2 | green >> 4) << 8 |
                     (red << 3 | red >> 2);
        }
    }
    EM_ASM({ Module.vekpaint($0, $1, $2, $3); }, rgba.data(), frame->w, y, h);
}

// The clock's ticks are handed over only by idle, below.
void Device::count() {}

// Sleeps in the browser (giving it the time to show the frame and take
// events) until the clock owes a tick, and hands the main loop what it owes.
// The ticks owed while the game started, and those a map load or a song
// start drops (reset_speed_counter, seen here as a count below the one left
// at the last hand-over less the ticks run since), are dropped from the
// clock's backlog too, as the desktop's timer does.
void Device::idle()
{
    double now = emscripten_get_now() - started;
    long due = (long)(now * 40 / 1000);
    if (!clockrunning || speed_counter < handed - (ticks - handedat))
        counted = due;
    clockrunning = 1;
    double wait = (counted + 1) * 25 - now;
    emscripten_sleep(wait > 0 ? (unsigned)wait + 1 : 0);
    due = (long)((emscripten_get_now() - started) * 40 / 1000);
    speed_counter += (int)(due - counted);
    counted = due;
    handed = speed_counter;
    handedat = ticks;
}

// Saving syncs the file and its folder: here that writes the browser's
// memory files to its storage (IndexedDB), and a save is made only once
// they are there.
EM_ASYNC_JS(int, syncstorage, (), { return await Module.veksync(); });

extern "C" int fsync(int)
{
    if (syncstorage() == 0)
        return 0;
    errno = EIO;
    return -1;
}
