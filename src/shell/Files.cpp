// Files: whole files read in chunks up to a bound, so that no size a file
// claims, and no file larger than its kind can be, is ever allocated.
#include "shell/Files.h"
#include <allegro.h>
#include <cstdio>
#include <cstring>

// Reads a file in 64 KB chunks up to the caller's limit, and lets Allegro read bytes in memory
// through a PACKFILE whose callbacks work on a Memread. Those callbacks share its at as the read
// position, kept between 0 and n, so the Memread must live as long as the PACKFILE.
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
        // data.size() never passes max, so the subtraction cannot wrap. With max 70000 and 65536
        // bytes held, 4464 more fit; a file of exactly max bytes is still READ_OK.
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

static int memclose(void*) { return 0; }
static int memgetc(void* u)
{
    Memread* m = (Memread*)u;
    return m->at < m->n ? m->p[m->at++] : EOF;
}
static int memungetc(int c, void* u)
{
    Memread* m = (Memread*)u;
    if (m->at == 0)
        return EOF;
    m->at--;
    return c;
}
static long memfread(void* to, long n, void* u)
{
    Memread* m = (Memread*)u;
    // A read past the end is cut short: with n 10 and at 8, asking for 5 copies 2.
    long k = n < m->n - m->at ? n : m->n - m->at;
    memcpy(to, m->p + m->at, k);
    m->at += k;
    return k;
}
static int memputc(int, void*) { return EOF; }
static long memfwrite(const void*, long, void*) { return 0; }
static int memfseek(void* u, int offset)
{
    Memread* m = (Memread*)u;
    // Only forward skips are taken, and comparing with what remains avoids overflow in a sum.
    if (offset < 0 || offset > m->n - m->at)
        return -1;
    m->at += offset;
    return 0;
}
static int memfeof(void* u) { return ((Memread*)u)->at >= ((Memread*)u)->n; }
static int memferror(void*) { return 0; }
static const PACKFILE_VTABLE memvtable = {memclose, memgetc, memungetc, memfread, memputc,
                                          memfwrite, memfseek, memfeof, memferror};

PACKFILE* openmemory(Memread& m)
{
    return pack_fopen_vtable(&memvtable, &m);
}
