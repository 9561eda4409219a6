// veksfx: the effect generator. Reads the committed effect parameters (each
// effect a few layers of tone or noise, see docs/music.md) and writes every
// effect as a mono 16-bit PCM WAV into the game's sfx/ folder. Build time only.
#include "common/toolkit.h"
#include "common/Pcmclip.h"
#include "common/Synth.h"
#include "shell/Platform.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

static const char usage[] =
    "usage: veksfx EFFECTS.sfx OUTDIR\n"
    "Writes each effect the file describes (effect NAME.wav rate=HZ peak=LEVEL, then\n"
    "indented layer key=value lines) as a mono 16-bit PCM WAV into OUTDIR.\n";

// One effect line and the layers below it. readeffects fills it and main renders it; the rate and
// peak here hold when the line leaves them out.
class Effect {
public:
    std::string name;
    int rate = 22050;
    double peak = 0.8;
    std::vector<Synthlayer> layers;
};

// effect NAME.wav [rate=HZ] [peak=LEVEL]
static const char* effectline(const std::vector<std::string>& words, Effect& e)
{
    // Static so that the returned pointer outlives the call. The next bad setting overwrites it,
    // so the caller copies the text at once.
    static char why[200];
    const std::string& name = words.size() > 1 ? words[1] : "";
    // The shortest name that passes has five characters, such as a.wav. Refusing separators,
    // colons and a leading dot keeps the file directly inside OUTDIR when main joins the two.
    if (name.size() < 5 || name.size() > 40 || name.compare(name.size() - 4, 4, ".wav") ||
        name.find_first_of("/\\:") != std::string::npos || name[0] == '.')
        return "expected: effect NAME.wav [rate=HZ] [peak=LEVEL] (a bare file name)";
    e.name = name;
    for (size_t i = 2; i < words.size(); i++) {
        const std::string& w = words[i];
        char* end;
        // Without a '=', find gives npos and adding 1 wraps to 0, so the whole word is parsed and
        // the prefix tests then refuse it. An empty value parses as 0, which is outside both
        // ranges.
        double v = strtod(w.c_str() + w.find('=') + 1, &end);
        // The range is tested before the cast, so (int)v cannot overflow; rate=22050.5 fails the
        // last comparison.
        if (!w.compare(0, 5, "rate=") && !*end && v >= 8000 && v <= 48000 && v == (int)v)
            e.rate = (int)v;
        else if (!w.compare(0, 5, "peak=") && !*end && v > 0 && v <= 1)
            e.peak = v;
        else {
            snprintf(why, sizeof why, "\"%s\": an effect takes rate=8000..48000 and peak=0..1", w.c_str());
            return why;
        }
    }
    return NULL;
}

static int readeffects(const char* path, std::vector<Effect>& effects)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fprintf(stderr, "veksfx: %s: cannot open the effect parameters\n", path);
        return 1;
    }
    Synth synth;
    std::string line;
    // Counted in the loop header, so blank and comment lines skipped by continue still count in
    // the error messages.
    for (int lineno = 1; std::getline(in, line); lineno++) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words = splitwords(line);
        if (words.empty())
            continue;
        char why[200] = "";
        // The first column decides: text there starts an effect, while an indented line belongs to
        // the latest one. A line with words is not empty, so line[0] is a real character.
        if (!isspace((unsigned char)line[0])) {
            effects.emplace_back();
            const char* bad = words[0] == "effect" ? effectline(words, effects.back()) : "expected: effect NAME.wav ...";
            snprintf(why, sizeof why, "%s", bad ? bad : "");
            // The new effect is already last in the list, so the search stops one short of it. An
            // earlier error in why skips the search and is the one reported.
            for (size_t i = 0; i + 1 < effects.size() && !*why; i++)
                if (effects[i].name == effects.back().name)
                    snprintf(why, sizeof why, "effect %s is defined twice", effects[i].name.c_str());
        } else if (effects.empty() || words[0] != "layer")
            snprintf(why, sizeof why, "expected: an indented \"layer key=value ...\" below an effect");
        else {
            Synthlayer l;
            // An error is known by why no longer being empty, which ends the loop at the first bad
            // setting.
            for (size_t i = 1; i < words.size() && !*why; i++)
                synth.set(l, words[i].c_str(), why, sizeof why);
            effects.back().layers.push_back(l);
        }
        if (*why) {
            fprintf(stderr, "veksfx: %s:%d: %s\n", path, lineno, why);
            return 1;
        }
    }
    // Can be tested only after the last line, as layers follow their effect. A file with no
    // effects at all passes, and main then writes no sound.
    for (const Effect& e : effects)
        if (e.layers.empty()) {
            fprintf(stderr, "veksfx: %s: effect %s has no layers\n", path, e.name.c_str());
            return 1;
        }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc != 3) {
        fputs(usage, stderr);
        return 2;
    }
    // The whole parameter file is read before any output, so a mistake on its last line leaves
    // OUTDIR untouched.
    std::vector<Effect> effects;
    if (readeffects(argv[1], effects))
        return 1;
    makefolder(argv[2]);
    Synth synth;
    for (const Effect& e : effects) {
        // Starts empty for each effect and is handed to every layer in turn. normalise runs once
        // after the last, so peak applies to the finished effect and not to single layers.
        std::vector<double> sound;
        for (const Synthlayer& l : e.layers)
            synth.render(l, e.rate, sound);
        Pcmclip clip;
        // Must be the rate the layers were rendered at, or the sound would play at another pitch
        // and length.
        clip.frequency = e.rate;
        clip.channels = 1;
        normalise(sound, e.peak, clip.pcm);
        std::string path = std::string(argv[2]) + "/" + e.name, why;
        std::vector<unsigned char> bytes;
        clip.wavbytes(bytes);
        // The first failed write ends the run; effects written before it stay in OUTDIR.
        if (writeatomic(path.c_str(), bytes.data(), bytes.size(), why)) {
            fprintf(stderr, "veksfx: %s\n", why.c_str());
            return 1;
        }
    }
    return 0;
}
