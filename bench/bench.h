// What the benchmarks share: a map loaded and its wipe run to its end, so
// that the ticks timed after it compose the map alone; and the step timed.
#pragma once

int settle(const char* mapname); // 0, or 1 when the map did not load

// One timed step: the whole tick as the main loop runs it, with the frame
// shown (whole 1); or the game picture alone (whole 0): the background
// copied in, the map view, the layers over it and the entities moved, with
// no doubling into the 640x480 frame and nothing shown.
void step(int whole);
