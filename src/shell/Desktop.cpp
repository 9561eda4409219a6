// Desktop: the device layer on a desktop through Allegro: installing it
// with or without a display, the window or full screen at a whole scale,
// the timer and the sleep until it owes a tick, and the real keyboard, mouse
// (turned into game pixels) and gamepad read before each tick. Closing the
// window, or a signal to end, ends the game at the end of the tick.
#include "shell/Device.h"
#include "shell/Desktopsound.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include <algorithm>
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <alsa/asoundlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>
#include <vector>

// The timer owes a tick: counted for the main loop, and posted to wake it.
static sem_t owed;

static void timertick()
{
    increment_speed_counter();
    sem_post(&owed);
}

// The signals the library takes over when it is installed: it shuts itself
// down inside the handler, which cannot be done safely there (a game sent
// SIGINT dies of SIGSEGV). Each gets back what it had before; one the game
// was started with ignored (a background job of a script) stays ignored,
// and SIGINT and SIGTERM end the game at the end of the tick, a second one
// at once.
static const int takensignals[] = {SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM};
static struct sigaction before[sizeof takensignals / sizeof takensignals[0]];

static void endsignal(int sig)
{
    device.signalled = sig;
    sem_post(&owed);
}

static void keepsignals()
{
    for (size_t i = 0; i < sizeof takensignals / sizeof takensignals[0]; i++)
        sigaction(takensignals[i], nullptr, &before[i]);
}

static void givesignals()
{
    for (size_t i = 0; i < sizeof takensignals / sizeof takensignals[0]; i++) {
        int sig = takensignals[i];
        struct sigaction a = before[i];
        if ((sig == SIGINT || sig == SIGTERM) && a.sa_handler == SIG_DFL) {
            a.sa_handler = endsignal;
            sigemptyset(&a.sa_mask);
            a.sa_flags = SA_RESETHAND;
        }
        sigaction(sig, &a, nullptr);
    }
}

// The game's own connection to the X server, beside the library's: it tells
// the window manager what the window is (its class, icon, full screen), asks
// where the window fits, and sees the window destroyed. Only the main thread
// uses it, so it needs none of the library's locking.
static struct {
    Display* d;
    Window win;   // the library's window as the window manager sees it (0: unknown)
    int broke;    // a request on this connection failed
    int frame[4]; // left, right, top and bottom of the window manager's frame
    int framed;   // frame is known
} xd;

// The X server's errors. The game's window destroyed under it (a window
// manager's kill, xdotool windowclose) makes every later use of it fail
// with BadWindow or BadDrawable: that is the window closed. Other errors
// are reported, once each, and the game goes on. A lost connection to the
// server cannot be played on: one line and the game ends at once, since the
// library's shutdown would wait for the X lock the failing thread holds.
static int xerror(Display* d, XErrorEvent* e)
{
    if (d == xd.d) {
        xd.broke = 1;
        return 0;
    }
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        device.closed = 1;
        return 0;
    }
    static unsigned char told[256];
    if (!device.closed && !told[e->error_code]) {
        told[e->error_code] = 1;
        char text[160];
        XGetErrorText(d, e->error_code, text, sizeof text);
        fprintf(stderr, "vek: the X server refused a request (%s, request %d); the game goes on\n", text,
                e->request_code);
    }
    return 0;
}

static int xlost(Display*)
{
    static const char line[] = "vek: the connection to the X display is lost; the game ends\n";
    ssize_t n = write(2, line, sizeof line - 1);
    (void)n;
    _exit(1);
}

static Atom atom(const char* name)
{
    return XInternAtom(xd.d, name, False);
}

// Up to n 32-bit values of a property of w (as longs, as Xlib gives them);
// how many there were.
static int xvalues(Window w, const char* name, Atom type, long* v, int n)
{
    Atom got;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    xd.broke = 0;
    if (XGetWindowProperty(xd.d, w, atom(name), 0, n, False, type, &got, &format, &count, &after, &data) != Success ||
        xd.broke || format != 32 || !data)
        count = 0;
    for (unsigned long i = 0; i < count; i++)
        v[i] = ((long*)data)[i];
    if (data)
        XFree(data);
    return (int)count;
}

