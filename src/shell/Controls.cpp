// Controls: the table of controls with their names in controls.ini and their
// default keys and buttons, the reading of controls.ini at start-up, and the
// held test that joins the keys with the gamepad once per tick.
#include "shell/Controls.h"
#include "shell/Config.h"
#include "shell/Device.h"
#include "shell/Names.h"
#include <allegro.h>
#include <cctype>
#include <cstdio>
#include <string>

Controls controls;

static const struct {
    const char* name; // in controls.ini, under [keys] and (but the directions) [gamepad]
    int keys[CONTROLKEYS];
    int button;
} table[CONTROLS] = {
    {"up", {KEY_UP}, 0},     {"down", {KEY_DOWN}, 0}, {"left", {KEY_LEFT}, 0}, {"right", {KEY_RIGHT}, 0},
    {"talk", {KEY_ENTER}, 1}, {"menu", {KEY_ESC}, 2},  {"run", {KEY_LSHIFT, KEY_RSHIFT}, 3},
    {"options", {KEY_F2}, 8}, // button 8 is Start on the common pads
};

const char* const runmodes[2] = {"hold", "toggle"};

const char* controlname(int control)
{
    return control >= 0 && control < CONTROLS ? table[control].name : nullptr;
}

Controls::Controls()
{
    for (int c = 0; c < CONTROLS; c++) {
        for (int k = 0; k < CONTROLKEYS; k++)
            keys[c][k] = table[c].keys[k];
        button[c] = table[c].button;
    }
    runtoggle = running = runwas = 0;
}

// One [keys] entry: its names, upper- or lower-case, into list. 0, or 1
// with one line when a name is unknown or there are too many.
static int readkeys(int c, int* list)
{
    int n = 0;
    char** names = get_config_argv("keys", table[c].name, &n);
    if (!names || n == 0)
        return 0;
    if (n > CONTROLKEYS) {
        fprintf(stderr, "vek: %s: [keys] %s: %d keys; at most %d; keeping the default\n",
                shown(configfrom("keys", table[c].name)).text, table[c].name, n,
                CONTROLKEYS);
        return 1;
    }
    int got[CONTROLKEYS] = {};
    for (int i = 0; i < n; i++) {
        std::string name = names[i];
        for (char& ch : name)
            ch = toupper((unsigned char)ch);
        got[i] = keycode(name.c_str());
        if (got[i] < 0) {
            fprintf(stderr, "vek: %s: [keys] %s: no key is called \"%s\"; keeping the default; the keys are: %s\n",
                    shown(configfrom("keys", table[c].name)).text, table[c].name, shown(names[i]).text,
                    keychoices().c_str());
            return 1;
        }
    }
    for (int k = 0; k < CONTROLKEYS; k++)
        list[k] = got[k];
    return 0;
}

int Controls::read(const char* path)
{
    *this = Controls();
    if (usesettings(path))
        return 1;
    const char* names[CONTROLS];
    const char* buttons[CONTROLS];
    int nbuttons = 0;
    for (int c = 0; c < CONTROLS; c++) {
        names[c] = table[c].name;
        if (table[c].button)
            buttons[nbuttons++] = table[c].name;
    }
    static const char* const walking[] = {"run"};
    const Configsection sections[] = {{"keys", names, CONTROLS}, {"gamepad", buttons, nbuttons}, {"walking", walking, 1}};
    configkeys(sections, 3);
    runtoggle = configchoice("walking", "run", runmodes, 2, 0);
    for (int c = 0; c < CONTROLS; c++) {
        readkeys(c, keys[c]);
        if (table[c].button)
            button[c] = configint("gamepad", table[c].name, table[c].button, 1, MAX_JOYSTICK_BUTTONS);
    }
    return 0;
}

int Controls::held(int control) const
{
    for (int k = 0; k < CONTROLKEYS && keys[control][k]; k++)
        if (key[keys[control][k]])
            return 1;
    return button[control] ? device.padbutton(button[control]) : device.padway(control);
}

int Controls::run()
{
    int now = held(CTL_RUN);
    if (now && !runwas)
        running = !running;
    runwas = now;
    return runtoggle ? running : now;
}

std::string Controls::keytext(int control) const
{
    std::string text;
    for (int k = 0; k < CONTROLKEYS && keys[control][k]; k++)
        if (const char* name = keyname(keys[control][k]))
            text += std::string(text.empty() ? "" : " ") + name;
    return text;
}

int Controls::anyheld() const
{
    for (int c = 0; c < CONTROLS; c++)
        if (c != CTL_RUN && held(c))
            return 1;
    return 0;
}
