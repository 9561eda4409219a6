// Synth: band-limited waveforms by adding overtones (softened so they do not
// ring), a small fixed noise generator, and the rendering of one-shot layers
// that the song compiler's drums and the effect generator both use.
#include "common/Synth.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds sounds as doubles and turns them into 16-bit samples at the end. Text settings go into a
// Synthlayer through set, render adds each layer into a shared mix, and normalise scales the
// finished mix once; loop instead fills a buffer with a repeating wave. Both take their samples
// from tone. The noise state in seed moves on with use, so the same calls in the same order are
// needed to get the same sound again.
static const double PI = 3.14159265358979323846;

// Indexed by the WAVE_ constants, so the order must match the enum.
static const char* const wavenames[WAVE_COUNT] = {"square", "saw", "triangle", "sine", "noise"};

int wavenamed(const char* name)
{
    for (int w = 0; w < WAVE_COUNT; w++)
        if (strcmp(wavenames[w], name) == 0)
            return w;
    return -1;
}

// Zero in to or lowpassto means no glide: render then holds the starting value.
Synthlayer::Synthlayer()
    : wave(WAVE_SINE), duty(50), harmonics(24), from(440), to(0), at(0), len(0.1), attack(0.002), decay(0),
      volume(1), lowpass(0), lowpassto(0), highpass(0), flutter(0), flutterdepth(0)
{
}

Synth::Synth() : seed(0x5eed1234u)
{
}

double Synth::noise()
{
    // xorshift32: the tools must not draw on the C library's generator
    seed ^= seed << 13;
    // The shifts turn a zero seed into zero again, so seed must not be set to 0.
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // The upper 24 bits are spread evenly: 0 gives -1 and 16777215 gives 1.
    return (seed >> 8) * (2.0 / 16777215.0) - 1.0;
}

// phase counts cycles, not radians. Sine and noise return at once; the others add up sines, so
// duty matters only to the square and harmonics only to the summed waves.
double Synth::tone(int wave, double phase, double duty, int harmonics)
{
    if (wave == WAVE_SINE)
        return sin(2 * PI * phase);
    if (wave == WAVE_NOISE)
        return noise();
    double d = duty / 100.0, sum = 0;
    for (int k = 1; k <= harmonics; k++) {
        // x lies strictly between 0 and pi, so the division is defined and the weight shrinks
        // towards the highest overtone.
        double x = PI * k / (harmonics + 1);
        double sigma = sin(x) / x; // Lanczos: keeps the edges from ringing
        double a = 0;
        if (wave == WAVE_SAW)
            a = sin(2 * PI * k * phase) / k;
        else if (wave == WAVE_SQUARE)
            a = 2 * sin(PI * k * d) * cos(2 * PI * k * (phase - d / 2)) / k;
        else if (k % 2)
            a = ((k / 2) % 2 ? -1 : 1) * sin(2 * PI * k * phase) / (k * k) * (4 / PI);
        sum += sigma * a;
    }
    // Brings the sums to about -1..1. A square has no constant offset, so an uneven one is
    // lopsided: a duty of 25 swings between about 1.5 and -0.5.
    return sum * (2 / PI);
}

// Ties each key to its field and its permitted range. wave and harmonics are absent because they
// are ints, and set handles them itself.
static const struct {
    const char* name;
    double Synthlayer::*field;
    double low, high;
} layerkeys[] = {
    {"duty", &Synthlayer::duty, 1, 99},
    {"from", &Synthlayer::from, 1, 20000},
    {"to", &Synthlayer::to, 0, 20000},
    {"at", &Synthlayer::at, 0, 30},
    {"len", &Synthlayer::len, 0.001, 30},
    {"attack", &Synthlayer::attack, 0, 30},
    {"decay", &Synthlayer::decay, 0, 60},
    {"volume", &Synthlayer::volume, 0, 4},
    {"lowpass", &Synthlayer::lowpass, 0, 20000},
    {"lowpassto", &Synthlayer::lowpassto, 0, 20000},
    {"highpass", &Synthlayer::highpass, 0, 20000},
    {"flutter", &Synthlayer::flutter, 0, 200},
    {"flutterdepth", &Synthlayer::flutterdepth, 0, 1},
};

int Synth::set(Synthlayer& l, const char* keyvalue, char* why, int whylen)
{
    const char* eq = strchr(keyvalue, '=');
    if (!eq || eq == keyvalue || !eq[1]) {
        snprintf(why, whylen, "expected key=value, found \"%s\"", keyvalue);
        return 1;
    }
    // A longer key is cut to 31 characters, which still cannot match any of the short known names.
    char key[32];
    snprintf(key, sizeof key, "%.*s", (int)(eq - keyvalue), keyvalue);
    const char* value = eq + 1;
    if (strcmp(key, "wave") == 0) {
        l.wave = wavenamed(value);
        if (l.wave < 0)
            snprintf(why, whylen, "unknown wave \"%s\" (square, saw, triangle, sine or noise)", value);
        return l.wave < 0;
    }
    // A field left NULL stands for harmonics, whose range is given here.
    double Synthlayer::*field = NULL;
    double low = 1, high = 128;
    for (const auto& k : layerkeys)
        if (strcmp(k.name, key) == 0) {
            field = k.field;
            low = k.low;
            high = k.high;
        }
    if (!field && strcmp(key, "harmonics") != 0) {
        snprintf(why, whylen, "unknown layer key \"%s\"", key);
        return 1;
    }
    char* end;
    double v = strtod(value, &end);
    // Refuses trailing text such as "3x", infinities, NaN and, for harmonics, fractions. The range
    // is tested before the cast to int, and the layer changes only after all tests pass.
    if (*end || !std::isfinite(v) || v < low || v > high || (!field && v != (int)v)) {
        snprintf(why, whylen, "%s must be %s from %g to %g, found \"%s\"", key, field ? "a number" : "a whole number",
                 low, high, value);
        return 1;
    }
    if (field)
        l.*field = v;
    else
        l.harmonics = (int)v;
    return 0;
}

