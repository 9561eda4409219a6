// Soundsys: effects through Allegro's sample player, music through DUMB's
// Allegro glue or, for Ogg Vorbis, through Oggsong, faded out a step each
// tick when a script asks; every operation returns 1 at once while sound is
// off. A name
// that cannot be played gets one line on standard error and the game goes on.
#include "sound/Soundsys.h"
#include "shell/Config.h"
#include "shell/Device.h"
#include "shell/Files.h"
#include "shell/Names.h"
#include "sound/Soundfile.h"
#include "shell/Vek.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Soundsys::~Soundsys()
{
    for (SAMPLE* s : sounding)
        if (s)
            destroy_sample(s);
    if (sample)
        destroy_sample(sample);
}

int Soundsys::init()
{
    atexit(&dumb_exit);
    dumb_register_stdfiles();
    // A settings file the game cannot use leaves sound off.
    if (usesettings("soundsys.ini")) {
        disabled = 1;
        return -1;
    }
    // The keys in the order they are read, each clamped to what the sound
    // code can use.
    const struct {
        const char* key;
        int* place;
        int fallback, low, high;
    } keys[] = {
        {"max_voices", &dumb_it_max_to_mix, 128, 1, 1024},
        {"resampling_quality", &dumb_resampling_quality, 1, 0, DUMB_RQ_N_LEVELS - 1},
        {"buffer_size", &buffersize, 4096, 512, 65536},
        {"channels", &channels, 2, 1, 2},
        {"frequency", &frequency, 44100, 8000, 96000},
        {"disable", &disabled, 0, INT_MIN, INT_MAX},
        {"music_volume", &musicvolume, 100, 0, 100},
        {"effect_volume", &effectvolume, 100, 0, 100},
    };
    const char* names[sizeof keys / sizeof keys[0]];
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++)
        names[i] = keys[i].key;
    const Configsection music[] = {{"music", names, (int)(sizeof keys / sizeof keys[0])}};
    configkeys(music, 1);
    for (const auto& k : keys)
        *k.place = configint("music", k.key, k.fallback, k.low, k.high);
    // Sound turned off is never opened.
    if (disabled)
        return 1;
    disabled = install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL);
    if (!device.headless && (disabled || !digi_driver || digi_driver->id == DIGI_NONE))
        fprintf(stderr, "vek: no sound device could be opened; the game plays silent\n");
    return disabled ? 1 : 0;
}

void Soundsys::reap()
{
    int kept = 0;
    for (int i = 0; i < SOUNDING_MAX; i++) {
        SAMPLE* s = sounding[i];
        if (!s)
            continue;
        if (soundingvoice[i] >= 0 && voice_check(soundingvoice[i]) == s) {
            sounding[kept] = s;
            soundingvoice[kept++] = soundingvoice[i];
        } else
            destroy_sample(s);
    }
    for (int i = kept; i < SOUNDING_MAX; i++)
        sounding[i] = NULL;
}

// A WAV effect, read whole and checked (Allegro's reader trusts the chunk
// lengths), then read by Allegro from those very bytes. NULL after one line
// saying why not.
static SAMPLE* loadwav(const char* file)
{
    std::vector<unsigned char> data;
    char why[WHYSIZE];
    if (readsoundfile(file, data, why) || checkwav(data.data(), data.size(), why)) {
        fprintf(stderr, "vek: %s: cannot load the sound effect: %s\n", shown(file).text, why);
        return NULL;
    }
    Memread m = {data.data(), (long)data.size(), 0};
    PACKFILE* pf = openmemory(m);
    SAMPLE* s = pf ? load_wav_pf(pf) : NULL;
    if (pf)
        pack_fclose(pf);
    if (!s)
        fprintf(stderr, "vek: %s: cannot load the sound effect (not a PCM WAV file)\n", shown(file).text);
    return s;
}

int Soundsys::playSound(const char* file, int loop)
{
    if (disabled)
        return 1;
    if (!file || !goodname("sound effect", file, 255))
        return 0;
    SAMPLE* s = loadwav(file);
    if (!s)
        return 0;
    // The effect loaded before keeps sounding to its end; it is released by a
    // later call once it has finished. Should every place be taken by effects
    // still playing, the oldest gives way, as the sample player does itself
    // when it runs out of voices.
    if (sample) {
        reap();
        if (sounding[SOUNDING_MAX - 1]) {
            destroy_sample(sounding[0]);
            memmove(sounding, sounding + 1, sizeof sounding[0] * (SOUNDING_MAX - 1));
            memmove(soundingvoice, soundingvoice + 1, sizeof soundingvoice[0] * (SOUNDING_MAX - 1));
            sounding[SOUNDING_MAX - 1] = NULL;
        }
        int slot = 0;
        while (sounding[slot])
            slot++;
        sounding[slot] = sample;
        soundingvoice[slot] = voice;
    }
    sample = s;
    voice = play_sample(sample, 255 * effectvolume / 100, 128, 1000, loop);
    return 0;
}

