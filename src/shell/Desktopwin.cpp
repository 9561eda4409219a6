// Desktopwin: the desktop device's ties to Windows: Ctrl+C and the console's
// close, the window's icon, the work area and full screen of the library's
// window, and the joysticks Windows knows. The library reads the window's
// events on a thread of its own. Start-up, changes of mode and once a tick.
#include "shell/Desktop.h"
#include "shell/Desktopsound.h"
#include "gfx/Gfx.h"
#include "shell/Device.h"
#include <allegro.h>
#include <winalleg.h>
#include <csignal>
#include <cstdio>
#include <vector>

void keepsignals() {}

void givesignals(void (*end)(int))
{
    signal(SIGINT, end);
    signal(SIGTERM, end);
}

void windowopened() {}

// The library's title is the window's only one on Windows.
void windowtitle() {}

// The game's icon as the window's own small and large icon.
void windowicon()
{
    std::vector<unsigned long> pixels = iconpixels();
    if (pixels.empty())
        return;
    int w = (int)pixels[0], h = (int)pixels[1];
    std::vector<DWORD> argb(pixels.begin() + 2, pixels.end());
    HBITMAP colour = CreateBitmap(w, h, 1, 32, argb.data());
    HBITMAP none = CreateBitmap(w, h, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, none, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(none);
    if (!icon)
        return;
    SendMessage(win_get_window(), WM_SETICON, ICON_SMALL, (LPARAM)icon);
    SendMessage(win_get_window(), WM_SETICON, ICON_BIG, (LPARAM)icon);
}

// Full screen: the desktop-sized window without its frame, over the task bar.
void windowfull(int on, int shown)
{
    if (!on || !shown)
        return;
    HWND w = win_get_window();
    SetWindowLongPtr(w, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(w, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_FRAMECHANGED);
}

void windowroom(int dw, int dh, int, int* w, int* h)
{
    RECT area{0, 0, dw, dh}, frame{0, 0, 0, 0};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    AdjustWindowRect(&frame, GetWindowLong(win_get_window(), GWL_STYLE), FALSE);
    *w = (area.right - area.left) - (frame.right - frame.left);
    *h = (area.bottom - area.top) - (frame.bottom - frame.top);
}

void windowevents() {}

int findpad()
{
    if (install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0) {
        poll_joystick();
        device.padfound();
        return 1;
    }
    remove_joystick();
    return 0;
}

// Windows' libraries say nothing of their own.
void quietreports() {}

// Sound on Windows is the library's own DirectSound output.
void registersound() {}
