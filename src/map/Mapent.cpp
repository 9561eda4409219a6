// Mapent: starting a step (with or without the collision test) and carrying
// it out one tick at a time; standing wanderers try a random step now and
// then; a script may put an entity on a cell at once.
#include "map/Mapent.h"
#include "map/Map.h"
#include "shell/Random.h"
#include "shell/Vek.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

Mapent::Mapent()
{
    memset(this, 0, sizeof *this);
}

void Mapent::moveleft(int check) { move(3, -1, 0, check); }
void Mapent::moveright(int check) { move(9, 1, 0, check); }
void Mapent::moveup(int check) { move(6, 0, -1, check); }
void Mapent::movedown(int check) { move(0, 0, 1, check); }

void Mapent::move(int face, int dx, int dy, int check)
{
    if (step)
        return;
    facing = face;
    int x = xpos + dx, y = ypos + dy;
    int blocked = map.testcollide(x, y);
    // A forced step may enter walls and the border cells, but never leave
    // the 128x128 grid: there are no cells out there to stand on.
    if (x < 0 || x >= MAPW || y < 0 || y >= MAPH)
        return;
    if (!blocked || !check)
        step = 1;
}

// Per facing: which offset moves, its sign, the cell change and the
// direction reported on arrival (1 down, 2 left, 3 up, 4 right).
static const struct {
    int horizontal, sign, dir;
} steptable[10] = {
    {0, 1, 1}, {}, {}, {1, -1, 2}, {}, {}, {0, -1, 3}, {}, {}, {1, 1, 4},
};

void Mapent::place(int x, int y)
{
    if (step && facing >= 0 && facing <= 9 && steptable[facing].dir) {
        const auto& s = steptable[facing];
        int tx = xpos + (s.horizontal ? s.sign : 0), ty = ypos + (s.horizontal ? 0 : s.sign);
        if (tx >= 0 && tx < MAPW && ty >= 0 && ty < MAPH && map.collision[ty * MAPW + tx] == 2)
            map.collision[ty * MAPW + tx] = 0;
    }
    step = 0;
    xoff = yoff = 0;
    xpos = (int8_t)x;
    ypos = (int8_t)y;
}

void Mapent::update()
{
    if (step) {
        if (facing < 0 || facing > 9 || !steptable[facing].dir)
            return; // a facing no step is ever made in
        const auto& s = steptable[facing];
        int32_t& off = s.horizontal ? xoff : yoff;
        // Any speed past a tile's 16 pixels ends the step at this update,
        // as 16 does: counting no more than 16 keeps the offset in range.
        off += s.sign * std::min(speed, (int32_t)16);
        if (s.sign > 0 ? off > 15 : off < -15) {
            off = 0;
            if (s.horizontal)
                xpos += s.sign;
            else
                ypos += s.sign;
            map.iamhere(xpos, ypos, cantrigger, s.dir);
            step = 0;
        }
        return;
    }
    if (wander && paused == 0 && active) {
        switch (gamerand() % 160) {
        case 0: movedown(1); break;
        case 3: moveleft(1); break;
        case 6: moveup(1); break;
        case 9: moveright(1); break;
        }
    }
}
