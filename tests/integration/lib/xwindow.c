/* xwindow: the other windows of a desktop, for the tests that play the game
 * beside them under a window manager: a panel along the top of the screen
 * that keeps its height from every other window (a dock with a strut), or a
 * plain window of a given name to switch to. Stays until it is killed.
 *   xwindow panel HEIGHT
 *   xwindow plain NAME */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(NULL);
    if (!d || argc != 3 || (strcmp(argv[1], "panel") != 0 && strcmp(argv[1], "plain") != 0)) {
        fprintf(stderr, "usage: xwindow panel HEIGHT | xwindow plain NAME (with a display)\n");
        return 2;
    }
    int panel = strcmp(argv[1], "panel") == 0;
    int sw = DisplayWidth(d, DefaultScreen(d));
    int h = panel ? atoi(argv[2]) : 100;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, panel ? sw : 200, h, 0, 0,
                                   WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, panel ? "panel" : argv[2]);
    if (panel) {
        Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        (unsigned char*)&dock, 1);
        /* left, right, top, bottom, then the top strut's span: all of the width */
        long strut[12] = {0, 0, h, 0, 0, 0, 0, 0, 0, sw - 1, 0, 0};
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                        (unsigned char*)strut, 12);
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                        (unsigned char*)strut, 4);
    }
    XMapWindow(d, w);
    XFlush(d);
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        usleep(50000);
    }
}
