// Soundsys: the game's sound — WAV effects on demand and one streamed XM song,
// fed by the main loop every tick (keepGroovin) and between picture loads.
#pragma once
#include <aldumb.h>

class Soundsys {
public:
    char songname[30];
    int buffersize;
    int channels;
    int frequency;
    int disabled;
    DUH* module;
    AL_DUH_PLAYER* stream;
    SAMPLE* sample;

    ~Soundsys();
    int init();
    int playSound(char* file, int loop);
    int stopSound();
    int startSong(char* name, long pos);
    int keepGroovin();
    long stopSong();
};

extern Soundsys soundsys;
