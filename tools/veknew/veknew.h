// veknew: a game folder's sources and the game files made from them. build
// runs the authoring tools on every source whose files are missing or older;
// start writes a new, playable game folder and builds it.
#pragma once
#include <string>

// Makes the game files of the game folder dir from its sources; 0, or 1
// after the one line of the tool that failed.
int buildgame(const std::string& dir);

// Writes a new game folder dir (which must not exist yet) from the
// project's own sources and builds it; 0 or 1 with a message.
int startgame(const std::string& dir);

// The folder this program lies in, where the other tools lie too.
std::string tooldir();
