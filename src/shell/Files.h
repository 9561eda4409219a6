// Files: a file that content names, read whole (and bounded) into memory
// before anything checks or loads it: maps, pictures, the font, songs and
// effects, settings and saves all come in this way; and the library's file
// reading over such bytes, so that it loads what was checked.
#pragma once
#include <cstddef>
#include <vector>

enum { READ_OK, READ_CANNOTOPEN, READ_CANNOTREAD, READ_TOOLONG };

// Reads path into data, at most max bytes: READ_TOOLONG when the file holds
// more (data then has its first max bytes). After a failure errno says why.
int readbounded(const char* path, std::vector<unsigned char>& data, size_t max);

// The library's readers (pictures, effects, the font) reading len bytes at
// p through a PACKFILE, never the disk: the bytes were read and checked
// first. The bytes must outlive the PACKFILE; pack_fclose it. nullptr when
// the library cannot make one.
struct PACKFILE;
struct Memread {
    const unsigned char* p;
    long n, at;
};
PACKFILE* openmemory(Memread& m);
