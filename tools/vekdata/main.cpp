// vekdata: the command line of the table compiler. Turns the readable item or
// party text into gamedata/items.dat or gamedata/players.dat at build time.
#include "tables.h"
#include "shell/Names.h"
#include <cstdio>
#include <cstring>

static const char usage[] =
    "usage: vekdata IN.txt OUT.dat\n"
    "Compiles an item table (blocks starting \"item NAME\") into 96-byte records, or a\n"
    "starting party (blocks starting \"player NAME\") into 40-byte records, as the game\n"
    "reads gamedata/items.dat and gamedata/players.dat. See docs/vekdata.md.\n";

int main(int argc, char** argv)
{
    if (argc == 2 && !strcmp(argv[1], "--help")) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == '-') {
        fputs(usage, stderr);
        return 2;
    }
    Tablefile t;
    if (t.compile(argv[1]) || t.write(argv[2])) {
        // The names and words of the table are printed with their control
        // characters escaped.
        fputs("vekdata: ", stderr);
        putshown(stderr, t.why.c_str());
        fputc('\n', stderr);
        return 1;
    }
    return 0;
}
