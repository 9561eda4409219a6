// Fuzz target: a Tiled map in JSON (TMJ) read by tmx2vek's reader beside the
// demo's own tilesets, and turned into a map file's bytes when it converts;
// a small map on the demo's tilesets is a seed.
#include "fuzzgame.h"
#include "tmx2vek/tmxmap.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame();
    fuzzseed("demo.tmj",
             "{ \"type\": \"map\", \"orientation\": \"orthogonal\", \"width\": 2, \"height\": 2,\n"
             "  \"tilewidth\": 16, \"tileheight\": 16, \"infinite\": false,\n"
             "  \"properties\": [ { \"name\": \"title\", \"type\": \"string\", \"value\": \"Fuzz\" } ],\n"
             "  \"tilesets\": [ { \"firstgid\": 1, \"source\": \"town.tsx\" },\n"
             "                { \"firstgid\": 257, \"source\": \"collision.tsx\" } ],\n"
             "  \"layers\": [\n"
             "    { \"type\": \"tilelayer\", \"name\": \"ground\", \"width\": 2, \"height\": 2, \"data\": [1, 2, 3, 4] },\n"
             "    { \"type\": \"tilelayer\", \"name\": \"collision\", \"width\": 2, \"height\": 2,\n"
             "      \"encoding\": \"base64\", \"data\": \"AQEAAAAAAAAAAAAAAQEAAA==\" },\n"
             "    { \"type\": \"objectgroup\", \"name\": \"entities\", \"objects\": [\n"
             "      { \"name\": \"player\", \"x\": 16, \"y\": 16, \"point\": true },\n"
             "      { \"name\": \"guard\", \"x\": 0, \"y\": 0, \"width\": 16, \"height\": 16,\n"
             "        \"properties\": [ { \"name\": \"sprite\", \"type\": \"int\", \"value\": 3 } ] } ] } ] }\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Vekmap m;
    fuzzfile("tiled/fuzz.tmj", data, size);
    if (m.readtmx("tiled/fuzz.tmj") == 0)
        m.bytes();
    return 0;
}
