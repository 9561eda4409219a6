// Fuzzgame: what every fuzz target shares — the demo game started headless
// once in a scratch copy (sound off), a file of it replaced by the input, and
// the game put back to walking on its start map between inputs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Starts the game (once per process) in a scratch copy of the demo game; the
// current folder is then the game's folder.
void fuzzgame();

// Writes size bytes of data as the file name of the game (or any path).
void fuzzfile(const std::string& name, const uint8_t* data, size_t size);

// Back to walking on the map (loaded again) with no script, menu, weather or
// wipe, no cell changed, and the party, inventory and variables as the game
// started them.
void fuzzreset(const char* map);

// Adds a file to the target's seed corpus (the folder VEK_FUZZ_CORPUS names,
// set by fuzz/run.sh), for seeds the game makes itself rather than a file.
void fuzzseed(const char* name, const std::string& content);
