// Desktop: the device layer on a desktop through Allegro: installing it
// with or without a display, the window or full screen at a whole scale,
// the timer and the sleep until it owes a tick, and the real keyboard, mouse
// (turned into game pixels) and gamepad read before each tick.
#include "shell/Device.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

// The timer owes a tick: counted for the main loop, and posted to wake it.
static sem_t owed;

static void timertick()
{
    increment_speed_counter();
    sem_post(&owed);
}

// The first joystick device there is, installed as the library's first
// joystick: its Linux driver opens js0 and stops at the first number
// missing, so it is told where the pad lies, in a config state of its own
// that holds only that while the driver starts. 1 when a pad is in use.
static int findpad()
{
    static const char* const places[] = {"/dev/input/js%d", "/dev/js%d"};
    for (const char* place : places)
        for (int n = 0; n < 32; n++) {
            char path[32];
            snprintf(path, sizeof path, place, n);
            int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            close(fd);
            char cfg[64];
            int len = snprintf(cfg, sizeof cfg, "[joystick]\njoystick_device_0 = %s\n", path);
            push_config_state();
            set_config_data(cfg, len);
            int found = install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
            pop_config_state();
            if (found) {
                poll_joystick();
                device.padfound();
                return 1;
            }
            remove_joystick();
        }
    return 0;
}

// While there is no pad, one is looked for every two seconds: a pad plugged
// in while the game runs is used from then on.
enum { PADLOOK = 80 };

static void lookforpad()
{
    if (device.ticks - device.padlooked < PADLOOK)
        return;
    device.padlooked = device.ticks;
    device.haspad = findpad();
}

int Device::install()
{
    if (headless) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        // Without a display Allegro keeps 16-bit colours as BGR; the window uses
        // RGB565, and the frames of both must be the same pixels.
        _rgb_r_shift_16 = 11;
        _rgb_g_shift_16 = 5;
        _rgb_b_shift_16 = 0;
        return 0;
    }
    if (allegro_init() != 0) {
        fprintf(stderr, "vek: no display to open a window on (is DISPLAY set?); --headless runs without one\n");
        return 1;
    }
    sem_init(&owed, 0, 0);
    install_timer();
    install_int_ex(timertick, BPS_TO_TIMER(40));
    if (!scripted) {
        install_keyboard();
        hasmouse = install_mouse() >= 0;
        padlooked = ticks;
        haspad = findpad();
    }
    return 0;
}

// The largest whole scale at which the picture fits w x h (at least 1).
static int fitscale(int w, int h)
{
    return std::max(1, std::min(w / 320, h / 240));
}

int Device::screenmode(int full, int want)
{
    set_color_depth(16);
    wantscale = want;
    picx = picy = 0;
    fullscreen = 0;
    if (headless) {
        scale = want > 0 ? want : 2;
        screen = create_bitmap(320 * scale, 240 * scale);
        clear_bitmap(screen);
        return 0;
    }
    int dw = 0, dh = 0;
    int desktop = get_desktop_resolution(&dw, &dh) == 0 && dw >= 320 && dh >= 240;
    if (full && desktop && set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, dw, dh, 0, 0) == 0) {
        fullscreen = 1;
        scale = fitscale(dw, dh);
        picx = (dw - 320 * scale) / 2;
        picy = (dh - 240 * scale) / 2;
    } else {
        scale = want > 0 ? want : desktop ? fitscale(dw, dh) : 2;
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 320 * scale, 240 * scale, 0, 0) != 0) {
            fprintf(stderr, "vek: cannot open a %dx%d 16-bit window: %s\n", 320 * scale, 240 * scale, allegro_error);
            return 1;
        }
    }
    clear_bitmap(screen);
    set_window_title("Vek");
    return 0;
}

// The real pointer, read in window pixels, as the game pixel it lies on (the
// borders of full screen count as the picture's nearest edge).
static void readmouse()
{
    int wx = mouse_pos >> 16, wy = mouse_pos & 0xffff;
    mouse_x = std::clamp((wx - device.picx) / device.scale, 0, 319);
    mouse_y = std::clamp((wy - device.picy) / device.scale, 0, 239);
}

// Alt+Enter between full screen and the window; the Enter it takes is not
// seen by the game.
static void fullscreenchord()
{
    int held = (key[KEY_ALT] || key[KEY_ALTGR]) && key[KEY_ENTER];
    if (held)
        key[KEY_ENTER] = 0;
    if (held && !device.altenter && device.screenmode(!device.fullscreen, device.wantscale) == 0)
        gfx.setscale(device.scale);
    device.altenter = held;
}

// The library's X11 driver reads the X server from its background thread,
// which wakes a thousand times a second and every 10 ms reads the X events
// (with a round trip to the server). The game takes the X events onto the
// main thread, at every tick and before it sleeps, through the driver's
// input hook _xwin_input_handler: _xwin_handle_input calls it (holding the
// X lock) in place of its own reading of the events,
// _xwin_private_handle_input (keys, pointer, buttons, the close button,
// exposed parts of the window). The library's ALSA sound output is fed by
// the same thread, so the thread itself is stopped (_unix_bg_man->exit())
// only when there is no sound output; its other users, the timer and the
// X11 driver, do not need it: the timer has a thread of its own.
extern "C" {
extern void (*_xwin_input_handler)(void);
void _xwin_private_handle_input(void);
void _xwin_handle_input(void);
}
static pthread_t mainthread;

static void xevents()
{
    if (pthread_equal(pthread_self(), mainthread))
        _xwin_private_handle_input();
}

static void pumpx()
{
    if (!_xwin_input_handler) {
        mainthread = pthread_self();
        _xwin_input_handler = xevents;
        if (!digi_driver || digi_driver->id == DIGI_NONE)
            _unix_bg_man->exit();
    }
    _xwin_handle_input();
}

void Device::machine()
{
    pumpx();
    if (scripted)
        return;
    if (hasmouse)
        readmouse();
    if (haspad)
        poll_joystick();
    else
        lookforpad();
    fullscreenchord();
}

void Device::setmouse(int x, int y)
{
    // The real pointer goes to the middle of the game pixel's block.
    if (hasmouse)
        position_mouse(picx + x * scale + scale / 2, picy + y * scale + scale / 2);
    mouse_x = x;
    mouse_y = y;
}

void Device::show(BITMAP* frame, int y, int h)
{
    blit(frame, screen, 0, y, picx, picy + y, frame->w, h);
}

void Device::idle()
{
    pumpx();
    while (sem_wait(&owed) != 0 && errno == EINTR)
        ;
}