int Soundsys::stopSound()
{
    if (disabled)
        return 1;
    if (sample)
        stop_sample(sample);
    return 0;
}

// The song in the file path, of whichever format the game plays its content
// is, checked whole, for the reader to read from memory. The format, or
// SONG_NONE after one line saying why not.
static int readsong(const char* path, std::vector<unsigned char>& data)
{
    char why[WHYSIZE];
    int format = loadsong(path, data, why);
    if (!format)
        fprintf(stderr, "vek: %s: cannot load the song: %s\n", shown(path).text, why);
    return format;
}

// A module through DUMB's quick readers (no play-through on loading). NULL
// after one line saying why.
static DUH* loadmodule(const char* path, int format, const std::vector<unsigned char>& data)
{
    DUH* duh = readsong(format, data.data(), data.size());
    if (!duh)
        fprintf(stderr, "vek: %s: cannot load the song: DUMB refuses this %s module\n", shown(path).text, songformatnames[format]);
    return duh;
}

// The song at path from pos on: an Ogg Vorbis song streamed by its own
// decoder, a module by DUMB's player.
void Soundsys::play(const char* path, long pos)
{
    std::vector<unsigned char> data;
    int format = readsong(path, data);
    if (format == SONG_OGG) {
        char why[WHYSIZE];
        ogg = new Oggsong;
        ogg->data.swap(data);
        if (ogg->start(pos, buffersize, why, sizeof why)) {
            fprintf(stderr, "vek: %s: cannot load the song: %s\n", shown(path).text, why);
            delete ogg;
            ogg = NULL;
        } else
            ogg->setvolume(255 * musicvolume / 100);
        return;
    }
    module = format ? loadmodule(path, format, data) : NULL;
    if (module) {
        stream = al_start_duh(module, channels, pos, musicvolume / 100.0f, buffersize, frequency);
        if (!stream) {
            fprintf(stderr, "vek: %s: cannot start the music stream\n", shown(path).text);
            unload_duh(module);
            module = NULL;
        }
    }
}

int Soundsys::startSong(const char* name, long pos)
{
    if (disabled)
        return 1;
    if (module || stream || ogg)
        stopSong(); // one song at a time, even for a caller that forgot
    // name may be songname itself, read from a save and not terminated
    size_t len = strnlen(name, sizeof songname);
    size_t keep = len < sizeof songname ? len : sizeof songname - 1;
    memmove(songname, name, keep);
    songname[keep] = 0;
    if (len == sizeof songname)
        fprintf(stderr, "vek: song \"%s...\" refused: name too long\n", shown(songname).text);
    else if (goodname("song", songname, sizeof songname - 1)) {
        char path[40];
        snprintf(path, sizeof path, "MUSIC/%s", songname);
        play(path, pos);
    }
    // A refused name is no song, so a game saved now stores none and loads again.
    if (len == sizeof songname || namefault(songname, sizeof songname - 1))
        songname[0] = 0;
    reset_speed_counter();
    return 0;
}

int Soundsys::keepGroovin()
{
    if (disabled)
        return 1;
    if ((stream || ogg) && fadeleft) {
        if (--fadeleft == 0) {
            endSong();
            return 0;
        }
        // down from the music's own volume
        if (stream)
            al_duh_set_volume(stream, musicvolume / 100.0f * fadeleft / fadeticks);
        else
            ogg->setvolume(255 * musicvolume / 100 * fadeleft / fadeticks);
    }
    if (stream)
        al_poll_duh(stream);
    if (ogg)
        ogg->poll();
    return 0;
}

void Soundsys::setvolumes(int music, int effects)
{
    musicvolume = music;
    effectvolume = effects;
    if (disabled || fadeleft)
        return;
    if (stream)
        al_duh_set_volume(stream, musicvolume / 100.0f);
    if (ogg)
        ogg->setvolume(255 * musicvolume / 100);
}

void Soundsys::endSong()
{
    if (disabled)
        return;
    stopSong();
    songname[0] = 0;
}

void Soundsys::fadeSong(int ticks)
{
    if (disabled)
        return;
    if (ticks < 1 || !(stream || ogg)) {
        endSong();
        return;
    }
    fadeticks = fadeleft = ticks;
}

long Soundsys::stopSong()
{
    if (disabled)
        return 1;
    long pos = stream ? al_duh_get_position(stream) : ogg ? ogg->position() : 0;
    delete ogg;
    ogg = NULL;
    if (stream)
        al_stop_duh(stream);
    if (module)
        unload_duh(module);
    stream = NULL;
    module = NULL;
    fadeleft = 0;
    return pos;
}
