// vekmusic: the command line of the song compiler. Turns a text score into
// the XM module the game streams (MUSIC/*.XM), renders a song offline the
// way the game's player does (and encodes it as Ogg Vorbis), and measures
// recordings. Runs at build time.
#include "common/toolkit.h"
#include "common/Pcmclip.h"
#include "vekmusic/score.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Picks one of four jobs from the arguments and runs it: compile, render, encode or measure.
// Compiling goes through Score, while the other three work on a Pcmclip that is filled from a song
// or a recording. The jobs that write a file first build its bytes in memory and pass them to
// writeatomic as the last step, so a fault in the input leaves the output path untouched. The exit
// status is 0 for success, 1 when a job fails and 2 for arguments that fit no job.
static const char usage[] =
    "usage: vekmusic SCORE OUT.XM                 compile a score into an XM module\n"
    "       vekmusic --render IN [OUT.WAV]        play a song (a module through DUMB until it loops,\n"
    "                                             or Ogg Vorbis to its end)\n"
    "       vekmusic --ogg IN OUT.OGG [HZ [Q]]    a song as the game plays it, until it loops, as an\n"
    "                                             Ogg Vorbis song that loops whole\n"
    "       vekmusic --measure IN.WAV [REF]       length, loudness and spectrum of a recording;\n"
    "                                             with REF, how much it sounds like that song\n"
    "The score format is described in docs/music.md.\n";

// One line of measures of a clip, with its spectrum for further use.
static void report(const char* name, const Pcmclip& c, std::vector<double>& power)
{
    // The spectrum is handed back through power so that measure() can build its profile from it
    // without computing it again. The last band's limit of 1e9 Hz stands for everything above 5000
    // Hz.
    c.spectrum(power);
    printf("%s: seconds=%.2f rms=%.4f peak=%d low=%.3f mid=%.3f high=%.3f\n", name, c.seconds(), c.rms(), c.peak(),
           c.band(power, 0, 60), c.band(power, 60, 5000), c.band(power, 5000, 1e9));
}

static int compile(const char* in, const char* out)
{
    Score score;
    // A nonzero return means failure throughout this tool. Here score.why already holds the place
    // and the cause, so it is printed as it is.
    if (score.read(in)) {
        fprintf(stderr, "vekmusic: %s\n", score.why.c_str());
        return 1;
    }
    std::vector<unsigned char> bytes;
    score.song.bytes(bytes);
    std::string why;
    if (writeatomic(out, bytes.data(), bytes.size(), why)) {
        fprintf(stderr, "vekmusic: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

static int render(const char* in, const char* out)
{
    Pcmclip c;
    if (c.render(in, 44100, 600))
        return 1;
    // Reaching the limit of 600 seconds is not a failure: the cut clip is still measured and
    // written, and the status stays 0.
    if (!c.looped)
        fprintf(stderr, "vekmusic: %s: still playing after 600 seconds; cut there\n", in);
    std::vector<double> power;
    report(in, c, power);
    // Without OUT.WAV the line of measures is the whole result.
    if (!out)
        return 0;
    std::vector<unsigned char> bytes;
    std::string why;
    c.wavbytes(bytes);
    if (writeatomic(out, bytes.data(), bytes.size(), why)) {
        fprintf(stderr, "vekmusic: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

static int encode(const char* in, const char* out, int rate, float quality)
{
    Pcmclip c;
    if (c.render(in, rate, 600))
        return 1;
    std::vector<unsigned char> bytes;
    std::string why;
    if (c.oggbytes(bytes, quality, 0, 0))
        return 1;
    if (writeatomic(out, bytes.data(), bytes.size(), why)) {
        fprintf(stderr, "vekmusic: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

static int measure(const char* in, const char* ref)
{
    Pcmclip c, r;
    // The recording must be loaded first, because the reference is rendered at its frequency. With
    // both at one rate, their spectra can be compared. The || also keeps the reference from being
    // rendered when the recording fails to load.
    if (c.loadwav(in) || (ref && r.render(ref, c.frequency, 600)))
        return 1;
    std::vector<double> power, refpower, cb, cp, rb, rp;
    report(in, c, power);
    if (ref) {
        r.spectrum(refpower);
        c.profile(power, cb, cp);
        r.profile(refpower, rb, rp);
        printf("%s: like %s: colour=%.3f key=%.3f seconds=%.2f\n", in, ref, likeness(cb, rb), likeness(cp, rp),
               r.seconds());
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 3 && argc <= 4 && strcmp(argv[1], "--render") == 0)
        return render(argv[2], argc == 4 ? argv[3] : NULL);
    if (argc >= 4 && argc <= 6 && strcmp(argv[1], "--ogg") == 0) {
        // The rate and quality, when given, as numbers in their ranges.
        char* end = NULL;
        // Text left after the number makes *end nonzero, so "44100x" is refused. The test of end
        // is guarded by argc, as end is still NULL when no rate was given.
        long rate = argc > 4 ? strtol(argv[4], &end, 10) : 44100;
        int bad = argc > 4 && (*end || rate < 8000 || rate > 96000);
        double quality = argc > 5 ? strtod(argv[5], &end) : 0.3;
        bad = bad || (argc > 5 && (*end || quality < -0.1 || quality > 1));
        if (!bad)
            return encode(argv[2], argv[3], (int)rate, (float)quality);
        fprintf(stderr, "vekmusic: --ogg takes a rate of 8000 to 96000 Hz and a quality of -0.1 to 1\n");
        return 2;
    }
    if (argc >= 3 && argc <= 4 && strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], argc == 4 ? argv[3] : NULL);
    // Compiling has no option word of its own, so a first argument starting with a dash is never
    // taken for a score. A mistyped option falls through to the usage text instead.
    if (argc == 3 && argv[1][0] != '-')
        return compile(argv[1], argv[2]);
    // Asked-for help goes to stdout with status 0. The same text after wrong arguments goes to
    // stderr with status 2, so a build step notices it.
    fputs(usage, argc == 2 && strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc == 2 && strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
