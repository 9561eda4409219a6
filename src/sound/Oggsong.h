// Oggsong: a song in Ogg Vorbis, held in memory as the game read and checked
// it, decoded by libvorbisfile into an Allegro audio stream that the main
// loop feeds every tick (Soundsys::keepGroovin), as DUMB feeds a module's.
#pragma once
#include <allegro.h>
#include <vector>

struct OggVorbis_File;

class Oggsong {
public:
    std::vector<unsigned char> data; // the whole file
    long at;                         // where the decoder reads in data
    OggVorbis_File* vf;
    AUDIOSTREAM* stream;
    int channels, rate, samples;     // samples: per buffer of the stream
    int volume;                      // 0-255, lowered by a fade
    long long loopstart, loopend;    // in sample frames; the song plays to loopend, then from loopstart

    Oggsong();
    ~Oggsong();
    // Opens the checked file (data filled by the caller) at pos (65536 a
    // second, as DUMB counts). 0, or 1 with why.
    int open(long pos, char* why, size_t whysize);
    // open, then the stream of buffersamples a buffer.
    int start(long pos, int buffersamples, char* why, size_t whysize);
    // size bytes of unsigned 16-bit sound from where the song is, going
    // round its loop; silence past a fault that stops the decoder.
    void fill(unsigned char* buf, long size);
    void poll();     // fills the stream's buffer when it wants more
    void setvolume(int v);
    long position(); // where the song is, 65536 a second
};
