// Synth: the waveforms the sound tools build the demo's sounds from — band-limited
// square, saw, triangle and sine cycles, noise, and one-shot layers with a pitch
// glide, an envelope and filters. Used by vekmusic (instruments) and veksfx (effects).
#pragma once
#include <vector>

enum { WAVE_SQUARE, WAVE_SAW, WAVE_TRIANGLE, WAVE_SINE, WAVE_NOISE, WAVE_COUNT };

// One sounding part of a one-shot sound: a waveform whose pitch glides from
// `from` to `to` Hz, starting `at` seconds in and lasting `len` seconds, rising
// over `attack` seconds and dying away with the time constant `decay`.
class Synthlayer {
public:
    int wave;
    double duty;       // square: share of the cycle that is high, in percent
    int harmonics;     // highest overtone kept (fewer for high notes)
    double from, to;   // pitch in Hz at the start and at the end of the layer
    double at, len;    // seconds
    double attack, decay;
    double volume;     // 0..1 before the whole sound is scaled
    double lowpass, lowpassto; // cutoff in Hz gliding from one to the other (0: off)
    double highpass;   // cutoff in Hz (0: off)
    double flutter, flutterdepth; // random swells: rate in Hz, depth 0..1 (thunder's rumble)

    Synthlayer();
};

class Synth {
public:
    unsigned int seed; // the tools' own noise: the same sounds on every build

    Synth();
    double noise(); // white noise, -1..1
    double tone(int wave, double phase, double duty, int harmonics);
    // Sets one "key=value" of a layer; 0, or 1 with the cause in why.
    int set(Synthlayer& l, const char* keyvalue, char* why, int whylen);
    // Mixes the layer into mix (grown as needed), at rate samples per second.
    void render(const Synthlayer& l, int rate, std::vector<double>& mix);
    // `cycles` whole cycles of a wave in n samples; a nonzero `chorus` adds a
    // second voice one cycle ahead over the loop, a slow beating like a choir.
    void loop(int wave, double duty, int harmonics, int cycles, int chorus, int n, std::vector<double>& out);
};

// The wave named name ("square", "saw", "triangle", "sine", "noise"), or -1.
int wavenamed(const char* name);

// Scales sound to the peak level `peak` (of full scale) into 16-bit samples.
void normalise(const std::vector<double>& sound, double peak, std::vector<short>& out);
