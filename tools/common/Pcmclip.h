// Pcmclip: a stretch of 16-bit PCM sound away from the sound device — a song
// rendered offline (a module through DUMB up to the point where it would
// loop, an Ogg Vorbis song decoded to its end), or a WAV file — with the
// measures the tools and tests judge sound by, and the Ogg Vorbis encoder.
#pragma once
#include <vector>

enum {
    SPECTRUM_SIZE = 16384, // samples in each window of a spectrum (2.7 Hz apart at 44.1 kHz)
    PROFILE_BANDS = 24,   // third-octave bands from PROFILE_LOW Hz up (to 12.8 kHz)
    PROFILE_LOW = 50,
};

class Pcmclip {
public:
    int frequency;
    int channels;           // 1 or 2; samples interleaved
    std::vector<short> pcm;
    int looped;             // the render stopped where the song starts over

    Pcmclip();
    // Renders the song at path (a module of any format the game plays until
    // it loops, an Ogg Vorbis song to its end, resampled to freq) or
    // maxseconds of it, after the game's checks of the file. 0, or 1 with
    // a message on standard error naming the file.
    int render(const char* path, int freq, double maxseconds);
    // The clip as an Ogg Vorbis file (quality -0.1 to 1) whose comments say
    // it loops from loopstart for looplength frames (0: to its end).
    int oggbytes(std::vector<unsigned char>& out, float quality, long loopstart, long looplength) const;
    int loadwav(const char* path); // 16-bit PCM WAV; 0, or 1 with a message
    void wavbytes(std::vector<unsigned char>& out) const; // the clip as a PCM WAV file
    long frames() const;
    double seconds() const;
    double rms() const;      // of full scale, 0..1
    int peak() const;        // largest magnitude, 0..32768
    // The power spectrum summed over the whole clip (channels mixed), bin k
    // at k x frequency / SPECTRUM_SIZE Hz.
    void spectrum(std::vector<double>& power) const;
    // Share of the sound's energy between lo and hi Hz, 0..1 (of the clip's
    // spectrum, or of one already taken).
    double band(double lo, double hi) const;
    double band(const std::vector<double>& power, double lo, double hi) const;
    // From the clip's spectrum, the energy in third-octave bands and by pitch
    // class (C, C#, ... B): the sound's colour and its key, to tell songs apart.
    void profile(const std::vector<double>& power, std::vector<double>& bands, std::vector<double>& pitches) const;
    // Loudness of each stretch of `step` seconds, of full scale.
    void loudness(double step, std::vector<double>& out) const;
};

// How alike two measures are: the correlation of their logarithms, -1..1.
double likeness(const std::vector<double>& a, const std::vector<double>& b);
