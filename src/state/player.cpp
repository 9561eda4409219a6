// Player: the defaults a member has before its record is read.
#include "state/player.h"
#include <cstring>

Player::Player()
    : str(10), wis(5), dex(6), hp(20), maxhp(20), mp(0), maxmp(0), lv(1), sprite(1), spare(0),
      prop1(0), prop2(0), prop3(0), prop4(0)
{
    memset(name, 0, sizeof name);
    strcpy(name, "Player");
    memset(proplist, 0, sizeof proplist);
}
