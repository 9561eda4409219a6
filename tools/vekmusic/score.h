// Score: the text form the demo's songs are written in — instruments made from
// generated waveforms, tracks of rows, patterns of tracks side by side and an
// order list — compiled into an Xmsong. The format is described in docs/music.md.
#pragma once
#include "common/Synth.h"
#include "common/Xmsong.h"
#include <string>
#include <vector>

class Scoreinstrument {
public:
    char name[24];
    Xminstrument xm;
    int wave;
    double duty;
    int harmonics;
    int chorus;  // cycles in the chorus loop (0: a plain one-cycle loop)
    int note;    // the note played when a track names the instrument itself
    int base;    // the note a one-shot's layers sound at their own pitch
    int rate;    // a one-shot's sample rate: 33452, 16726 or 8363 Hz (0: 33452)
    int line;    // the score's line that defines it
    std::vector<Synthlayer> layers; // a one-shot (drum) when there are any
};

class Scoretrack {
public:
    char name[24];
    int instrument; // played by its notes (-1: only instrument names play)
    int voices;     // channels it takes side by side
    std::vector<Xmcell> cells;      // rows x voices
    std::vector<unsigned char> fixed; // 1 where a note is an instrument's own (not transposed)
    int rows() const { return (int)cells.size() / voices; }
};

class Score {
public:
    Xmsong song;
    std::vector<Scoreinstrument> instruments;
    std::vector<Scoretrack> tracks;
    std::vector<std::string> patternnames;
    std::string why;  // the cause of a failure: "file:line: what is wrong"

    int read(const char* path); // 0, or 1 with why set
    int parse(const char* path, const std::string& text);

private:
    Synth synth;
    std::string file;
    int lineno;
    int fail(const char* fmt, ...);
    int instrument(const std::vector<std::string>& words);
    int instrumentkey(Scoreinstrument& in, const std::string& word);
    int layer(const std::vector<std::string>& words);
    int track(const std::vector<std::string>& words);
    int rowtoken(Scoretrack& t, const std::string& word);
    int pattern(const std::vector<std::string>& words);
    int order(const std::vector<std::string>& words);
    int setting(const std::vector<std::string>& words);
    int finish();
    void makesample(Scoreinstrument& in);
    int findinstrument(const std::string& name) const;
};

// The note named by text ("C-4", "F#3") as an XM note 1..96, or 0.
int notenamed(const std::string& text);
