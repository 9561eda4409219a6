// Script words of a scene: effects played by name, the music stopped or
// faded out over ticks, entities turned without a step and put on a cell,
// each played tick by tick.
#include "scriptgame_test.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <allegro.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Plays the ticks and returns what they wrote to standard error. Errors come back as text and not
// as failures, so a caller that expects silence has to compare with an empty string.
std::string errors(int ticks)
{
    testing::internal::CaptureStderr();
    runticks(ticks);
    return testing::internal::GetCapturedStderr();
}

TEST(ScriptScene, PlaysoundPlaysAnyEffectOfTheEffectsFolder)
{
    if (soundsys.disabled)
        GTEST_SKIP() << "sound is off in this run";
    const struct {
        const char* name;
        const char* body;
        // 1 when the effect must be played, 0 when it must not.
        int plays;
        // A part of the expected message; empty means that nothing at all may be written.
        const char* message;
    } cases[] = {
        {"an effect of sfx/", "playsound select.wav", 1, ""},
        {"one the game plays itself too", "playsound popup.wav", 1, ""},
        {"one that is not there", "playsound nosuch.wav", 0, "sfx/nosuch.wav"},
        {"a name that leaves the folder", "playsound ../sfx/select.wav", 0, "refused"},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        // A played effect shows as another sample in soundsys.sample, so the pointer is kept from
        // before the tick. A file that is missing or refused must leave it alone.
        SAMPLE* before = soundsys.sample;
        std::string err = errors(1);
        EXPECT_EQ(soundsys.sample != before, c.plays) << c.name;
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_EQ(err, "") << c.name;
        EXPECT_EQ(paused, 0) << c.name;
    }
}

TEST(ScriptScene, TheMusicStopsOrFadesOutAndTheNextSongIsLoud)
{
    if (soundsys.disabled)
        GTEST_SKIP() << "sound is off in this run";
    soundsys.startSong("TOWN.XM", 0);
    ASSERT_NE(soundsys.stream, nullptr);
    // The fade runs beside the script, which reads its delay in the same tick. The delay outlasts
    // the fade, so the silence between the two songs can be seen.
    startsection("fademusic 4 delay 10 changemusic TOWN.XM");
    std::string volumes;
    for (int t = 0; t < 5; t++) {
        runticks(1);
        char v[16];
        // -1 stands for no song, which keeps a stopped song apart from one that plays at volume 0.
        // The fourth tick would reach 0 and ends the song instead.
        snprintf(v, sizeof v, "%.2f ", soundsys.stream ? al_duh_get_volume(soundsys.stream) : -1.0);
        volumes += v;
    }
    EXPECT_EQ(volumes, "0.75 0.50 0.25 -1.00 -1.00 ") << "down by a quarter a tick, then no song";
    EXPECT_STREQ(soundsys.songname, "") << "a game saved now stores no song";
    // The delay read in tick 1 is over in tick 11, and 15 ticks have been played by then.
    runticks(10);
    ASSERT_NE(soundsys.stream, nullptr) << "changemusic";
    EXPECT_EQ(al_duh_get_volume(soundsys.stream), 1.0f) << "the next song starts at full volume";
    EXPECT_EQ(paused, 0);

    // The new song starts in tick 3, with most of the 40 ticks of fading still to come. The 50
    // ticks further down go past the point where the old fade would have ended it.
    startsection("fademusic 40 delay 2 changemusic TOWN.XM");
    runticks(3);
    ASSERT_NE(soundsys.stream, nullptr);
    EXPECT_EQ(al_duh_get_volume(soundsys.stream), 1.0f) << "a song started during a fade is loud";
    runticks(50);
    EXPECT_NE(soundsys.stream, nullptr) << "and the old fade does not end it";

    startsection("stopmusic");
    runticks(1);
    EXPECT_EQ(soundsys.stream, nullptr) << "stopmusic";
    EXPECT_STREQ(soundsys.songname, "");
    for (const char* body : {"fademusic 0", "fademusic -3"}) {
        // Started anew for each body, as the one before has just stopped it.
        soundsys.startSong("TOWN.XM", 0);
        startsection(body);
        runticks(1);
        EXPECT_EQ(soundsys.stream, nullptr) << body << ": stops at once";
    }
    // The loop above has left no song. A fade counted down all the same would be waiting for the
    // next song to start.
    startsection("fademusic 5");
    runticks(1);
    EXPECT_EQ(soundsys.fadeleft, 0) << "with no song there is nothing to fade";
}

// What a game saved after the music has stopped plays when it is loaded.
TEST(ScriptScene, AGameSavedAfterStopmusicLoadsSilent)
{
    if (soundsys.disabled)
        GTEST_SKIP() << "sound is off in this run";
    soundsys.startSong("TOWN.XM", 0);
    startsection("stopmusic");
    runticks(1);
    ASSERT_EQ(gamevars.savegame("saves/slot4.sav"), 0);
    // A song is playing again before the load, so the silence afterwards can come only from the
    // saved game.
    soundsys.startSong("TOWN.XM", 0);
    ASSERT_EQ(gamevars.loadgame("saves/slot4.sav"), 0);
    EXPECT_EQ(soundsys.stream, nullptr);
    remove("saves/slot4.sav");
}

