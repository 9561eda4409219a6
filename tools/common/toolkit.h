// Small helpers the authoring tools share: a printf-style message into a
// string, the words of a source line, and writing a whole output file so that a crash or a full disk
// leaves the old file or the new one, never half of one. Header only, beside
// the sound tools' library in the same folder.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include "shell/Platform.h"
#include <unistd.h>

inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// The blank-separated words of a line of a text source.
inline std::vector<std::string> splitwords(const std::string& line)
{
    std::istringstream split(line);
    std::vector<std::string> words;
    for (std::string w; split >> w;)
        words.push_back(w);
    return words;
}

// Writes len bytes to path through a temporary file in the same folder that
// is flushed, synced and renamed over path. Returns 0, or 1 with the cause in
// why (nothing is left behind then).
inline int writeatomic(const char* path, const void* data, size_t len, std::string& why)
{
    const char* what;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (writefile(path, std::vector<unsigned char>(bytes, bytes + len), what) < 0) {
        why = std::string("cannot write ") + path;
        return 1;
    }
    return 0;
}
