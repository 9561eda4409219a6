// Names: one rule for the file names content gives, checked before anything
// is opened, and names made safe for the terminal.
#include "shell/Names.h"
#include "shell/Platform.h"
#include <cstdio>
#include <cstring>

// Decides whether a file name may be used and escapes names for printing. namefault returns a
// fixed text for the first rule broken, or nullptr; foldernamefault and goodname both build on it,
// and goodname also prints that reason. shown and putshown turn each byte into printable form
// through showbyte, the first into a fixed buffer, the second straight to a stream.
const char* namefault(const char* name, int maxlen)
{
    size_t n = strlen(name);
    if (n == 0)
        return "empty name";
    if ((int)n > maxlen)
        return "name too long";
    if (isabsolute(name))
        return "absolute name";
    for (const char* p = name; *p; p++) {
        if (*p == '\\')
            return "name holds a backslash";
        // Where char is signed, bytes from 128 up would be negative and count as control
        // characters without the cast.
        if ((unsigned char)*p < ' ' || *p == 127)
            return "name holds a control character";
    }
    // every part between slashes: not empty, not "." or ".."
    for (const char* part = name;;) {
        // For "a/../b" the parts are "a", then "..", which is refused. A slash at the end leaves
        // an empty last part, refused too.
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

const char* foldernamefault(const char* name, int maxlen)
{
    const char* why = namefault(name, maxlen);
    return why ? why : strchr(name, '/') ? "name holds a slash" : nullptr;
}

int goodname(const char* what, const char* name, int maxlen, const char* from)
{
    const char* why = namefault(name, maxlen);
    if (why && from)
        fprintf(stderr, "vek: %s: %s \"%s\" refused: %s\n", shown(from).text, what, shown(name).text, why);
    else if (why)
        fprintf(stderr, "vek: %s \"%s\" refused: %s\n", what, shown(name).text, why);
    return why == nullptr;
}

// One byte as it may be printed, into to (room for 5); its length.
static int showbyte(unsigned char c, char* to)
{
    // Byte 10 becomes the four characters \x0a, and snprintf's closing zero takes the fifth place.
    if (c < ' ' || c > 126)
        return snprintf(to, 5, "\\x%02x", c);
    to[0] = (char)c;
    return 1;
}

Shown shown(const char* name)
{
    Shown s;
    size_t at = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        // Another byte is taken only while at is 151 or less, so at never passes 155 here; the
        // dots then end by 157 and the closing zero fits at 158.
        if (at + 5 > sizeof s.text - 4) {
            memcpy(s.text + at, "...", 3);
            at += 3;
            break;
        }
        at += showbyte(*p, s.text + at);
    }
    s.text[at] = 0;
    return s;
}

void putshown(FILE* out, const char* text)
{
    char b[5];
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        fwrite(b, 1, showbyte(*p, b), out);
}
