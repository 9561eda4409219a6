// Soundsys: effects through Allegro's sample player, music through DUMB's
// Allegro glue; every operation returns 1 at once while sound is off.
#include "sound/Soundsys.h"
#include "shell/Vek.h"
#include <cstdio>
#include <cstring>

Soundsys::~Soundsys()
{
    if (sample)
        destroy_sample(sample);
}

int Soundsys::init()
{
    atexit(&dumb_exit);
    dumb_register_stdfiles();
    disabled = install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL);
    if (disabled)
        return 1;
    set_config_file("soundsys.ini");
    dumb_it_max_to_mix = get_config_int("music", "max_voices", 128);
    dumb_resampling_quality = get_config_int("music", "resampling_quality", 1);
    buffersize = get_config_int("music", "buffer_size", 4096);
    channels = get_config_int("music", "channels", 2);
    frequency = get_config_int("music", "frequency", 44100);
    disabled = get_config_int("music", "disable", 0);
    return disabled ? 1 : 0;
}

int Soundsys::playSound(char* file, int loop)
{
    if (disabled)
        return 1;
    sample = load_wav(file);
    if (sample)
        play_sample(sample, 255, 128, 1000, loop);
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

int Soundsys::startSong(char* name, long pos)
{
    if (disabled)
        return 1;
    if (name != songname)
        snprintf(songname, sizeof songname, "%s", name);
    char path[64];
    snprintf(path, sizeof path, "MUSIC/%s", songname);
    module = dumb_load_xm(path);
    stream = module ? al_start_duh(module, channels, pos, 1.0f, buffersize, frequency) : NULL;
    reset_speed_counter();
    return 0;
}

int Soundsys::keepGroovin()
{
    if (disabled)
        return 1;
    if (stream)
        al_poll_duh(stream);
    return 0;
}

long Soundsys::stopSong()
{
    if (disabled)
        return 1;
    long pos = stream ? al_duh_get_position(stream) : 0;
    if (stream)
        al_stop_duh(stream);
    if (module)
        unload_duh(module);
    stream = NULL;
    module = NULL;
    return pos;
}
