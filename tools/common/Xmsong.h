// Xmsong: a FastTracker 2 module (.XM) held in memory and written out in the
// form the game streams its music from; vekmusic fills one from a text score.
// Only what the demo's songs need: one 16-bit sample per instrument.
#pragma once
#include <vector>

enum {
    XM_KEYOFF = 97,     // the note that releases a held note (sustain ends, fade begins)
    XM_MAXCHANNELS = 32,
    XM_MAXROWS = 256,
    XM_MAXPATTERNS = 256,
    XM_MAXORDERS = 256,
    XM_MAXINSTRUMENTS = 128,
    XM_MAXPOINTS = 12,  // envelope points
};

// One cell of a pattern; 0 in a field means "nothing there".
class Xmcell {
public:
    unsigned char note;       // 1 = C-0 ... 96 = B-7, XM_KEYOFF
    unsigned char instrument; // 1-based
    unsigned char volume;     // volume column: 0x10 + 0..64 sets the volume
    unsigned char effect, param;
};

class Xmpattern {
public:
    int rows;
    std::vector<Xmcell> cells; // rows x channels, row by row
};

class Xminstrument {
public:
    char name[23];
    int points;                                 // volume envelope points (0: none)
    int envx[XM_MAXPOINTS], envy[XM_MAXPOINTS]; // ticks, volume 0..64
    int sustain;                                // point held until key off (-1: none)
    int vibtype, vibsweep, vibdepth, vibrate;   // automatic vibrato
    int fadeout;                                // volume lost per tick after key off, 0..4095
    // its one sample
    std::vector<short> data;
    int looptype;                 // 0 none, 1 forward, 2 back and forth
    int loopfrom, looplen;        // in samples
    int volume;                   // 0..64
    int finetune;                 // -128..127
    int pan;                      // 0..255
    int relnote;                  // semitones added to every note

    Xminstrument();
};

class Xmsong {
public:
    char name[21];
    char tracker[21];
    int channels;
    int speed, tempo; // ticks per row, and the beat (one tick is 2.5/tempo seconds)
    int restart;      // order position the song loops back to
    std::vector<unsigned char> orders;
    std::vector<Xmpattern> patterns;
    std::vector<Xminstrument> instruments;

    Xmsong();
    Xmcell& cell(int pattern, int row, int channel);
    // Checks every count and limit of the format; 0, or 1 with the cause in why.
    int check(char* why, int whylen);
    // The whole file, as FastTracker 2 writes it (version 1.04).
    void bytes(std::vector<unsigned char>& out);
};