// One-pole low-pass coefficient for a cutoff at rate samples per second.
static double onepole(double cutoff, int rate)
{
    // The share of the gap to the input closed at each sample, between 0 and 1: 1000 Hz at 44100
    // gives about 0.133.
    return 1 - exp(-2 * PI * cutoff / rate);
}

void Synth::render(const Synthlayer& l, int rate, std::vector<double>& mix)
{
    long start = lround(l.at * rate), n = lround(l.len * rate);
    if ((long)mix.size() < start + n)
        mix.resize(start + n, 0.0);
    double to = l.to > 0 ? l.to : l.from;
    double lpto = l.lowpassto > 0 ? l.lowpassto : l.lowpass;
    double phase = 0, lp1 = 0, lp2 = 0, hp = 0;
    // One noise value is drawn even with flutter off, so every layer rendered shifts the noise of
    // the next.
    double swell = 0, swellfrom = 0, swellto = noise() * 0.5 + 0.5;
    // Samples between two random levels: a flutter of 10 at 44100 Hz gives 4410.
    long swellstep = l.flutter > 0 ? std::max(1L, lround(rate / l.flutter)) : 0;
    // Length of the closing fade: about 5 ms (221 samples at 44100 Hz), or a quarter of a very
    // short layer.
    long declick = std::min(n / 4, (long)(rate / 200) + 1);
    for (long i = 0; i < n; i++) {
        double t = (double)i / rate, u = (double)i / n;
        // Glides by equal ratios, as pitch is heard: from 880 to 220 Hz, halfway is 440. from must
        // be above zero.
        double f = l.from * pow(to / l.from, u);
        // Keeps overtones below 0.45 of the rate, where they would fold back as false tones: 1000
        // Hz at 44100 allows 19.
        int h = std::max(1, std::min(l.harmonics, (int)(0.45 * rate / f)));
        double x = tone(l.wave, phase, l.duty, h);
        // Phase is accumulated, not computed from t, so it stays continuous while the pitch
        // glides.
        phase += f / rate;
        phase -= floor(phase);
        if (l.highpass > 0) {
            // hp follows the low part of the sound, and taking it away leaves the high part.
            hp += onepole(l.highpass, rate) * (x - hp);
            x -= hp;
        }
        if (l.lowpass > 0) {
            double a = onepole(l.lowpass * pow(lpto / l.lowpass, u), rate);
            // Two equal stages in a row give a steeper cut than one.
            lp1 += a * (x - lp1);
            lp2 += a * (lp1 - lp2);
            x = lp2;
        }
        if (swellstep) {
            if (i % swellstep == 0) {
                swellfrom = swellto;
                swellto = noise() * 0.5 + 0.5;
            }
            swell = swellfrom + (swellto - swellfrom) * (double)(i % swellstep) / swellstep;
            x *= 1 - l.flutterdepth + l.flutterdepth * swell;
        }
        double env = l.attack > 0 && t < l.attack ? t / l.attack : 1;
        if (l.decay > 0 && t > l.attack)
            env *= exp(-(t - l.attack) / l.decay);
        // Without this fade a layer cut off while still sounding would end in a click.
        if (n - i < declick)
            env *= (double)(n - i) / declick;
        mix[start + i] += x * env * l.volume;
    }
}

// Every voice makes a whole number of cycles in n samples, so a pitched wave's end meets its
// start. chorus adds two voices at 0.7, one cycle fewer and one more; the sum can pass 1 and
// relies on later scaling.
void Synth::loop(int wave, double duty, int harmonics, int cycles, int chorus, int n, std::vector<double>& out)
{
    out.assign(n, 0.0);
    for (int i = 0; i < n; i++) {
        double p = (double)i / n;
        out[i] = tone(wave, cycles * p, duty, harmonics);
        if (chorus && wave != WAVE_NOISE)
            out[i] += 0.7 * (tone(wave, (cycles - 1) * p, duty, harmonics) + tone(wave, (cycles + 1) * p, duty, harmonics));
    }
}

void normalise(const std::vector<double>& sound, double peak, std::vector<short>& out)
{
    double top = 0;
    for (double x : sound)
        top = std::max(top, fabs(x));
    // The loudest sample lands on the peak: with peak 0.5 and a top of 2, it becomes 16384.
    // Silence stays silent instead of dividing by zero, and peak must not exceed 1 or the result
    // leaves the 16-bit range.
    double scale = top > 0 ? peak * 32767 / top : 0;
    out.resize(sound.size());
    for (size_t i = 0; i < sound.size(); i++)
        out[i] = (short)lround(sound[i] * scale);
}
