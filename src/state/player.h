// Player: one member of the party, read from gamedata/players.dat or from a
// saved game; shown by the menu, never changed by play.
#pragma once
#include <cstdint>

class Player {
public:
    char name[16];
    uint8_t str;
    uint8_t wis;
    uint8_t dex;
    uint16_t hp;
    uint16_t maxhp;
    uint16_t mp;
    uint16_t maxmp;
    uint8_t lv;
    uint8_t sprite;
    uint32_t spare;
    uint8_t prop1, prop2, prop3, prop4;
    uint8_t proplist[20];

    Player();
};
