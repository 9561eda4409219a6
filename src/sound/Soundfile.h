// Soundfile: the checks a WAV effect and a song pass, whole and by Vek's own
// code, before Allegro's or DUMB's reader sees them, the song's format told
// by its content, and the song read by DUMB from the checked bytes. Run at
// every playSound and startSong, never per tick; the tools read songs here too.
#pragma once
#include <cstddef>
#include <vector>

// The song formats the game plays, told by the file's content: the modules
// DUMB plays, and Ogg Vorbis, which libvorbisfile decodes.
enum { SONG_NONE, SONG_XM, SONG_MOD, SONG_S3M, SONG_IT, SONG_OGG, SONG_FORMATS };
extern const char* const songformatnames[SONG_FORMATS]; // "XM", "MOD", ..., "Ogg Vorbis"
int songformat(const unsigned char* data, size_t size);

// The reasons below fit in a line; 0 when the file may be handed on, or 1
// with the reason in why.
enum { WHYSIZE = 160 };

// The largest effect or song the checks accept, and so the most read of one.
enum { SOUNDFILEMAX = 64 << 20 };

// A WAV as Allegro's load_wav walks it: every chunk inside the file, a PCM
// format chunk of 8 or 16 bits, mono or stereo, and exactly one data chunk,
// of whole samples.
int checkwav(const unsigned char* data, size_t size, char* why);

// A module that DUMB reads without failing half way (its XM reader, failing,
// leaks what it took): an XM's header, its patterns decoding to their rows,
// its instruments and their sample data all inside the file; an IT's and an
// S3M's samples (and an IT's patterns) inside it, none that DUMB cannot take;
// a tempo DUMB can play (an XM's BPM, an S3M's and an IT's initial tempo)
// and samples of an S3M or IT at a rate it can play;
// no FLT8 MOD (which crashes DUMB). Other MODs pass: DUMB refuses damaged ones
// cleanly. An Ogg Vorbis song: one logical stream of whole pages, each inside
// the file with its checksum right, the first holding a Vorbis
// identification header of 1 or 2 channels at 8 to 192 kHz.
int checksong(int format, const unsigned char* data, size_t size, char* why);

// Reads a whole sound file into data, at most SOUNDFILEMAX bytes. 0, or 1
// with the reason in why.
int readsoundfile(const char* path, std::vector<unsigned char>& data, char* why);

typedef struct DUH DUH;
// A song of the format songformat told, that passed checksong, read by
// DUMB's quick reader of that format from memory; NULL when DUMB refuses it.
DUH* readsong(int format, const unsigned char* data, size_t size);

// A song file read whole into data, its format told by its content and the
// song checked as the game checks it before a library reads it: the format,
// or SONG_NONE with the reason in why.
int loadsong(const char* path, std::vector<unsigned char>& data, char* why);
