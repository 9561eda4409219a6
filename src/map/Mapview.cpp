// Map::show: each tick, draws the visible 22x17 tiles around the followed
// entity into the game picture — ground, sprites in row order, upper layer —
// or, on the world map, the tilted floor with the followed entity alone.
#include "gfx/Gfx.h"
#include "map/Map.h"

// Ground tile t is animated when byte t of the ground grid is 255 (row 0,
// never on screen, and the start of row 1 serve as the animation table).
static int animated(const unsigned char* ground, int t)
{
    return ground[t] == 255;
}

void Map::show()
{
    const Mapent& e = entities[track];
    camx = e.xpos - 9;
    camy = e.ypos - 7;
    if (camx < 1) camx = 1;
    if (camx > 107) camx = 107;
    if (camy < 1) camy = 1;
    if (camy > 112) camy = 112;
    int sx = e.xoff, sy = e.yoff;
    if (camx == 1 || camx == 107)
        sx = 0;
    if (camy == 1 || camy == 112)
        sy = 0;
    // Stepping out of the zone where the view rests on its limit scrolls at once.
    if ((e.xpos == 10 && e.facing == 9) || (e.xpos == 116 && e.facing == 3))
        sx = e.xoff;
    if ((e.ypos == 8 && e.facing == 0) || (e.ypos == 119 && e.facing == 6))
        sy = e.yoff;

    animcount = (animcount + 1) % 24;

    for (int i = -1; i <= 20; i++)
        for (int j = -1; j <= 15; j++) {
            int t = ground[(camy + j) * MAPW + camx + i];
            if (animcount >= 12 && animated(ground, t))
                t = (t + 1) % 256;
            gfx.puttile(i, j, t, sx, sy);
        }

    if (worldmap) {
        for (int i = -1; i <= 20; i++)
            for (int j = -1; j <= 15; j++)
                gfx.puttile(i, j, upper[(camy + j) * MAPW + camx + i], sx, sy);
        gfx.renderfloor();
        gfx.putsprite(9, 5, e.sprite, 0, 0, e.facing, e.step, animcount);
        return;
    }

    for (int k : draworder) {
        const Mapent& d = entities[k];
        if (d.active && d.xpos >= camx - 1 && d.xpos <= camx + 20 && d.ypos >= camy - 1 && d.ypos <= camy + 16)
            gfx.putsprite(d.xpos - camx, d.ypos - camy, d.sprite, d.xoff - sx, d.yoff - sy, d.facing, d.step,
                          animcount);
    }

    for (int i = -1; i <= 20; i++)
        for (int j = -1; j <= 15; j++)
            gfx.puttile(i, j, upper[(camy + j) * MAPW + camx + i], sx, sy);
}