// A window manager that follows the desktop conventions runs: the root
// names its check window, which names itself.
static int xwm()
{
    long check = 0, self = 0;
    Window root = DefaultRootWindow(xd.d);
    return xvalues(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &check, 1) == 1 &&
           xvalues((Window)check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &self, 1) == 1 && self == check;
}

// The library's X11 driver state, of which the game reads one field, the
// window the window manager sees (the driver's header is not installed; the
// field is checked to be that window before it is used).
extern "C" {
extern char _xwin[];
}
enum { XWIN_WMWINDOW = 0xa938 };

static void xframe(int full);

static void xopen()
{
    xd.d = XOpenDisplay(nullptr);
    if (!xd.d)
        return;
    Window w = *(Window*)(_xwin + XWIN_WMWINDOW);
    XClassHint hint{};
    xd.broke = 0;
    if (w && XGetClassHint(xd.d, w, &hint) && !xd.broke && hint.res_name && strcmp(hint.res_name, "allegro") == 0)
        xd.win = w;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    if (!xd.win)
        return;
    // The window is not yet shown: what the window manager reads when it is.
    char name[] = "vek";
    XClassHint vek = {name, name};
    XSetClassHint(xd.d, xd.win, &vek);
    XSelectInput(xd.d, xd.win, StructureNotifyMask | PropertyChangeMask);
    XFlush(xd.d);
    xframe(0); // asked for now, while the window manager can still tell it
}

