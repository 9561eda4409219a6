// Desktop: the device layer on a desktop through Allegro: installing it
// with or without a display, the window or full screen at a whole scale,
// the timer and the sleep until it owes a tick, and the real keyboard, mouse
// (turned into game pixels) and gamepad read before each tick. Closing the
// window, or a signal to end, ends the game at the end of the tick. What
// the desktop's system does its own way is in Desktop.h.
#include "shell/Desktop.h"
#include "shell/Device.h"
#include "shell/Desktopsound.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <semaphore.h>

// The timer owes a tick: counted for the main loop, and posted to wake it.
static sem_t owed;

static void timertick()
{
    increment_speed_counter();
    sem_post(&owed);
}

// SIGINT and SIGTERM (or what Windows sends as they) end the game at the end
// of the tick, a second one at once.
static void endsignal(int sig)
{
    device.signalled = sig;
    sem_post(&owed);
}

// The window's close button, read with the X events on the main thread.
static void closebutton()
{
    device.closed = 1;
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
    quietreports();
    choosemode = 1;
    sem_init(&owed, 0, 0);
    keepsignals();
    if (headless) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        givesignals(endsignal);
        // Without a display Allegro keeps 16-bit colours as BGR; the window uses
        // RGB565, and the frames of both must be the same pixels.
        _rgb_r_shift_16 = 11;
        _rgb_g_shift_16 = 5;
        _rgb_b_shift_16 = 0;
        return 0;
    }
    if (allegro_init() != 0) {
        givesignals(endsignal);
        fprintf(stderr, "vek: no display to open a window on (is DISPLAY set?); --headless runs without one\n");
        return 1;
    }
    givesignals(endsignal);
    set_close_button_callback(closebutton);
    registersound();
    windowopened();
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

enum { ICONMAX = 256 };
std::vector<unsigned long> iconpixels()
{
    const char* path = "GFX/ICON.PCX";
    FILE* there = fopen(path, "rb");
    if (!there)
        return {};
    fclose(there);
    BITMAP* pic = loadpicture(path);
    if (!pic)
        return {};
    if (pic->w > ICONMAX || pic->h > ICONMAX) {
        fprintf(stderr, "vek: %s: an icon of %dx%d is larger than %dx%d; the window has none\n", path, pic->w, pic->h,
                ICONMAX, ICONMAX);
        destroy_bitmap(pic);
        return {};
    }
    std::vector<unsigned long> icon{(unsigned long)pic->w, (unsigned long)pic->h};
    int mask = bitmap_mask_color(pic), depth = bitmap_color_depth(pic);
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++) {
            int c = getpixel(pic, x, y);
            icon.push_back(c == mask ? 0
                                     : 0xff000000UL | getr_depth(depth, c) << 16 | getg_depth(depth, c) << 8 |
                                           getb_depth(depth, c));
        }
    destroy_bitmap(pic);
    return icon;
}

// The largest whole scale at which the picture fits w x h (at least 1).
static int fitscale(int w, int h)
{
    return std::max(1, std::min(w / 320, h / 240));
}

int Device::screenmode(int full, int want)
{
    int wasfull = fullscreen;
    if (startmode(want))
        return 0;
    static int iconed; // before the window is first shown
    if (!iconed)
        windowicon();
    iconed = 1;
    set_window_title(title);
    int dw = 0, dh = 0;
    int desktop = get_desktop_resolution(&dw, &dh) == 0 && dw >= 320 && dh >= 240;
    if (full && desktop) {
        windowfull(1, 0);
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, dw, dh, 0, 0) == 0) {
            windowfull(1, 1);
            fullscreen = 1;
            scale = fitscale(dw, dh);
            picx = (dw - 320 * scale) / 2;
            picy = (dh - 240 * scale) / 2;
            clear_bitmap(screen);
            return 0;
        }
        fprintf(stderr, "vek: cannot open full screen (%dx%d 16-bit): %s; a window instead\n", dw, dh, allegro_error);
    }
    windowfull(0, 0);
    // The largest scale whose window and frame fit the desktop's room
    // beside its panels; a larger one asked for is taken down to it.
    int roomw = dw, roomh = dh;
    if (desktop)
        windowroom(dw, dh, wasfull, &roomw, &roomh);
    int fit = desktop ? fitscale(roomw, roomh) : 2;
    scale = want > 0 ? want : fit;
    if (desktop && scale > fit) {
        fprintf(stderr, "vek: at scale %d the %dx%d window does not fit the desktop's %dx%d; scale %d taken\n", scale,
                320 * scale, 240 * scale, roomw, roomh, fit);
        scale = fit;
    }
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 320 * scale, 240 * scale, 0, 0) != 0) {
        fprintf(stderr, "vek: cannot open a %dx%d 16-bit window: %s\n", 320 * scale, 240 * scale, allegro_error);
        return 1;
    }
    if (wasfull)
        windowfull(0, 1);
    clear_bitmap(screen);
    return 0;
}

// The real pointer, read in window pixels, as the game pixel it lies on. Its
// range is the game's mouse range, 0..320 and 0..240 (one past the picture,
// as input scripts may put it): the borders of full screen count as the
// picture's nearest edge, or the pixel one past it.
static void readmouse()
{
    int wx = mouse_pos >> 16, wy = mouse_pos & 0xffff;
    mouse_x = std::clamp((wx - device.picx) / device.scale, 0, 320);
    mouse_y = std::clamp((wy - device.picy) / device.scale, 0, 240);
}

// Alt+Enter between full screen and the window; the Enter it takes is not
// seen by the game.
static void fullscreenchord()
{
    int held = (key[KEY_ALT] || key[KEY_ALTGR]) && key[KEY_ENTER];
    if (held)
        key[KEY_ENTER] = 0;
    if (held && !device.altenter)
        device.switchmode(!device.fullscreen, device.wantscale);
    device.altenter = held;
}

void Device::machine()
{
    windowevents();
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

void Device::showtitle()
{
    if (!headless) {
        set_window_title(title);
        windowtitle();
    }
}

void Device::show(BITMAP* frame, int y, int h)
{
    blit(frame, screen, 0, y, picx, picy + y, frame->w, h);
}

void Device::idle()
{
    windowevents();
    while (sem_wait(&owed) != 0 && errno == EINTR)
        ;
}
