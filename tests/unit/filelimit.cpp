// The limit on the size of the files a test's process writes, as ulimit -f
// sets it, for the tests of a write that fails part way (a full disk); a
// POSIX call, so the tests built for Windows leave it out.
#include "testgame.h"
#include <sys/resource.h>

Filelimit::Filelimit(long bytes)
{
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    old = (long)r.rlim_cur;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
}

Filelimit::~Filelimit()
{
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = (rlim_t)old;
    setrlimit(RLIMIT_FSIZE, &r);
}
