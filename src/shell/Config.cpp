// Config: the settings files, checked and then read through the library's
// config calls, with every number clamped to what the game can use.
#include "shell/Config.h"
#include "shell/Names.h"
#include <allegro.h>
#include <cstdio>

static char current[64];

int useconfig(const char* path)
{
    snprintf(current, sizeof current, "%s", path);
    set_config_file(path);
    return 0;
}

int configint(const char* section, const char* key, int def, int lo, int hi)
{
    int v = get_config_int(section, key, def);
    if (v >= lo && v <= hi)
        return v;
    int near = v < lo ? lo : hi;
    fprintf(stderr, "vek: %s: [%s] %s = %d is out of %d..%d; using %d\n", current, section, key, v, lo, hi, near);
    return near;
}