// Turning is checked together with the cell, which must not change. The map starts with the player
// on 10, 10, "a" on 12, 10 and "b" on 14, 12, all facing down.
TEST(ScriptScene, FaceTurnsAnEntityWithoutAStep)
{
    const struct {
        const char* name;
        const char* body;
        // Facing goes in threes: 0 down, 3 left, 6 up, 9 right.
        int entity, facing, x, y;
        const char* message;
    } cases[] = {
        {"left", "face a left", 1, 3, 12, 10, ""},
        {"up", "face a up", 1, 6, 12, 10, ""},
        {"right", "face b right", 2, 9, 14, 12, ""},
        {"the player down", "face player up face 0 down", 0, 0, 10, 10, ""},
        {"an unknown direction does nothing", "face a west", 1, 0, 12, 10, ""},
        {"by a variable", "int who 2 face who left", 2, 3, 14, 12, ""},
        {"an entity the map lacks", "face 9 left", 0, 0, 10, 10, "\"face\" names entity 9"},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        std::string err = errors(1);
        const Mapent& e = map.entities[c.entity];
        EXPECT_EQ(e.facing, c.facing) << c.name;
        EXPECT_EQ(e.xpos, c.x) << c.name << ": no step";
        EXPECT_EQ(e.ypos, c.y) << c.name << ": no step";
        // The entity that is checked for a missing number is the player, to show that "face 9"
        // does not fall back on entity 0.
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_EQ(err, "") << c.name;
        runticks(10);
    }
    startsection("face a left");
    // The step starts after the script is opened and before its first word, so "face" meets an
    // entity on its way. It stays turned the way it walks, and the script gets a message instead.
    map.entities[1].movedown(0);
    std::string err = errors(1);
    EXPECT_EQ(map.entities[1].facing, 0) << "one in the middle of a step is not turned";
    EXPECT_NE(err.find("entity 1 is in the middle of a step"), std::string::npos) << err;
    runticks(10);
    startsection("face a up delay 1 int after 1");
    // The delay stops the script right after the turn, which lets the test see that the turn is
    // complete in that tick and that no step has begun.
    runticks(1);
    EXPECT_EQ(map.entities[1].facing, 6) << "turned in the tick it is read";
    EXPECT_EQ(map.entities[1].step, 0);
    runticks(1);
    EXPECT_EQ(vartext(), "after=1") << "the script runs on without waiting";
}

TEST(ScriptScene, PlacePutsAnEntityOnACell)
{
    // Cells run from 0 to 127 both ways. A cell outside, or an entity the map lacks, leaves
    // everything where it was and writes a message; in the last case the player is checked in
    // place of the missing entity.
    const struct {
        const char* name;
        const char* body;
        int entity, x, y;
        const char* message;
    } cases[] = {
        {"a character", "place a 30 40", 1, 30, 40, ""},
        {"the player", "place player 5 6", 0, 5, 6, ""},
        {"by numbers of words", "int x 7 place b x _PLAYERY_", 2, 7, 10, ""},
        {"beside the player", "place b _PLAYERX_ _SELFY_", 2, 10, 10, ""},
        {"the grid's last cell", "place a 127 127", 1, 127, 127, ""},
        {"off the grid", "place a 128 5", 1, 12, 10, "not placed"},
        {"a negative cell", "place a 5 -1", 1, 12, 10, "not placed"},
        {"an entity the map lacks", "place 9 5 5", 0, 10, 10, "\"place\" names entity 9"},
    };
    for (const auto& c : cases) {
        startsection(c.body);
        std::string err = errors(1);
        const Mapent& e = map.entities[c.entity];
        EXPECT_EQ(e.xpos, c.x) << c.name;
        EXPECT_EQ(e.ypos, c.y) << c.name;
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_EQ(err, "") << c.name;
    }
}

// Placed in the middle of a step, an entity stands still on its new cell,
// and the cell it was stepping into is free again.
TEST(ScriptScene, PlaceEndsAStepUnderWay)
{
    // The delay lets the step get under way: "place" is read in tick 4, halfway through the 8
    // ticks a step takes.
    startsection("delay 3 place a 30 30 int placed 1 move a right stop int moved 1");
    map.entities[1].movedown(0);
    runticks(1);
    ASSERT_EQ(map.entities[1].step, 1);
    EXPECT_EQ(map.collision[11 * MAPW + 12], 2) << "the step reserves its cell";
    runticks(3);
    // A reference and not a copy, so the checks after the next ticks see the entity as it is then.
    const Mapent& a = map.entities[1];
    EXPECT_EQ(vartext(), "placed=1");
    EXPECT_EQ(a.xpos, 30);
    EXPECT_EQ(a.ypos, 30);
    EXPECT_EQ(a.yoff, 0);
    // A reservation left behind would keep the cell blocked with nobody on it.
    EXPECT_EQ(map.collision[11 * MAPW + 12], 0) << "the reservation is given up";
    // The move was read in the tick of the placing, so its 8 steps of 2 pixels end with the last
    // of these ticks. Remains of the broken step would make it end early or on another cell.
    runticks(8);
    EXPECT_EQ(vartext(), "placed=1 moved=1");
    EXPECT_EQ(a.xpos, 31) << "it steps on from where it was put";
    EXPECT_EQ(a.ypos, 30);
}

} // namespace
