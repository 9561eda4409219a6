// Soundsys: the game's sound — WAV effects on demand and one streamed song (a module or Ogg Vorbis),
// fed by the main loop every tick (keepGroovin) and between picture loads.
// While sound is off every operation returns 1 at once and changes nothing.
#pragma once
#include "sound/Oggsong.h"
#include <aldumb.h>

enum { SOUNDING_MAX = 8 }; // earlier effects that may still be playing

class Soundsys {
public:
    char songname[30];
    int buffersize;
    int channels;
    int frequency;
    int disabled;
    int musicvolume;  // 0-100: the song's share of its full loudness
    int effectvolume; // 0-100: the effects' share of theirs
    DUH* module;
    AL_DUH_PLAYER* stream;
    Oggsong* ogg;                    // or the Ogg Vorbis song playing
    SAMPLE* sample;
    int voice;                       // the voice playing `sample`
    SAMPLE* sounding[SOUNDING_MAX];  // effects loaded before it, released once finished
    int soundingvoice[SOUNDING_MAX];
    int fadeticks;                   // the length of the fade under way, in ticks
    int fadeleft;                    // its ticks still to run; 0: no fade

    ~Soundsys();
    int init(); // 0 sound on, 1 off, -1 off because soundsys.ini was refused
    int playSound(const char* file, int loop);
    int stopSound();
    int startSong(const char* name, long pos);
    int keepGroovin();
    long stopSong();
    // The music ends for good: no song plays and none is named, so a game
    // saved now stores none. fadeSong lowers the volume over that many ticks
    // of keepGroovin first (0 or less: at once); the next song starts at
    // full volume.
    void endSong();
    void fadeSong(int ticks);
    // The volumes changed while the game plays (0-100 each): the song
    // playing takes the new one at once (a fade under way goes on down from
    // it), the effects from the next one on.
    void setvolumes(int music, int effects);
    void reap(); // releases the earlier effects that have finished

private:
    void play(const char* path, long pos);
};

extern Soundsys soundsys;
