// Helpers of the script tests: a small map with a few characters, a script
// started on it the way the main loop starts one, and the variables as text.
#pragma once
#include "testgame.h"
#include <string>

// S.VEK: the player at (10, 10) facing down, "a" at (12, 10), "b" at
// (14, 12), the invisible marker "mark" at (20, 20); its script file is
// MAPS/TEST.TXT. Returns nothing; every index is as listed (0 to 3).
void scriptmap();

// Writes MAPS/TEST.TXT, loads S.VEK afresh with no variables and an empty
// inventory, and starts the section of entity `who` as a talk would: after
// this the file is open, the game mode is 3 and no step has run yet.
void startscript(const std::string& file, int who = 1);

// The same for the section of a one-section file: "object a { body }".
void startsection(const std::string& body);

// The script variables in order, as "name=value name=value".
std::string vartext();

// Puts the interpreter back as the end of a script leaves it.
void resetscript();
