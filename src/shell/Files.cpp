// Files: whole files read in chunks up to a bound, so that no size a file
// claims, and no file larger than its kind can be, is ever allocated.
#include "shell/Files.h"
#include <cstdio>

int readbounded(const char* path, std::vector<unsigned char>& data, size_t max)
{
    data.clear();
    FILE* in = fopen(path, "rb");
    if (!in)
        return READ_CANNOTOPEN;
    unsigned char chunk[65536];
    size_t got;
    int result = READ_OK;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (got > max - data.size()) {
            data.insert(data.end(), chunk, chunk + (max - data.size()));
            result = READ_TOOLONG;
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    if (result == READ_OK && ferror(in))
        result = READ_CANNOTREAD;
    fclose(in);
    return result;
}
