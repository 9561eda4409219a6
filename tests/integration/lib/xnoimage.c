/* xnoimage: preloaded into the game, makes the X server's images of one
 * width (VEK_NOIMAGE_WIDTH) impossible, as a server short of memory would:
 * the library's screen of that width cannot be made. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdlib.h>

static int refused(unsigned int width)
{
    const char* w = getenv("VEK_NOIMAGE_WIDTH");
    return w && (unsigned int)atoi(w) == width;
}

XImage* XCreateImage(Display* d, Visual* v, unsigned int depth, int format, int offset, char* data,
                     unsigned int width, unsigned int height, int pad, int line)
{
    static XImage* (*real)(Display*, Visual*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int);
    if (!real)
        real = dlsym(RTLD_NEXT, "XCreateImage");
    return refused(width) ? NULL : real(d, v, depth, format, offset, data, width, height, pad, line);
}

XImage* XShmCreateImage(Display* d, Visual* v, unsigned int depth, int format, char* data, XShmSegmentInfo* info,
                        unsigned int width, unsigned int height)
{
    static XImage* (*real)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int, unsigned int);
    if (!real)
        real = dlsym(RTLD_NEXT, "XShmCreateImage");
    return refused(width) ? NULL : real(d, v, depth, format, data, info, width, height);
}
