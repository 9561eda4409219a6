// veklint's measure of words in the game's own font, so that the checks lay
// out a text in the text box exactly as the game writes it.
#include "lint.h"
#include "gfx/Gfx.h"
#include <allegro.h>
#include <cerrno>

int Lintfont::load(const std::string& path)
{
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 0;
    // A damaged font never reaches the library's reader.
    if (fontfault(path.c_str(), "myfont"))
        return 0;
    DATAFILE* d = load_datafile_object(path.c_str(), "myfont");
    if (!d || d->type != DAT_FONT) {
        if (d)
            unload_datafile_object(d);
        return 0;
    }
    font = d;
    FONT* f = (FONT*)d->dat;
    height = text_height(f);
    space = text_length(f, " ");
    loaded = 1;
    return 1;
}

int Lintfont::width(const std::string& text) const
{
    return text_length((FONT*)((DATAFILE*)font)->dat, text.c_str());
}

Lintfont::~Lintfont()
{
    if (font)
        unload_datafile_object((DATAFILE*)font);
}
