// Names: one rule for the file names content gives, checked before anything
// is opened, and names made safe for the terminal.
#include "shell/Names.h"
#include <cstdio>
#include <cstring>

const char* namefault(const char* name, int maxlen)
{
    size_t n = strlen(name);
    if (n == 0)
        return "empty name";
    if ((int)n > maxlen)
        return "name too long";
    if (name[0] == '/')
        return "absolute name";
    for (const char* p = name; *p; p++) {
        if (*p == '\\')
            return "name holds a backslash";
        if ((unsigned char)*p < ' ' || *p == 127)
            return "name holds a control character";
    }
    // every part between slashes: not empty, not "." or ".."
    for (const char* part = name;;) {
        const char* end = strchr(part, '/');
        size_t len = end ? (size_t)(end - part) : strlen(part);
        if (len == 0)
            return "name has an empty part";
        if ((len == 1 && part[0] == '.') || (len == 2 && part[0] == '.' && part[1] == '.'))
            return "name has a \".\" or \"..\" part";
        if (!end)
            return nullptr;
        part = end + 1;
    }
}

int goodname(const char* what, const char* name, int maxlen, const char* from)
{
    const char* why = namefault(name, maxlen);
    if (why && from)
        fprintf(stderr, "vek: %s: %s \"%s\" refused: %s\n", from, what, shown(name).text, why);
    else if (why)
        fprintf(stderr, "vek: %s \"%s\" refused: %s\n", what, shown(name).text, why);
    return why == nullptr;
}

Shown shown(const char* name)
{
    Shown s;
    size_t at = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        if (at + 5 > sizeof s.text - 4) {
            memcpy(s.text + at, "...", 3);
            at += 3;
            break;
        }
        if (*p < ' ' || *p > 126)
            at += snprintf(s.text + at, 5, "\\x%02x", *p);
        else
            s.text[at++] = (char)*p;
    }
    s.text[at] = 0;
    return s;
}
