// Names: the one rule for the file names that content hands the loaders
// (maps, scripts, saves, the ini files), and the escaping of any name that
// is printed in a message. Every loader and every tool asks here.
#pragma once
#include <cstddef>
#include <cstdio>

// Why a name from content is refused, or nullptr. A name is a relative path
// inside its folder (GFX/, MAPS/, MUSIC/, sfx/): subfolders are allowed, but
// not an absolute name, an empty, "." or ".." part, a backslash or a control
// character; and it must fit in maxlen characters.
const char* namefault(const char* name, int maxlen);

// namefault for a name that is one folder, not a path: no slash either.
const char* foldernamefault(const char* name, int maxlen);

// namefault with one line on standard error naming what the name is for
// and, when from is given, the file that named it. Returns 1 when the name
// may be opened.
int goodname(const char* what, const char* name, int maxlen, const char* from = nullptr);

// A name as it may be printed: control characters and bytes above 126 as
// \xNN, cut to fit. Use as shown(name).text inside one printf.
struct Shown {
    char text[160];
};
Shown shown(const char* name);
// A message that holds content names, written to out escaped as shown()
// escapes them but never cut, for the tools' longer lines.
void putshown(FILE* out, const char* text);
