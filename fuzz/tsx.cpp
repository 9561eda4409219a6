// Fuzz target: an external Tiled tileset (TSX), as tmx2vek reads it for a
// small map that names it for its tile and collision layers.
#include "fuzzgame.h"
#include "tmx2vek/tmxmap.h"
#include <cstring>

static const char tmx[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<map version=\"1.2\" orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"16\" "
                          "tileheight=\"16\">\n <tileset firstgid=\"1\" source=\"fuzz.tsx\"/>\n"
                          " <layer name=\"ground\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>\n"
                          " <layer name=\"collision\" width=\"2\" height=\"1\"><data encoding=\"csv\">2,1</data></layer>\n"
                          "</map>\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Vekmap m;
    fuzzgame();
    fuzzfile("tiled/fuzzmap.tmx", (const uint8_t*)tmx, strlen(tmx));
    fuzzfile("tiled/fuzz.tsx", data, size);
    m.readtmx("tiled/fuzzmap.tmx");
    return 0;
}
