// Random: the game's one sequence, made as the desktop's C library makes
// rand()'s, so a game draws the numbers it drew on the desktop on every
// other platform too. Constant-initialised: ready before any constructor.
#include "shell/Random.h"

constexpr Random initial;
Random randoms = initial;
