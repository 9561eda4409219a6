// Desktopx: the desktop device's ties to a Linux desktop: POSIX signals, the
// X server beside the library's X11 driver (the window's class, icon, room
// and full screen, its events read on the main thread) and the joystick
// devices. Start-up, changes of mode and once a tick, on the main thread.
#include "shell/Desktop.h"
#include "shell/Desktopsound.h"
#include "gfx/Gfx.h"
#include "shell/Device.h"
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <alsa/asoundlib.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <vector>

// The signals the library takes over when it is installed: it shuts itself
// down inside the handler, which cannot be done safely there (a game sent
// SIGINT dies of SIGSEGV). Each gets back what it had before; one the game
// was started with ignored (a background job of a script) stays ignored,
// and SIGINT and SIGTERM end the game at the end of the tick, a second one
// at once.
static const int takensignals[] = {SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM};
static struct sigaction before[sizeof takensignals / sizeof takensignals[0]];

void keepsignals()
{
    for (size_t i = 0; i < sizeof takensignals / sizeof takensignals[0]; i++)
        sigaction(takensignals[i], nullptr, &before[i]);
}

void givesignals(void (*end)(int))
{
    for (size_t i = 0; i < sizeof takensignals / sizeof takensignals[0]; i++) {
        int sig = takensignals[i];
        struct sigaction a = before[i];
        if ((sig == SIGINT || sig == SIGTERM) && a.sa_handler == SIG_DFL) {
            a.sa_handler = end;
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
    windowtitle();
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
void windowroom(int dw, int dh, int full, int* w, int* h)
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
void windowfull(int on, int shown)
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
void windowicon()
{
    if (!xd.win)
        return;
    XWMHints* hints = XGetWMHints(xd.d, xd.win);
    if (hints) {
        hints->flags &= ~(IconPixmapHint | IconMaskHint);
        XSetWMHints(xd.d, xd.win, hints);
        XFree(hints);
    }
    std::vector<unsigned long> icon = iconpixels();
    if (icon.empty())
        return;
    XChangeProperty(xd.d, xd.win, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    (unsigned char*)icon.data(), (int)icon.size());
    XFlush(xd.d);
}

void windowtitle()
{
    if (!xd.win)
        return;
    std::string name = device.utf8title();
    XChangeProperty(xd.d, xd.win, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    (const unsigned char*)name.data(), (int)name.size());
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

// The first joystick device there is, installed as the library's first
// joystick: its Linux driver opens js0 and stops at the first number
// missing, so it is told where the pad lies, in a config state of its own
// that holds only that while the driver starts. 1 when a pad is in use.
int findpad()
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

void windowopened()
{
    XSetErrorHandler(xerror);
    XSetIOErrorHandler(xlost);
    xopen();
}

void windowevents()
{
    pumpx();
    xwatch();
}

// ALSA's own reports (eight lines on a machine without a sound card) are
// not the player's business: the game says once that it plays silent.
static void alsaquiet(const char*, int, const char*, int, const char*, ...)
{
}

void quietreports()
{
    snd_lib_error_set_handler(alsaquiet);
}
