// Desktopsound: the desktop's sound output, a digital sound driver of the
// game's own for the library, backed by SDL2's audio (PipeWire, PulseAudio
// or ALSA, as the desktop has them). The library's mixer, its voices and
// audio streams stay as they are: the sound server calls back for samples
// when it needs them, and the mixer fills them there, on SDL's thread;
// nothing wakes with the 40 Hz tick. Where SDL cannot open a device the
// library goes on to its own ALSA output, and where nothing opens, silence.
#include "shell/Desktopsound.h"
#include <SDL.h>
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// What the sound costs is how often SDL's thread wakes, more than the
// mixing. SDL answers each of a sound server's requests for samples on a
// wake of its own, and PulseAudio (PipeWire's too) asks for a quarter of
// the queue it keeps at a time; by itself SDL asks it to keep one mix, so
// four wakes a mix. Here the server is asked (through libpulse's own
// setting, where the player has not set it) to keep QUEUEFRAMES, about
// 46 ms at 44100 Hz, and the mixes are short, about 12 ms: SDL's thread
// wakes some 87 times a second (172 with one 23 ms mix queued), and an
// effect asked for in a tick still reaches the output 25-40 ms later, as
// soon as before (a longer queue, 60 ms, takes it to 50 ms and more).
enum { MIXFRAMES = 512, QUEUEFRAMES = 4 * MIXFRAMES };

static struct {
    SDL_AudioDeviceID out;
    std::vector<int16_t> mixed; // one mix of the library's mixer
    size_t used;                // of its samples already given to the server
    int freq, channels;         // what the mixer makes
    char name[64];              // what the driver shows as its name
} sdl;

static int frames()
{
    return MIXFRAMES;
}

// The server asks for len bytes: whole mixes are made as they are needed
// and handed on; what is left of one goes at the start of the next call.
static void feed(void*, Uint8* stream, int len)
{
    while (len > 0) {
        if (sdl.used == sdl.mixed.size()) {
            _mix_some_samples((uintptr_t)sdl.mixed.data(), 0, 1);
            sdl.used = 0;
        }
        size_t n = std::min((size_t)len / sizeof(int16_t), sdl.mixed.size() - sdl.used);
        memcpy(stream, sdl.mixed.data() + sdl.used, n * sizeof(int16_t));
        sdl.used += n;
        stream += n * sizeof(int16_t);
        len -= (int)(n * sizeof(int16_t));
    }
}

static int detect(int input);
static int init(int input, int voices);
static void done(int input);

static DIGI_DRIVER driver = {
    DIGI_SDL, "", "", "SDL2", 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX, detect, init, done, NULL, NULL, NULL, NULL, frames,
    _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
    _mixer_get_position, _mixer_set_position, _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume,
    _mixer_stop_volume_ramp, _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
    _mixer_stop_frequency_sweep, _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
    _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL};

// The device is opened to detect it (the library takes the first driver
// whose detection succeeds, and goes on to the next only if it fails) and
// kept open for init.
static int detect(int input)
{
    if (input)
        return 0;
    if (sdl.out)
        return 1;
    // SDL is asked only for sound: the window, input and signals stay the library's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vek");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "game");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = _sound_freq > 0 ? _sound_freq : 44100;
    want.format = AUDIO_S16SYS;
    want.channels = (Uint8)(_sound_stereo ? 2 : 1);
    want.samples = MIXFRAMES;
    want.callback = feed;
    // libpulse reads its setting when the stream opens.
    int own = getenv("PULSE_LATENCY_MSEC") != NULL;
    if (!own) {
        char ms[16];
        snprintf(ms, sizeof ms, "%d", QUEUEFRAMES * 1000 / want.freq);
        setenv("PULSE_LATENCY_MSEC", ms, 1);
    }
    // Whatever the device takes, SDL converts to: the mixer keeps this form.
    sdl.out = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (!own)
        unsetenv("PULSE_LATENCY_MSEC");
    if (!sdl.out) {
        ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    sdl.freq = want.freq;
    sdl.channels = want.channels;
    return 1;
}

static int init(int input, int voices)
{
    if (input || !detect(0))
        return -1;
    sdl.mixed.assign((size_t)MIXFRAMES * sdl.channels, 0);
    sdl.used = sdl.mixed.size();
    driver.voices = voices;
    if (_mixer_init(MIXFRAMES * sdl.channels, sdl.freq, sdl.channels == 2, 1, &driver.voices) != 0) {
        SDL_CloseAudioDevice(sdl.out);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl.out = 0;
        return -1;
    }
    snprintf(sdl.name, sizeof sdl.name, "SDL2 %s", SDL_GetCurrentAudioDriver());
    driver.name = driver.desc = sdl.name;
    SDL_PauseAudioDevice(sdl.out, 0);
    return 0;
}

static void done(int)
{
    if (!sdl.out)
        return;
    SDL_CloseAudioDevice(sdl.out);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl.out = 0;
    _mixer_exit();
    sdl.mixed = std::vector<int16_t>();
}

void registersound()
{
    _unix_register_digi_driver(DIGI_SDL, &driver, TRUE, 1);
}
