// The game's random sequence beside the C library's rand() of this machine
// (glibc, never seeded): the game draws the same numbers on every platform.
#include "shell/Random.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Random, TheFirstHundredThousandAreGlibcsUnseededRand)
{
    // A fresh sequence, as a game starts with; the test program's other
    // tests draw from the game's own, and nothing here calls rand().
    Random fresh;
    for (int i = 0; i < 100000; i++) {
        int want = rand();
        int got = fresh.next();
        ASSERT_EQ(got, want) << "draw " << i;
    }
}

} // namespace
