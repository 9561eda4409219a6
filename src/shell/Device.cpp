// Device: the part of the thin layer between the game and the machine that
// is the same on every platform: input scripts played one tick at a time
// into key[]/mouse_b/mouse_x/mouse_y and the gamepad's joy[0], the way the
// controls read the gamepad, and the headless tick count. Desktop.cpp holds
// the window, the clock and the real devices.
#include "shell/Device.h"
#include "gfx/Gfx.h"
#include "shell/Vek.h"
#include "state/Lang.h"
#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

static const struct {
    const char* name;
    int code;
} keynames[] = {
#define K(n) {#n, KEY_##n}
    K(A), K(B), K(C), K(D), K(E), K(F), K(G), K(H), K(I), K(J), K(K), K(L), K(M), K(N), K(O), K(P), K(Q),
    K(R), K(S), K(T), K(U), K(V), K(W), K(X), K(Y), K(Z), K(0), K(1), K(2), K(3), K(4), K(5), K(6), K(7),
    K(8), K(9), K(F1), K(F2), K(F3), K(F4), K(F5), K(F6), K(F7), K(F8), K(F9), K(F10), K(F11), K(F12),
    K(ESC), K(TILDE), K(MINUS), K(EQUALS), K(BACKSPACE), K(TAB), K(OPENBRACE), K(CLOSEBRACE), K(ENTER),
    K(COLON), K(QUOTE), K(BACKSLASH), K(COMMA), K(STOP), K(SLASH), K(SPACE), K(INSERT), K(DEL), K(HOME),
    K(END), K(PGUP), K(PGDN), K(LEFT), K(RIGHT), K(UP), K(DOWN), K(ENTER_PAD), K(LSHIFT), K(RSHIFT),
    K(LCONTROL), K(RCONTROL), K(ALT), K(ALTGR),
#undef K
};

// What an input script holds besides keys; JOY_B1 to JOY_B32 are the buttons.
static const struct {
    const char* name;
    int code;
} scriptnames[] = {
    {"MB1", INPUT_MB1},
    {"MB2", INPUT_MB2},
    {"JOY_UP", INPUT_STICK},
    {"JOY_DOWN", INPUT_STICK + 1},
    {"JOY_LEFT", INPUT_STICK + 2},
    {"JOY_RIGHT", INPUT_STICK + 3},
    {"JOY_PAD_UP", INPUT_DPAD},
    {"JOY_PAD_DOWN", INPUT_DPAD + 1},
    {"JOY_PAD_LEFT", INPUT_DPAD + 2},
    {"JOY_PAD_RIGHT", INPUT_DPAD + 3},
};

int keycode(const char* name)
{
    for (const auto& k : keynames)
        if (strcmp(k.name, name) == 0)
            return k.code;
    return -1;
}

const char* keyname(int code)
{
    for (const auto& k : keynames)
        if (k.code == code)
            return k.name;
    return nullptr;
}

std::string keychoices()
{
    std::string all;
    for (const auto& k : keynames)
        all += std::string(all.empty() ? "" : " ") + k.name;
    return all;
}

static int inputcode(const char* name)
{
    for (const auto& k : scriptnames)
        if (strcmp(k.name, name) == 0)
            return k.code;
    if (strncmp(name, "JOY_B", 5) == 0 && name[5] >= '1' && name[5] <= '9') {
        char* end;
        long n = strtol(name + 5, &end, 10);
        if (*end == 0 && n <= MAX_JOYSTICK_BUTTONS)
            return INPUT_BUTTON + n - 1;
    }
    return keycode(name);
}

// Where a way of a stick shows in joy[]: the axis (0 across, 1 up and down),
// which end (d1 left or up, d2 right or down) and the position there.
static const struct {
    int axis, far, pos;
} ways[4] = {{1, 0, -128}, {1, 1, 128}, {0, 0, -128}, {0, 1, 128}};

// The input script's gamepad has the layout of the common eight-axis pads:
// four two-axis sticks, the d-pad last, and 32 buttons, all let go.
enum { SCRIPTSTICKS = 4 };
static void scriptpad()
{
    JOYSTICK_INFO& j = joy[0];
    j = JOYSTICK_INFO{};
    j.flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE;
    j.num_sticks = SCRIPTSTICKS;
    j.num_buttons = MAX_JOYSTICK_BUTTONS;
    for (int s = 0; s < SCRIPTSTICKS; s++) {
        j.stick[s].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
        j.stick[s].num_axis = 2;
    }
}

static void scripthold(int code)
{
    if (code >= INPUT_BUTTON) {
        joy[0].button[code - INPUT_BUTTON].b = 1;
        return;
    }
    const auto& w = ways[(code - INPUT_STICK) % 4];
    JOYSTICK_AXIS_INFO& a = joy[0].stick[code < INPUT_DPAD ? 0 : SCRIPTSTICKS - 1].axis[w.axis];
    a.pos = w.pos;
    (w.far ? a.d2 : a.d1) = 1;
}

// An axis further than this towards its negative end when the pad is found
// rests there: a trigger, not a stick or a d-pad, which rest in the middle.
enum { RESTFAR = -120 };