// The frame the window manager puts around the window: read from the
// window while it is one, kept from then on while it is full screen (which
// has none), and asked for before the window is first shown; 0s where
// there is no window manager or it does not say within a moment.
static void xframe(int full)
{
    long v[4];
    int got = !full && xvalues(xd.win, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4) == 4;
    if (!got && !xd.framed && xwm()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xd.win;
        e.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
        e.xclient.format = 32;
        XSendEvent(xd.d, DefaultRootWindow(xd.d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(xd.d);
        for (int wait = 0; wait < 50 && !got; wait++) {
            got = xvalues(xd.win, "_NET_FRAME_EXTENTS", XA_CARDINAL, v, 4) == 4 && (!full || v[2] || v[3]);
            if (!got)
                usleep(10000);
        }
    }
    if (!got)
        return;
    for (int i = 0; i < 4; i++)
        xd.frame[i] = (int)v[i];
    xd.framed = 1;
}

// The room a window has on the desktop: the work area of the current
// desktop (the screen less the panels) less the window manager's frame.
static void xroom(int dw, int dh, int full, int* w, int* h)
{
    *w = dw;
    *h = dh;
    if (!xd.win)
        return;
    long area[4 * 32], current = 0;
    int n = xvalues(DefaultRootWindow(xd.d), "_NET_WORKAREA", XA_CARDINAL, area, 4 * 32);
    xvalues(DefaultRootWindow(xd.d), "_NET_CURRENT_DESKTOP", XA_CARDINAL, &current, 1);
    if (current < 0 || 4 * current + 4 > n)
        current = 0;
    if (n >= 4) {
        *w = (int)area[4 * current + 2];
        *h = (int)area[4 * current + 3];
    }
    xframe(full);
    *w -= xd.frame[0] + xd.frame[1];
    *h -= xd.frame[2] + xd.frame[3];
}

// Full screen as the window manager knows it (_NET_WM_STATE_FULLSCREEN):
// before the library shows the window, its state is set on it; after, once
// the window manager shows it, the state is asked for again (the library
// hides and shows the window again at each change of mode, and a hidden
// window loses its state). Without a window manager the desktop-sized
// window lies at the screen's corner.
static void xfullscreen(int on, int shown)
{
    if (!xd.win)
        return;
    Atom state = atom("_NET_WM_STATE"), full = atom("_NET_WM_STATE_FULLSCREEN");
    if (!xwm()) {
        if (on)
            XMoveWindow(xd.d, xd.win, 0, 0);
    } else if (!shown) {
        if (on)
            XChangeProperty(xd.d, xd.win, state, XA_ATOM, 32, PropModeReplace, (unsigned char*)&full, 1);
        else
            XDeleteProperty(xd.d, xd.win, state);
    } else {
        XWindowAttributes a{};
        for (int wait = 0; wait < 100 && XGetWindowAttributes(xd.d, xd.win, &a) && a.map_state != IsViewable; wait++)
            usleep(10000);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xd.win;
        e.xclient.message_type = state;
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0; // add, remove
        e.xclient.data.l[1] = (long)full;
        e.xclient.data.l[3] = 1; // asked for by the program
        XSendEvent(xd.d, DefaultRootWindow(xd.d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    XFlush(xd.d);
}

// The game's icon, GFX/ICON.PCX (or any picture the game reads there), as
// the window's _NET_WM_ICON, its mask colour transparent; and not the
// library's own picture, whatever the game has.
enum { ICONMAX = 256 };
static void xicon()
{
    if (!xd.win)
        return;
    XWMHints* hints = XGetWMHints(xd.d, xd.win);
    if (hints) {
        hints->flags &= ~(IconPixmapHint | IconMaskHint);
        XSetWMHints(xd.d, xd.win, hints);
        XFree(hints);
    }
    const char* path = "GFX/ICON.PCX";
    if (access(path, F_OK) != 0)
        return;
    BITMAP* pic = loadpicture(path);
    if (!pic)
        return;
    if (pic->w > ICONMAX || pic->h > ICONMAX) {
        fprintf(stderr, "vek: %s: an icon of %dx%d is larger than %dx%d; the window has none\n", path, pic->w, pic->h,
                ICONMAX, ICONMAX);
        destroy_bitmap(pic);
        return;
    }
    std::vector<long> icon{pic->w, pic->h};
    int mask = bitmap_mask_color(pic);
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++) {
            int c = getpixel(pic, x, y);
            int depth = bitmap_color_depth(pic);
            icon.push_back(c == mask ? 0
                                     : 0xff000000L | getr_depth(depth, c) << 16 | getg_depth(depth, c) << 8 |
                                           getb_depth(depth, c));
        }
    destroy_bitmap(pic);
    XChangeProperty(xd.d, xd.win, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char*)icon.data(), (int)icon.size());
    XFlush(xd.d);
}

// The window destroyed under the game is the window closed.
static void xwatch()
{
    while (xd.d && XPending(xd.d)) {
        XEvent e;
        XNextEvent(xd.d, &e);
        if (e.type == DestroyNotify && e.xdestroywindow.window == xd.win)
            device.closed = 1;
    }
}

// The window's close button, read with the X events on the main thread.
static void closebutton()
{
    device.closed = 1;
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

// ALSA's own reports (eight lines on a machine without a sound card) are
// not the player's business: the game says once that it plays silent.
static void alsaquiet(const char*, int, const char*, int, const char*, ...)
{
}

int Device::install()
{
    snd_lib_error_set_handler(alsaquiet);
    sem_init(&owed, 0, 0);
    keepsignals();
    if (headless) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        givesignals();
        // Without a display Allegro keeps 16-bit colours as BGR; the window uses
        // RGB565, and the frames of both must be the same pixels.
        _rgb_r_shift_16 = 11;
        _rgb_g_shift_16 = 5;
        _rgb_b_shift_16 = 0;
        return 0;
    }
    if (allegro_init() != 0) {
        givesignals();
        fprintf(stderr, "vek: no display to open a window on (is DISPLAY set?); --headless runs without one\n");
        return 1;
    }
    givesignals();
    XSetErrorHandler(xerror);
    XSetIOErrorHandler(xlost);
    set_close_button_callback(closebutton);
    registersound();
    xopen();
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
    int wasfull = fullscreen;
    if (startmode(want))
        return 0;
    static int iconed; // before the window is first shown
    if (!iconed)
        xicon();
    iconed = 1;
    set_window_title("Vek");
    int dw = 0, dh = 0;
    int desktop = get_desktop_resolution(&dw, &dh) == 0 && dw >= 320 && dh >= 240;
    if (full && desktop) {
        xfullscreen(1, 0);
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, dw, dh, 0, 0) == 0) {
            xfullscreen(1, 1);
            fullscreen = 1;
            scale = fitscale(dw, dh);
            picx = (dw - 320 * scale) / 2;
            picy = (dh - 240 * scale) / 2;
            clear_bitmap(screen);
            return 0;
        }
        fprintf(stderr, "vek: cannot open full screen (%dx%d 16-bit): %s; a window instead\n", dw, dh, allegro_error);
    }
    xfullscreen(0, 0);
    // The largest scale whose window and frame fit the desktop's room
    // beside its panels; a larger one asked for is taken down to it.
    int roomw = dw, roomh = dh;
    if (desktop)
        xroom(dw, dh, wasfull, &roomw, &roomh);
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
        xfullscreen(0, 1);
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
    if (held && !device.altenter) {
        // A mode that cannot be opened leaves the library with no screen:
        // the game goes back to the one it came from.
        int was = device.fullscreen;
        if (device.screenmode(!was, device.wantscale) != 0) {
            fprintf(stderr, "vek: back to the %s\n", was ? "full screen" : "window");
            if (device.screenmode(was, device.wantscale) != 0) {
                fprintf(stderr, "vek: no screen to play on; the game ends\n");
                exit(1);
            }
        }
        gfx.setscale(device.scale);
    }
    device.altenter = held;
}

// The library's X11 driver reads the X server from its background thread,
// which wakes a thousand times a second and every 10 ms reads the X events
// (with a round trip to the server). The game takes the X events onto the
// main thread, at every tick and before it sleeps, through the driver's
// input hook _xwin_input_handler: _xwin_handle_input calls it (holding the
// X lock) in place of its own reading of the events,
// _xwin_private_handle_input (keys, pointer, buttons, the close button,
// exposed parts of the window). The library's own ALSA sound output is fed
// by the same thread, so the thread itself is stopped (_unix_bg_man->exit())
// unless that output plays: the game's own sound output is fed by the sound
// server's calls, and the thread's other users, the timer and the X11
// driver, do not need it: the timer has a thread of its own. The hook
// is set holding the X lock, which the background thread holds while it
// reads the hook, and stays to the end (with the library's own reading
// back on that thread while the library shut down, a game closed in the
// middle of a long tick died of SIGSEGV). Where the hook is already taken, the game
// leaves it: the events are then read the library's own way, on its
// background thread.
extern "C" {
extern void (*_xwin_input_handler)(void);
void _xwin_private_handle_input(void);
void _xwin_handle_input(void);
void _xwin_lock(void);
void _xwin_unlock(void);
}
static pthread_t mainthread;
static int hooked; // 0 not yet tried; 1 the game reads the events; -1 the library does

static void xevents()
{
    if (pthread_equal(pthread_self(), mainthread))
        _xwin_private_handle_input();
}

static void pumpx()
{
    if (!hooked) {
        mainthread = pthread_self();
        _xwin_lock();
        hooked = _xwin_input_handler ? -1 : 1;
        if (hooked == 1)
            _xwin_input_handler = xevents;
        _xwin_unlock();
        if (hooked == 1 && (!digi_driver || digi_driver->id == DIGI_NONE || digi_driver->id == DIGI_SDL))
            _unix_bg_man->exit();
    }
    _xwin_handle_input();
}

void Device::machine()
{
    pumpx();
    xwatch();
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

void Device::settitle(const char* title)
{
    char text[TITLEMAX + 1];
    snprintf(text, sizeof text, "%s", title);
    if (!headless)
        set_window_title(text);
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
