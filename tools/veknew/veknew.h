// veknew: a game folder's sources and the game files made from them. build
// runs the authoring tools on every source whose files are missing or older;
// start writes a new, playable game folder and builds it.
#pragma once
#include <string>
#include <vector>

// Makes the game files of the game folder dir from its sources; with out,
// into out, which then holds dir's sources (copied when changed) and the
// files made from them, and dir is only read. 0, or 1 after the one line of
// the tool that failed.
int buildgame(const std::string& dir, const std::string& out = "");

// Writes a new game folder dir (which must not exist yet) from the demo
// game's sources and builds it; 0 or 1 with a message.
int startgame(const std::string& dir);

// A new room tiled/name.tmx to paint in Tiled (floor: a tile of the
// sheet, or of tileset, a Tiled tileset in tiled/ brought from elsewhere),
// with the player and an empty script MAPS/NAME.TXT; 0 or 1.
int addmap(const std::string& dir, const std::string& name, int floor, const std::string& tileset);

// Adds an entity to a Tiled map's entities layer: its name, cell x and y,
// then KEY=VALUE properties as tmx2vek reads them; 0 or 1 with a message.
int addentity(const std::string& tmx, const std::vector<std::string>& words);

// The folder this program lies in, where the other tools lie too.
std::string tooldir();

// Runs the tool of that name from tooldir() with these arguments; 0 when it
// ends with status 0, else 1 (after the tool's own message).
int runtool(const std::string& name, const std::vector<std::string>& args);