void Device::padfound()
{
    padresting = 0;
    const JOYSTICK_INFO& j = joy[0];
    for (int s = 0; s < j.num_sticks && s < MAX_JOYSTICK_STICKS; s++)
        for (int a = 0; a < j.stick[s].num_axis && a < MAX_JOYSTICK_AXIS; a++)
            if (j.stick[s].axis[a].pos <= RESTFAR)
                padresting |= 1u << (s * MAX_JOYSTICK_AXIS + a);
}

int Device::padway(int way) const
{
    if (!haspad || way < 0 || way > 3)
        return 0;
    // The library pairs a pad's axes into sticks. The first stick walks, and
    // so does the last, where the common pads put the d-pad: axes 0-1 of two,
    // 2-3 of four, 4-5 of six, 6-7 of eight (between them lie the second
    // stick and the triggers). A one-axis stick (a throttle) never walks,
    // nor does an axis that rests at its far end (a trigger), which would
    // read as held.
    const JOYSTICK_INFO& j = joy[0];
    const auto& w = ways[way];
    auto on = [&](int s) {
        const JOYSTICK_STICK_INFO& st = j.stick[s];
        int resting = padresting >> (s * MAX_JOYSTICK_AXIS + w.axis) & 1;
        return st.num_axis >= 2 && !resting && (w.far ? st.axis[w.axis].d2 : st.axis[w.axis].d1);
    };
    int last = (j.num_sticks < MAX_JOYSTICK_STICKS ? j.num_sticks : MAX_JOYSTICK_STICKS) - 1;
    return last >= 0 && (on(0) || on(last));
}

int Device::padbutton(int n) const
{
    return haspad && n >= 1 && n <= joy[0].num_buttons && joy[0].button[n - 1].b;
}

void Device::settitle(const char* name)
{
    snprintf(title, sizeof title, "%s", name);
    showtitle();
}

std::string Device::utf8title() const
{
    return toutf8(title, lang.codepage);
}

int Device::readscript(const char* path)
{
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "vek: %s: cannot open input script\n", path);
        return 1;
    }
    std::string text;
    for (int lineno = 1; std::getline(in, text); lineno++) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string first;
        if (!(words >> first))
            continue;
        Inputstep s{0, {}, 0, 0};
        std::string w, extra;
        const char* why = nullptr;
        if (first == "mouse") {
            if (!(words >> s.mousex >> s.mousey) || (words >> extra))
                why = "expected: mouse X Y";
            else if (s.mousex < 0 || s.mousex > 320 || s.mousey < 0 || s.mousey > 240)
                why = "the pointer must stay inside the 320x240 game picture";
        } else {
            char* end;
            long n = strtol(first.c_str(), &end, 10);
            if (*end || n < 1 || n > 100000000)
                why = "expected a tick count (1 or more), or mouse X Y";
            s.ticks = (int)n;
            while (!why && words >> w) {
                int code = inputcode(w.c_str());
                if (code < 0) {
                    fprintf(stderr, "vek: %s:%d: unknown key name \"%s\"\n", path, lineno, w.c_str());
                    return 1;
                }
                s.keys.push_back(code);
            }
        }
        if (why) {
            fprintf(stderr, "vek: %s:%d: %s\n", path, lineno, why);
            return 1;
        }
        script.push_back(s);
    }
    scripted = 1;
    haspad = 1;
    padresting = 0;
    next = 0;
    left = script.empty() ? 0 : script[0].ticks;
    return 0;
}

void Device::input()
{
    if (!headless)
        machine();
    if (!scripted)
        return;
    // Pointer moves take no tick: all that stand before the next hold apply now.
    while (next < script.size() && script[next].ticks == 0) {
        setmouse(script[next].mousex, script[next].mousey);
        next++;
        left = next < script.size() ? script[next].ticks : 0;
    }
    for (int k = 0; k < KEY_MAX; k++)
        key[k] = 0;
    mouse_b = 0;
    scriptpad();
    if (next >= script.size())
        return;
    for (int code : script[next].keys) {
        if (code == INPUT_MB1)
            mouse_b |= 1;
        else if (code == INPUT_MB2)
            mouse_b |= 2;
        else if (code >= INPUT_STICK)
            scripthold(code);
        else
            key[code] = 1;
    }
    if (--left == 0) {
        next++;
        left = next < script.size() ? script[next].ticks : 0;
    }
}

void Device::owe()
{
    if (headless)
        speed_counter = 1;
    else
        count();
}

int Device::finished()
{
    return closed || signalled || (maxticks > 0 && ticks >= maxticks);
}

void Device::switchmode(int full, int want)
{
    int was = fullscreen, waswant = wantscale;
    if (screenmode(full, want) != 0) {
        fprintf(stderr, "vek: back to the %s\n", was ? "full screen" : "window");
        if (screenmode(was, waswant) != 0) {
            fprintf(stderr, "vek: no screen to play on; the game ends\n");
            exit(1);
        }
    }
    gfx.setscale(scale);
}

int Device::startmode(int want)
{
    set_color_depth(16);
    wantscale = want;
    picx = picy = 0;
    fullscreen = 0;
    if (!headless)
        return 0;
    scale = want > 0 ? want : 2;
    if (screen)
        destroy_bitmap(screen);
    screen = create_bitmap(320 * scale, 240 * scale);
    clear_bitmap(screen);
    return 1;
}
