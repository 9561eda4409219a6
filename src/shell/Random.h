// Random: the game's one sequence of random numbers, the same on every
// platform: exactly what glibc's rand() gives when it is never seeded.
// Wanderers, weather, thunder and the script word _RANDOM_ draw from it.
#pragma once
#include <cstdint>

// glibc's additive-feedback generator (x[i] = x[i-3] + x[i-31], giving
// x[i] >> 1) in the state that srand(1) leaves it. The table is made at
// compile time, so the global objects' constructors, which draw from it
// (the starting snow), find it ready whatever order they are made in.
class Random {
public:
    enum { DEGREE = 31, SEPARATION = 3 };
    uint32_t r[DEGREE];
    int front, rear; // the two places of the table that make the next number

    constexpr Random() : r(), front(SEPARATION), rear(0)
    {
        // The seed 1 spread over the table by the minimal standard generator
        // (16807 x mod 2^31-1, in Schrage's form, as the C library does it),
        // then ten rounds drawn and thrown away.
        int32_t word = 1;
        r[0] = 1;
        for (int i = 1; i < DEGREE; i++) {
            int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            r[i] = (uint32_t)word;
        }
        for (int i = 0; i < DEGREE * 10; i++)
            next();
    }

    constexpr int next() // 0 to 2^31-1
    {
        uint32_t v = r[front] += r[rear];
        front = (front + 1) % DEGREE;
        rear = (rear + 1) % DEGREE;
        return (int)(v >> 1);
    }
};

extern Random randoms;

// The next number of the game's sequence.
inline int gamerand()
{
    return randoms.next();
}
