// Gfx effects applied each tick before the layers merge: the weather drawn
// into the game picture, and the wipe that uncovers a newly loaded map.
#include "gfx/Gfx.h"
#include "shell/Random.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include <cstdlib>

static void rain(BITMAP* buffer, Particle* particles)
{
    int colour = makecol(128, 128, 255);
    for (int i = 0; i < NPARTICLES; i++) {
        Particle& p = particles[i];
        p.x -= 2;
        p.y += 2;
        if (p.y > 239) p.y = 0;
        if (p.x < 0) p.x = 319;
        line(buffer, p.x, p.y, p.x + 1, p.y - 1, colour);
    }
    int x = gamerand() % 320;
    int y = gamerand() % 240;
    circle(buffer, x, y, 2, colour);
}

void Gfx::doparticles()
{
    switch (particlefx) {
    case 1: // snow
        for (Particle& p : particles) {
            p.x += p.dx;
            p.y += 1;
            if (p.x > 319) p.x = 0;
            if (p.y > 239) p.y = 0;
            if (p.x < 0) p.x = 319;
            if (p.y < 0) p.y = 239;
            p.dx += gamerand() % 3 - 1;
            if (p.dx < -1) p.dx = -1;
            if (p.dx > 1) p.dx = 1;
            putpixel(buffer, p.x, p.y, makecol(255, 255, 255));
        }
        break;
    case 3: // thunderstorm: now and then a flash with its thunder, then rain
        if (gamerand() % 500 == 0) {
            clear_to_color(buffer, makecol(255, 255, 255));
            soundsys.playSound("sfx/thunder.wav", 0);
        }
        rain(buffer, particles);
        break;
    case 2:
        rain(buffer, particles);
        break;
    case 4: { // quake
        int sx = gamerand() % 5 - 2;
        int sy = gamerand() % 5 - 2;
        blit(buffer, buffer, sx, sy, 0, 0, 320, 240);
        break;
    }
    case 5: // heat shimmer
        for (int i = 0; i < 50; i++) {
            Particle& p = particles[i];
            p.y += p.dy;
            if (p.y > 238) p.y = 238;
            if (p.y <= 0) p.y = 1;
            p.dy = gamerand() % 5 - 2;
            blit(buffer, buffer, 1, p.y, 0, p.y - 1, 319, 3);
        }
        break;
    }
}

void Gfx::dotransition()
{
    transition--;
    rectfill(pic, 0, 0, (32 - transition) * 10, 240, makecol(255, 0, 255));
    erased(pic, 0, 0, (32 - transition) * 10, 240);
}
