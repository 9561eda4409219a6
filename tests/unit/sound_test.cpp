// Sound: Soundsys off, its settings, songs and effects that cannot be played or
// are refused; the XM writer's bytes against the format and DUMB; the demo's
// songs rendered offline, its effects, and the sound tools refusing bad sources.
#include "testgame.h"
#include "common/Pcmclip.h"
#include "shell/Names.h"
#include "sound/Soundfile.h"
#include "sound/Soundsys.h"
#include "common/Xmsong.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Tests the sound code from its settings down to the bytes of its songs, against a silent driver.
// Most tests write or copy a file into MUSIC/ or sfx/, start it through a Soundsys, and then look
// at the object's public fields and at the lines caught by stderrof. What the silent driver cannot
// show is rendered offline with Pcmclip and measured for length, loudness and pitch. The tools are
// run as separate programs through runtool. Shared state such as soundsys.ini, DUMB's globals,
// Allegro's driver table and the global soundsys is put back by the test that changes it.
std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int lines(const std::string& text)
{
    // Only newlines are counted, so a count of 1 also shows that the message ends its line.
    return (int)std::count(text.begin(), text.end(), '\n');
}

// Runs f with standard error captured; returns what it wrote.
std::string stderrof(const std::function<void()>& f)
{
    // Googletest allows one capture of standard error at a time, so f must not call stderrof
    // itself. A failed ASSERT inside f leaves only f, and the capture is still ended here.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

// A Soundsys that is on, read from the given soundsys.ini (the test game's
// own is put back afterwards).
class Ini {
public:
    std::string saved;
    // The member initialiser runs before the body, so the old contents are read before the new
    // text replaces them. An Ini has to be made before init, which reads the file.
    explicit Ini(const std::string& text) : saved(readfile("soundsys.ini")) { writefile("soundsys.ini", text); }
    ~Ini() { writefile("soundsys.ini", saved); }
};

// ---- Soundsys switched off

TEST(Soundsys, OffEveryOperationReturnsOneAndChangesNothing)
{
    // init is not called: the flag alone must stop each operation before it touches anything else.
    Soundsys s{};
    s.disabled = 1;
    // The operations run one after another on the same object. One row passes the object's own
    // songname buffer, so the name and the field it would be stored in are the same memory.
    const struct {
        const char* name;
        std::function<long()> op;
    } ops[] = {
        {"playSound", [&] { return (long)s.playSound("sfx/select.wav", 0); }},
        {"playSound looping", [&] { return (long)s.playSound("sfx/thunder.wav", 1); }},
        {"stopSound", [&] { return (long)s.stopSound(); }},
        {"startSong", [&] { return (long)s.startSong("TOWN.XM", 0); }},
        {"startSong with its own name", [&] { return (long)s.startSong(s.songname, 0); }},
        {"keepGroovin", [&] { return (long)s.keepGroovin(); }},
        {"stopSong", [&] { return s.stopSong(); }},
    };
    // A byte copy of the whole object shows a change in any field, including one added later that
    // this test does not name. What a pointer leads to is not compared.
    unsigned char before[sizeof s];
    memcpy(before, &s, sizeof s);
    for (const auto& o : ops) {
        long got = o.op();
        EXPECT_EQ(got, 1) << o.name << ": returned " << got << ", expected 1";
        EXPECT_EQ(memcmp(&s, before, sizeof s), 0) << o.name << ": changed the sound system";
    }
    EXPECT_STREQ(s.songname, "") << "a game saved now stores an empty song name";
}

TEST(Soundsys, DisableInTheSettingsTurnsEverythingOff)
{
    Ini ini("[music]\ndisable = 1\n");
    Soundsys s{};
    // init gives 1 when sound is switched off and 0 when it is on, the same 1 that the operations
    // then return.
    EXPECT_EQ(s.init(), 1) << "init with disable = 1";
    EXPECT_EQ(s.startSong("TOWN.XM", 0), 1) << "startSong";
    EXPECT_EQ(s.playSound("sfx/popup.wav", 0), 1) << "playSound";
    EXPECT_STREQ(s.songname, "") << "songname";
    EXPECT_EQ(s.module, nullptr) << "module";
    EXPECT_EQ(s.sample, nullptr) << "sample";
}

TEST(Soundsys, OffAGameSavedStoresAnEmptySongName)
{
    // The game's own sound system as it is when soundsys.ini says disable = 1.
    int disabled = soundsys.disabled;
    char song[SONGNAME];
    // The whole array is copied and not just the string, so the bytes after the terminator come
    // back too.
    memcpy(song, soundsys.songname, SONGNAME);
    soundsys.disabled = 1;
    // The save stores all SONGNAME bytes, and they are compared with zeros below, so the entire
    // field is cleared and not just its first byte.
    memset(soundsys.songname, 0, SONGNAME);
    EXPECT_EQ(soundsys.startSong("WORLD.XM", 0), 1) << "what changemusic does";
    int saved = gamevars.savegame("saves/slot4.sav");
    // The global sound system is put back before the ASSERT, which leaves the function when it
    // fails; otherwise later tests would run with sound off.
    soundsys.disabled = disabled;
    memcpy(soundsys.songname, song, SONGNAME);
    ASSERT_EQ(saved, 0);
    std::string file = readfile("saves/slot4.sav");
    // The song name follows a 48-byte start, the party's records and the variables' records. With
    // 2 members and 3 variables it would begin at 48 + 2 * MEMBERRECORD + 3 * VARRECORD.
    size_t at = 48 + MEMBERRECORD * gamevars.party.size() + VARRECORD * gamevars.vars.size();
    // substr throws when its start lies past the end, so a file that is too short has to stop the
    // test here.
    ASSERT_GE(file.size(), at + SONGNAME);
    EXPECT_EQ(file.substr(at, SONGNAME), std::string(SONGNAME, '\0')) << "the song name in the save";
    fs::remove("saves/slot4.sav");
}

// ---- settings

TEST(Soundsys, SettingsAreReadAsTheLibraryReadsThemAndClampedToWhatWorks)
{
    auto buffer = [](const Soundsys& s) { return s.buffersize; };
    // The voices and the resampling quality are globals of DUMB and not fields of Soundsys, which
    // is why these readers ignore their argument.
    auto voices = [](const Soundsys&) { return dumb_it_max_to_mix; };
    auto disabled = [](const Soundsys& s) { return s.disabled; };
    auto music = [](const Soundsys& s) { return s.musicvolume; };
    auto effects = [](const Soundsys& s) { return s.effectvolume; };
    // A number out of range is moved to the nearest limit and reported: 10 becomes 512, and
    // 99999999999, which no int holds, becomes 65536 and does not wrap. A value that starts with a
    // number is read as far as it goes without a word, so 22050Hz gives 22050. One with no number
    // at all, like fast, gives the default and a line.
    const struct {
        const char* name;
        const char* ini;
        std::function<int(const Soundsys&)> field;
        int expected;
        const char* message; // in the one line on standard error, or "" for none
    } cases[] = {
        {"no file at all", "", buffer, 4096, ""},
        {"buffer_size given", "[music]\nbuffer_size = 8192\n", buffer, 8192, ""},
        {"buffer_size in hexadecimal", "[music]\nbuffer_size = 0x2000\n", buffer, 8192, ""},
        {"buffer_size too small", "[music]\nbuffer_size = 10\n", buffer, 512, "buffer_size = 10 is out of 512..65536"},
        {"buffer_size past the int range", "[music]\nbuffer_size = 99999999999\n", buffer, 65536, "buffer_size"},
        {"buffer_size far below", "[music]\nbuffer_size = -99999999999\n", buffer, 512, "buffer_size"},
        {"an empty value", "[music]\nbuffer_size =\n", buffer, 4096, ""},
        {"channels mono", "[music]\nchannels = 1\n", [](const Soundsys& s) { return s.channels; }, 1, ""},
        {"channels 7", "[music]\nchannels = 7\n", [](const Soundsys& s) { return s.channels; }, 2, "channels"},
        {"frequency not a number takes its default", "[music]\nfrequency = fast\n",
         [](const Soundsys& s) { return s.frequency; }, 44100, "frequency = fast is not a number; 44100 taken"},
        {"frequency with junk reads its number", "[music]\nfrequency = 22050Hz\n",
         [](const Soundsys& s) { return s.frequency; }, 22050, ""},
        {"max_voices given", "[music]\nmax_voices = 64\n", voices, 64, ""},
        {"max_voices 12abc", "[music]\nmax_voices = 12abc\n", voices, 12, ""},
        {"max_voices 0", "[music]\nmax_voices = 0\n", voices, 1, "max_voices"},
        {"resampling_quality 5", "[music]\nresampling_quality = 5\n",
         [](const Soundsys&) { return dumb_resampling_quality; }, DUMB_RQ_N_LEVELS - 1, "resampling_quality"},
        {"disable 0", "[music]\ndisable = 0\n", disabled, 0, ""},
        {"disable with a note after it", "[music]\ndisable = 1 # no sound\n", disabled, 1, ""},
        {"other sections ignored", "[graphics]\nbuffer_size = 9\n", buffer, 4096, ""},
        {"music_volume at full by default", "", music, 100, ""},
        {"music_volume given", "[music]\nmusic_volume = 40\n", music, 40, ""},
        {"music_volume silent", "[music]\nmusic_volume = 0\n", music, 0, ""},
        {"music_volume too loud", "[music]\nmusic_volume = 150\n", music, 100, "music_volume = 150 is out of 0..100"},
        {"effect_volume at full by default", "", effects, 100, ""},
        {"effect_volume given", "[music]\neffect_volume = 75\n", effects, 75, ""},
        {"effect_volume below silence", "[music]\neffect_volume = -5\n", effects, 0, "effect_volume = -5 is out of 0..100"},
    };
    for (const auto& c : cases) {
        Ini ini(c.ini);
        Soundsys s{};
        std::string err = stderrof([&] { s.init(); });
        EXPECT_EQ(c.field(s), c.expected) << c.name << ": got " << c.field(s) << ", expected " << c.expected;
        // Silence is tested as strictly as the messages: a row with an empty message fails on any
        // output, even when its value is right.
        if (*c.message) {
            EXPECT_EQ(lines(err), 1) << c.name << ": one line expected, got: " << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": the line names the key: " << err;
            EXPECT_NE(err.find("soundsys.ini"), std::string::npos) << c.name << ": the line names the file: " << err;
        } else
            EXPECT_EQ(err, "") << c.name << ": nothing expected on standard error";
    }
    // These two outlive every Soundsys of the test, so they are set by hand for the tests that
    // follow.
    dumb_it_max_to_mix = 128;
    dumb_resampling_quality = 1;
}

// The volume the sound driver is told to give a voice (the silent driver
// keeps none to read back).
static int drivervolume = -1;
// Has the signature of the driver's set_volume. The voice number is dropped and only the last
// volume is kept, so a test sets drivervolume to -1 first: a volume is 0 to 255, and -1 left over
// means that the driver was not called.
static void keepvolume(int, int volume)
{
    drivervolume = volume;
}

// The volumes scale the music's stream and each effect's voice; at 100,
// the default, they are the full loudness the game has always played at.
TEST(Soundsys, TheVolumesScaleTheMusicAndTheEffects)
{
    // Volumes are percentages: 40 gives the module 0.4, and an Ogg voice 255 * 40 / 100 = 102; an
    // effect at 60 gets 153. Half way through a fade the module at 40 is down to 0.4 * 2 / 4 =
    // 0.2.
    const struct {
        const char* ini;
        float music, halffaded; // the module's volume, and half way through a fade
        int ogg, effect;        // the voices of an Ogg Vorbis song and of an effect
    } cases[] = {
        {"", 1.0f, 0.5f, 255, 255},
        {"[music]\nmusic_volume = 100\neffect_volume = 100\n", 1.0f, 0.5f, 255, 255},
        {"[music]\nmusic_volume = 40\neffect_volume = 60\n", 0.4f, 0.2f, 102, 153},
        {"[music]\nmusic_volume = 0\neffect_volume = 0\n", 0.0f, 0.0f, 0, 0},
    };
    for (const auto& c : cases) {
        Ini ini(c.ini);
        Soundsys s{};
        ASSERT_EQ(s.init(), 0) << c.ini;
        ASSERT_EQ(s.startSong("TOWN.XM", 0), 0) << c.ini;
        ASSERT_NE(s.stream, nullptr) << c.ini;
        // Compared exactly, since at 100 the volume has to be 1.0 itself. The value in the fade
        // has been through more arithmetic and is allowed a few units of rounding.
        EXPECT_EQ(al_duh_get_volume(s.stream), c.music) << c.ini;
        // The fade is counted in calls of keepGroovin, so two calls after fadeSong(4) are its
        // middle.
        s.fadeSong(4);
        s.keepGroovin();
        s.keepGroovin();
        EXPECT_FLOAT_EQ(al_duh_get_volume(s.stream), c.halffaded) << c.ini << ": a fade lowers the music from its volume";
        // This song starts in the middle of the other one's fade. The old song must be released
        // and its fade dropped with it: at 40 the Ogg voice has 102, not the 51 of a half-faded
        // one.
        ASSERT_EQ(s.startSong("SPRING.OGG", 0), 0) << c.ini;
        ASSERT_NE(s.ogg, nullptr) << c.ini;
        EXPECT_EQ(s.ogg->volume, c.ogg) << c.ini;
        // The silent driver, given voices for the while, is told each one's volume.
        DIGI_DRIVER silent = *digi_driver;
        // digi_driver points at the one driver table Allegro works with, so this change holds for
        // the whole program until the copy taken above is written back.
        digi_driver->set_volume = keepvolume;
        // With voices to give, Allegro can allocate one for the effect and so reach set_volume.
        digi_driver->voices = 1;
        drivervolume = -1;
        EXPECT_EQ(s.playSound("sfx/select.wav", 0), 0) << c.ini;
        EXPECT_EQ(drivervolume, c.effect) << c.ini;
        s.stopSound();
        // The voice was allocated from the borrowed table, so it is released before the table is
        // put back.
        deallocate_voice(s.voice);
        *digi_driver = silent;
        s.stopSong();
    }
}

// Volumes changed while the game plays (the options screen): the song
// playing, module or Ogg Vorbis, takes its new volume at once; a fade under
// way goes on down from it; the next effect plays at its new volume.
TEST(Soundsys, AVolumeChangedWhilePlayingTakesEffectAtOnce)
{
    Ini ini("");
    Soundsys s{};
    ASSERT_EQ(s.init(), 0);
    ASSERT_EQ(s.startSong("TOWN.XM", 0), 0);
    ASSERT_NE(s.stream, nullptr);
    // Takes the music's percentage first and the effects' second. No tick comes between this call
    // and the check, so the stream itself must have been changed here.
    s.setvolumes(30, 100);
    EXPECT_FLOAT_EQ(al_duh_get_volume(s.stream), 0.3f) << "the module at once";
    s.fadeSong(4);
    s.keepGroovin();
    // Set after one of the fade's four ticks. The second tick then gives 0.6 * 2 / 4 = 0.3; a fade
    // that kept the volume it began with would be at 0.3 * 2 / 4 = 0.15.
    s.setvolumes(60, 100);
    s.keepGroovin();
    EXPECT_FLOAT_EQ(al_duh_get_volume(s.stream), 0.3f) << "half way through the fade, down from the new volume";
    ASSERT_EQ(s.startSong("SPRING.OGG", 0), 0);
    ASSERT_NE(s.ogg, nullptr);
    EXPECT_EQ(s.ogg->volume, 153) << "the Ogg song starts at the new volume";
    // 20 percent of 255 is 51 for the song that is playing, and 40 percent is the 102 that the
    // effect below is given when it starts.
    s.setvolumes(20, 40);
    EXPECT_EQ(s.ogg->volume, 51) << "and takes the next at once";
    DIGI_DRIVER silent = *digi_driver;
    digi_driver->set_volume = keepvolume;
    digi_driver->voices = 1;
    drivervolume = -1;
    EXPECT_EQ(s.playSound("sfx/select.wav", 0), 0);
    EXPECT_EQ(drivervolume, 102) << "the next effect";
    s.stopSound();
    deallocate_voice(s.voice);
    *digi_driver = silent;
    s.stopSong();
}

// ---- songs

class Sound : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so no song, sample or volume is carried from
    // one test to the next.
    Soundsys s{};
    void SetUp() override
    {
        // When this fails googletest skips the test's body but still calls TearDown, whose steps
        // therefore have to work with nothing playing and with files that were not made.
        ASSERT_EQ(s.init(), 0) << "sound is on in the test game (the silent driver)";
        fs::create_directories("MUSIC/sub");
        fs::copy_file("MUSIC/TOWN.XM", "TOWN.XM", fs::copy_options::overwrite_existing);
        fs::copy_file("MUSIC/TOWN.XM", "MUSIC/sub/TOWN.XM", fs::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // Ends a song left playing by a test that stopped at an ASSERT, before the files go.
        s.stopSong();
        fs::remove_all("MUSIC/sub");
        fs::remove("TOWN.XM");
    }
};

TEST_F(Sound, ASongThatCannotBeLoadedPlaysNothingAndSaysSoOnce)
{
    // The damaged songs are made from a good one, so that the place where each is cut is what is
    // wrong with it. HEADER.XM keeps 100 bytes and ends inside the header.
    std::string town = readfile("MUSIC/TOWN.XM");
    writefile("MUSIC/EMPTY.XM", "");
    writefile("MUSIC/HALF.XM", town.substr(0, town.size() / 2));
    writefile("MUSIC/HEADER.XM", town.substr(0, 100));
    writefile("MUSIC/TEXT.XM", "this is not a module\n");
    // The last name is the folder SetUp made: it exists, so it gets further than a missing file,
    // and still must end as one more song that cannot be loaded.
    const char* names[] = {"NOSUCH.XM", "EMPTY.XM", "HALF.XM", "HEADER.XM", "TEXT.XM", "sub"};
    for (const char* name : names) {
        // startSong gives 0 although nothing plays: a bad file is no reason to stop the game, and
        // 1 is the answer when sound is off.
        std::string err = stderrof([&] { EXPECT_EQ(s.startSong(name, 0), 0) << name << ": startSong"; });
        EXPECT_EQ(s.module, nullptr) << name << ": module";
        EXPECT_EQ(s.stream, nullptr) << name << ": stream";
        // The name is a proper one and is kept, so a game saved now still stores it. Names that
        // are refused are cleared instead.
        EXPECT_STREQ(s.songname, name) << name << ": songname still names the song";
        EXPECT_EQ(lines(err), 1) << name << ": one line expected, got: " << err;
        EXPECT_NE(err.find(std::string("MUSIC/") + name), std::string::npos) << name << ": the line names it: " << err;
        // With the module and the stream both null, a tick and a stop must still work and give 0.
        EXPECT_EQ(s.keepGroovin(), 0) << name << ": keepGroovin goes on";
        EXPECT_EQ(s.stopSong(), 0) << name << ": stopSong";
    }
    // NOSUCH.XM was never made and sub belongs to the fixture, so neither is removed here.
    for (const char* name : {"EMPTY.XM", "HALF.XM", "HEADER.XM", "TEXT.XM"})
        fs::remove(std::string("MUSIC/") + name);
}

// Damaged files that once reached the libraries' readers: a WAV whose data
// chunk claims 2 GB (a huge allocation), one with two data chunks and one
// whose odd-length data hides a second (the first sample leaked on every
// play), an XM cut short in its sample data and one whose second instrument
// DUMB refuses (the first instrument's sample leaked), an FLT8 MOD (DUMB
// crashes on every one), an IT with a compressed stereo sample (DUMB ends the
// program), one whose row gives a channel two events and one whose last
// pattern entry is cut short (DUMB writes a file of its own into the game's
// folder), one whose sample claims 4 GB (a huge
// allocation) and one that makes DUMB print lines.
TEST_F(Sound, DamagedEffectsAndSongsAreRefusedBeforeTheLibrariesReadThem)
{
    // The numbers in the messages are expected to the byte, so they show that the file was judged
    // by the check at that place. In huge.wav the chunk claims 2147483647 bytes, the largest
    // 32-bit signed number; in oddlength.wav 5 bytes cannot be whole samples of 2.
    const struct {
        const char* fixture;
        int song; // 1: started as a song from MUSIC/, 0: played as an effect from sfx/
        const char* message;
    } cases[] = {
        {"huge.wav", 0, "the chunk at byte 36 claims 2147483647 bytes, but only 4 follow"},
        {"twodata.wav", 0, "a second data chunk at byte 48"},
        {"oddlength.wav", 0, "the data chunk at byte 36 holds 5 bytes, not whole 2-byte samples"},
        {"cut.xm", 1, "XM module refused: cut short in the sample data at byte 669"},
        {"envelope.xm", 1, "XM module refused: an envelope point of 65, over 64, at byte 1183"},
        {"flt8.mod", 1, "MOD module refused: an 8-channel StarTrekker module (FLT8), which DUMB cannot read"},
        {"stereo.it", 1, "IT module refused: a compressed stereo sample (flags 0x0d), which DUMB cannot read"},
        {"twoevents.it", 1, "IT module refused: a row giving channel 1 two events, at byte 298"},
        {"overrun.it", 1, "IT module refused: a pattern's last entry cut short by 1 byte(s), at byte 290"},
        {"hugesample.it", 1, "IT module refused: cut short in a sample's data at byte 386 (4261544000 bytes needed"},
        {"midi.it", 1, "IT module refused: a MIDI configuration marked there but not asked for (0x08)"},
    };
    for (const auto& c : cases) {
        // startSong takes a name inside MUSIC/ while playSound takes the whole path, so path
        // serves to place the file and to play an effect, and a song is started by its bare name.
        std::string path = std::string(c.song ? "MUSIC/" : "sfx/") + c.fixture;
        fs::copy_file(std::string(VEK_FIXTURES) + "/sound/" + c.fixture, path, fs::copy_options::overwrite_existing);
        SAMPLE* before = s.sample;
        std::string err = stderrof([&] {
            // Three tries show memory that is lost on each play to the leak checker. Each try must
            // also report again, hence the three lines expected below.
            for (int play = 0; play < 3; play++)
                EXPECT_EQ(c.song ? s.startSong(c.fixture, 0) : s.playSound(path.c_str(), 0), 0) << c.fixture;
        });
        EXPECT_EQ(s.module, nullptr) << c.fixture << ": no song";
        // A refused effect leaves the sample loaded before it in place, so the pointer must be the
        // same one and need not be null.
        EXPECT_EQ(s.sample, before) << c.fixture << ": no effect";
        EXPECT_EQ(lines(err), 3) << c.fixture << ": one line a try expected, got: " << err;
        EXPECT_NE(err.find("vek: " + path + ": cannot load the "), std::string::npos) << c.fixture << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.fixture << ": expected \"" << c.message << "\" in: " << err;
        EXPECT_FALSE(fs::exists("dupentry.txt")) << c.fixture << ": a file was written into the game's folder";
        fs::remove(path);
    }
}

// A tempo DUMB divides by, 0, once killed the game when the song began to
// play: an XM's BPM (DUMB takes the word's low byte, so 256 and 65280 are 0
// too), an S3M's and an IT's initial tempo; so did a sample's rate at middle
// C of 0, and one of 2^31 Hz or more hung it. Each is refused, and the same
// songs with a tempo or rate of 1 play and render.
TEST_F(Sound, ASongWhoseTempoOrRateDUMBCannotPlayIsRefusedBeforeItPlays)
{
    std::string seeds = std::string(VEK_FIXTURES) + "/../../fuzz/seeds/";
    // at is the offset that the refusal then names: 0x32 is byte 50, 112 + 32 is byte 144, 202 +
    // 0x3c is byte 262. 256 and 65280 are 0x0100 and 0xff00, both with a low byte of 0. Setting
    // just the highest byte of a rate of 8363 to 0x80 gives 2147483648 + 8363 = 2147492011 Hz, and
    // to 0xf4 gives 4093649067.
    const struct {
        const char* name;
        std::string from;
        size_t at;
        int value; // a little-endian word at at for the XM, a byte for the others (a rate's
                   // lowest byte set clears the three above it; its highest byte is set alone)
        const char* message; // "" when it plays
    } cases[] = {
        {"BPM0.XM", "MUSIC/TOWN.XM", 78, 0, "XM module refused: a BPM of 0, whose low byte DUMB takes: 0"},
        {"BPM256.XM", "MUSIC/TOWN.XM", 78, 256, "XM module refused: a BPM of 256, whose low byte DUMB takes: 0"},
        {"BPM65280.XM", "MUSIC/TOWN.XM", 78, 65280, "a BPM of 65280, whose low byte DUMB takes: 0, which it cannot play, at byte 78"},
        {"BPM1.XM", "MUSIC/TOWN.XM", 78, 1, ""},
        {"TEMPO0.S3M", seeds + "tiny.s3m", 0x32, 0, "S3M module refused: an initial tempo of 0, which DUMB cannot play, at byte 50"},
        {"TEMPO1.S3M", seeds + "tiny.s3m", 0x32, 1, ""},
        {"TEMPO0.IT", seeds + "tiny.it", 0x33, 0, "IT module refused: an initial tempo of 0, which DUMB cannot play, at byte 51"},
        {"TEMPO1.IT", seeds + "tiny.it", 0x33, 1, ""},
        // a sample's rate at middle C: 0 divides, 2^31 and more never end a render
        {"RATE0.S3M", seeds + "tiny.s3m", 112 + 32, 0, "S3M module refused: a sample played at 0 Hz, which DUMB cannot play, at byte 144"},
        {"RATEHIGH.S3M", seeds + "tiny.s3m", 112 + 35, 0x80, "S3M module refused: a sample played at 2147492011 Hz"},
        {"RATE1.S3M", seeds + "tiny.s3m", 112 + 32, 1, ""},
        {"RATE0.IT", seeds + "tiny.it", 202 + 0x3c, 0, "IT module refused: a sample played at 0 Hz, which DUMB cannot play, at byte 262"},
        {"RATEHIGH.IT", seeds + "tiny.it", 202 + 0x3f, 0xf4, "IT module refused: a sample played at 4093649067 Hz"},
        {"RATE1.IT", seeds + "tiny.it", 202 + 0x3c, 1, ""},
    };
    for (const auto& c : cases) {
        std::string song = readfile(c.from);
        // Makes sure that both bytes of a word at this offset exist before they are written.
        ASSERT_GT(song.size(), c.at + 1) << c.name;
        song[c.at] = (char)(c.value & 255);
        // 78 is the offset of the XM rows alone, so the other formats have a single byte changed.
        // 65280 is stored as 0 and then 255.
        if (c.at == 78)
            song[c.at + 1] = (char)(c.value >> 8);
        // Clears the three higher bytes, so that the rate is exactly the 0 or 1 asked for. The
        // HIGH rows keep their lower bytes, because their rate has to come out large.
        if (strstr(c.name, "RATE") && !strstr(c.name, "HIGH"))
            song.replace(c.at + 1, 3, 3, '\0');
        writefile(std::string("MUSIC/") + c.name, song);
        std::string err = stderrof([&] {
            s.startSong(c.name, 0);
            // The ticks matter for the songs that are accepted, since a tempo or rate DUMB cannot
            // play would show only once the song runs. For a refused song they run with nothing
            // playing.
            for (int tick = 0; tick < 40; tick++)
                s.keepGroovin();
        });
        if (*c.message) {
            EXPECT_EQ(s.module, nullptr) << c.name;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
        } else {
            EXPECT_NE(s.module, nullptr) << c.name << ": " << err;
            EXPECT_EQ(err, "") << c.name;
            // rendered offline too, as far as the silent driver may not go
            DUH_SIGRENDERER* r = duh_start_sigrenderer(s.module, 0, 2, 0);
            // Room for 4096 frames of two channels. DUMB counts 65536 to the second, so a step of
            // 65536 / 44100 a frame renders at 44100 Hz, here about 0.09 s of the song.
            std::vector<short> out(2 * 4096);
            EXPECT_GT(duh_render(r, 16, 0, 1.0f, 65536.0f / 44100, 4096, out.data()), 0) << c.name;
            // The renderer reads from the module, so it is ended before stopSong releases that
            // module.
            duh_end_sigrenderer(r);
        }
        s.stopSong();
        fs::remove(std::string("MUSIC/") + c.name);
    }
}

// Every cut of a song either loads whole or is refused with one line; none
// leaves memory behind (the leak checker of the test build watches).
TEST_F(Sound, EveryCutOfASongLoadsOrIsRefusedCleanly)
{
    std::string town = readfile("MUSIC/TOWN.XM");
    int refused = 0;
    // The step is a little over a 97th of the file, so there are at most 97 cuts, and the 1 added
    // keeps it from being 0. A song of 9700 bytes is cut every 101 bytes, from 0 to 9696. The
    // first cut is an empty file.
    for (size_t cut = 0; cut <= town.size(); cut += town.size() / 97 + 1) {
        writefile("MUSIC/CUT.XM", town.substr(0, cut));
        std::string err = stderrof([&] { s.startSong("CUT.XM", 0); });
        refused += s.module == nullptr;
        // Either there is a module and silence, or there is no module and one line. A song half
        // loaded without a word fails, and so does one that plays with a complaint.
        EXPECT_EQ(lines(err), s.module ? 0 : 1) << "cut at " << cut << " of " << town.size() << ": " << err;
        s.stopSong();
    }
    EXPECT_GT(refused, 90) << "cuts refused";
    fs::remove("MUSIC/CUT.XM");
}

// The format is the content's, whatever the name says; what is none of the
// four, or what DUMB refuses, is named.
TEST_F(Sound, TheSongsFormatIsToldByItsContent)
{
    std::string town = readfile("MUSIC/TOWN.XM");
    std::string mod(1084, '\0'), s3m(96, '\0'), it(192, '\0');
    // A MOD is told by the four characters at byte 1080, so 1084 bytes is the shortest text that
    // holds the whole mark. SHORT.MOD is one byte less and is therefore no known format, though
    // the first three characters are there.
    mod.replace(1080, 4, "M.K.");
    mod[950] = 1;   // one order
    mod[952] = 100; // naming pattern 100, which is not there
    s3m.replace(44, 4, "SCRM");
    s3m[0x32] = 125; // a tempo, which the check asks before DUMB reads the rest
    it.replace(0, 4, "IMPM");
    it[0x33] = 125;
    // Two kinds of refusal are kept apart: content recognised as a format but turned down by DUMB
    // names that format, and content with no known mark gets the general line. The copies made
    // with std::string(mod) leave mod as it is for the rows after them.
    const struct {
        const char* name;
        std::string content;
        const char* message; // "" when it plays
    } cases[] = {
        {"AN_XM.MOD", town, ""},
        {"BROKEN.MOD", mod, "DUMB refuses this MOD module"},
        {"EIGHT.MOD", std::string(mod).replace(1080, 4, "8CHN"), "DUMB refuses this MOD module"},
        {"TWELVE.MOD", std::string(mod).replace(1080, 4, "12CH"), "DUMB refuses this MOD module"},
        {"NOMARK.MOD", std::string(mod).replace(1080, 4, "8CH?"), "not a song of a format the game plays"},
        {"BROKEN.S3M", s3m, "DUMB refuses this S3M module"},
        {"BROKEN.IT", it, "DUMB refuses this IT module"},
        {"NOTES.XM", "C-4 D-4 E-4\n", "not a song of a format the game plays (an XM, MOD, S3M or IT module, or Ogg Vorbis)"},
        {"SHORT.MOD", mod.substr(0, 1083), "not a song of a format the game plays"},
    };
    for (const auto& c : cases) {
        writefile(std::string("MUSIC/") + c.name, c.content);
        std::string err = stderrof([&] { s.startSong(c.name, 0); });
        if (!*c.message) {
            // The XM content has to play under a name ending in .MOD, which shows that the ending
            // has no say.
            EXPECT_NE(s.stream, nullptr) << c.name << ": does not play: " << err;
            EXPECT_EQ(err, "") << c.name;
        } else {
            EXPECT_EQ(s.module, nullptr) << c.name << ": plays";
            EXPECT_EQ(lines(err), 1) << c.name << ": one line expected, got: " << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
        }
        s.stopSong();
        fs::remove(std::string("MUSIC/") + c.name);
    }
}

TEST_F(Sound, ASongStartedAtAPositionPlaysFromThere)
{
    // Positions count 65536 to the second, so these are the beginning, 5 seconds and 31 seconds.
    const long positions[] = {0, 65536 * 5, 65536 * 31};
    for (long pos : positions) {
        ASSERT_EQ(s.startSong("WORLD.XM", pos), 0);
        ASSERT_NE(s.stream, nullptr) << pos;
        // Read before the first tick, so it must be exactly the position asked for. After the
        // ticks only a lower bound is tested, as the silent driver may not move the song on.
        long got = al_duh_get_position(s.stream);
        EXPECT_EQ(got, pos) << "started at " << pos << ", the stream is at " << got;
        for (int i = 0; i < 10; i++)
            s.keepGroovin();
        EXPECT_GE(al_duh_get_position(s.stream), pos) << "started at " << pos << ": goes on from there";
        s.stopSong();
    }
}

TEST_F(Sound, SongNamesThatLeaveTheMusicFolderAreRefused)
{
    // TOWN.XM lies beside MUSIC/ and in MUSIC/sub/: a name that reached the
    // one beside would play; the one in the subfolder is inside MUSIC/ and plays.
    const std::string long30(30, 'A'), long29 = std::string(26, 'A') + ".XM";
    // "refused" is the answer to a bad name, before a file is looked for; "cannot load" means that
    // the name was accepted and no such song was found. long29 has 26 + 3 = 29 characters and
    // still fits, while 30 are too many. The last row carries a terminal's escape sequence and
    // must come out in the message as visible text.
    const struct {
        std::string name;
        const char* message; // nullptr: the song plays without a word
    } cases[] = {
        {"../TOWN.XM", "refused"},      {"sub/TOWN.XM", nullptr},      {"./TOWN.XM", "refused"},
        {".TOWN.XM", "cannot load"},    {"sub\\TOWN.XM", "refused"},   {"C:TOWN.XM", "cannot load"},
        {"", "refused"},                {long30, "too long"},          {long29, "cannot load"},
        {"sub/../../TOWN.XM", "refused"}, {"sub//TOWN.XM", "refused"}, {"/MUSIC/TOWN.XM", "refused"},
        {"\x1b[2JTOWN.XM", "\"\\x1b[2JTOWN.XM\" refused"},
    };
    for (const auto& c : cases) {
        std::string err = stderrof([&] { EXPECT_EQ(s.startSong(c.name.c_str(), 0), 0) << c.name; });
        EXPECT_EQ(s.module != nullptr, c.message == nullptr) << "\"" << shown(c.name.c_str()).text << "\": plays";
        EXPECT_EQ(lines(err), c.message ? 1 : 0) << "\"" << shown(c.name.c_str()).text << "\": got: " << err;
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos)
                << "\"" << shown(c.name.c_str()).text << "\": expected \"" << c.message << "\" in: " << err;
        }
        EXPECT_LT(strlen(s.songname), sizeof s.songname) << "\"" << c.name << "\": songname is terminated";
        // Only a name that passed the check may stay in songname. A refused one is cleared, since
        // it would be refused again each time the saved game is loaded.
        if (c.message && strcmp(c.message, "cannot load") != 0) {
            // a game saved now must load again: it stores no song, not the refused name
            EXPECT_STREQ(s.songname, "") << "\"" << shown(c.name.c_str()).text << "\": songname after the refusal";
        }
        s.stopSong();
    }
}

TEST_F(Sound, ASongNameReadFromASaveWithoutItsEndIsRefusedWithoutOverrunning)
{
    // Fills the field to its last byte with no terminator, and then passes it as the name.
    // startSong must measure it within the size of the array, and must cope with name and field
    // being the same memory.
    memset(s.songname, 'A', sizeof s.songname);
    std::string err = stderrof([&] { s.startSong(s.songname, 0); });
    EXPECT_EQ(s.module, nullptr) << "nothing plays";
    EXPECT_EQ(s.songname[sizeof s.songname - 1], 0) << "songname is terminated";
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
}

TEST_F(Sound, TheCurrentSongStartsAgainByItsOwnName)
{
    ASSERT_EQ(s.startSong("TOWN.XM", 0), 0);
    ASSERT_NE(s.module, nullptr) << "MUSIC/TOWN.XM loads";
    ASSERT_NE(s.stream, nullptr) << "and plays (into the silent driver)";
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(s.keepGroovin(), 0) << "tick " << i;
    // A position is 0 or more; how far the song got depends on the driver, so no exact value is
    // asked for.
    EXPECT_GE(s.stopSong(), 0) << "stopSong gives the position reached";
    EXPECT_EQ(s.module, nullptr) << "the module is released";
    // stopSong leaves the name in place, which is what makes this call possible. The argument is
    // the field itself, so it has to be read before the field is cleared or written.
    EXPECT_EQ(s.startSong(s.songname, 0), 0) << "as loading a saved game does";
    ASSERT_NE(s.stream, nullptr);
    EXPECT_STREQ(s.songname, "TOWN.XM");
    EXPECT_EQ(al_duh_get_position(s.stream), 0) << "from its beginning";
    // A caller that forgets stopSong does not leave the old song behind.
    DUH* first = s.module;
    // Called with TOWN.XM still playing: startSong has to release the old stream and module
    // itself. first is only compared as an address and not followed.
    EXPECT_EQ(s.startSong("WORLD.XM", 0), 0);
    EXPECT_NE(s.module, first) << "the old module was replaced";
    EXPECT_STREQ(s.songname, "WORLD.XM");
}

// ---- Ogg Vorbis songs

// A clip of a rising tone (different in every frame), as an Ogg file.
std::string oggclip(int channels, long frames, long loopstart, long looplength)
{
    Pcmclip c;
    c.channels = channels;
    c.frequency = 22050;
    // The step from frame to frame grows from 0.01 to about 0.07 radians over 30000 frames, or
    // from some 35 to 246 Hz at 22050 frames a second. No stretch sounds like another, so a loop
    // that goes back to the wrong frame is heard. Channels are interleaved, the second lifted by
    // 100.
    for (long i = 0; i < frames; i++)
        for (int ch = 0; ch < channels; ch++)
            c.pcm.push_back((short)(8000 * sin(i * (0.01 + i * 1e-6)) + ch * 100));
    std::vector<unsigned char> bytes;
    // An EXPECT because the function returns a value, where an ASSERT would not compile.
    EXPECT_EQ(c.oggbytes(bytes, 0.5f, loopstart, looplength), 0);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(Sound, AnOggSongStreamsChosenByItsContentWhateverItsName)
{
    // The second round plays a copy of the same Ogg file under an XM name and must take the same
    // path: ogg set and module null.
    for (const char* name : {"SPRING.OGG", "NAMED.XM"}) {
        if (!strcmp(name, "NAMED.XM"))
            fs::copy_file("MUSIC/SPRING.OGG", "MUSIC/NAMED.XM", fs::copy_options::overwrite_existing);
        // The ASSERT inside the lambda leaves only the lambda. The one on s.ogg below is what ends
        // the test before a null pointer is followed.
        std::string err = stderrof([&] { ASSERT_EQ(s.startSong(name, 0), 0); });
        ASSERT_NE(s.ogg, nullptr) << name << ": " << err;
        EXPECT_EQ(s.module, nullptr) << name << ": not a module";
        EXPECT_NE(s.ogg->stream, nullptr) << name << ": streams (into the silent driver)";
        EXPECT_EQ(err, "") << name;
        for (int i = 0; i < 20; i++)
            EXPECT_EQ(s.keepGroovin(), 0) << name << ": tick " << i;
        EXPECT_GE(s.stopSong(), 0) << name;
        EXPECT_EQ(s.ogg, nullptr) << name << ": released";
    }
    fs::remove("MUSIC/NAMED.XM");
    // A fade lowers it tick by tick and then ends it, as for a module.
    ASSERT_EQ(s.startSong("SPRING.OGG", 0), 0);
    ASSERT_NE(s.ogg, nullptr);
    s.fadeSong(4);
    s.keepGroovin();
    s.keepGroovin();
    // In whole numbers 255 * 2 / 4 is 127.
    EXPECT_EQ(s.ogg->volume, 255 * 2 / 4) << "half way through the fade";
    s.keepGroovin();
    // The fourth tick brings the fade to its end, and the song is released there without a call to
    // stopSong. Unlike stopSong, a finished fade also clears songname.
    s.keepGroovin();
    EXPECT_EQ(s.ogg, nullptr) << "the fade ends the song";
    EXPECT_STREQ(s.songname, "") << "and it is named no more";
    // Started at a position (65536 a second, as for modules), it plays from there.
    ASSERT_EQ(s.startSong("SPRING.OGG", 65536 * 5), 0);
    ASSERT_NE(s.ogg, nullptr);
    // The position runs ahead of the start by the one buffer decoded when the stream was opened.
    // With a buffer of 4096 frames at a rate of 44100 that would be 65536 * 4096 / 44100, or 6086.
    // A hundredth of a second either way is allowed.
    EXPECT_NEAR(s.ogg->position(), 65536 * 5 + 65536L * s.buffersize / s.ogg->rate, 65536 / 100)
        << "five seconds in, one buffer decoded";
}

// Decoded round its loop: at the loop's end the song goes on from LOOPSTART;
// without loop comments (or with ones outside the song) the whole song loops.
TEST(Oggsong, PlaysToTheLoopsEndThenFromItsStart)
{
    // The loop played comes from the comments cut to the song: 7000 + 12000 ends at 19000, a
    // length of 0 or one past the end gives 30000, and a start past the end drops the loop for the
    // whole song.
    const struct {
        const char* what;
        int channels;
        long frames, start, length; // the comments written
        long wantstart, wantend;   // the loop played
    } cases[] = {
        {"mono, a loop inside", 1, 30000, 7000, 12000, 7000, 19000},
        {"stereo, a loop inside", 2, 30000, 5000, 20000, 5000, 25000},
        {"the loop to the end", 1, 30000, 10000, 0, 10000, 30000},
        {"a loop past the end", 1, 30000, 10000, 90000, 10000, 30000},
        {"a start past the end", 2, 30000, 40000, 100, 0, 30000},
    };
    for (auto c : cases) {
        Oggsong o;
        std::string file = oggclip(c.channels, c.frames, c.start, c.length);
        // The bytes are put into the object directly and fill is called by hand, so the decoder is
        // tested without a file, a stream or a driver.
        o.data.assign(file.begin(), file.end());
        char why[WHYSIZE];
        ASSERT_EQ(o.open(0, why, sizeof why), 0) << c.what << ": " << why;
        EXPECT_EQ(o.loopstart, c.wantstart) << c.what;
        EXPECT_EQ(o.loopend, c.wantend) << c.what;
        // Two bytes a sample for each channel: 2 for mono, 4 for stereo.
        int frame = 2 * c.channels;
        // The 3000 frames past the loop's end are the part compared. The buffer is filled 1000
        // frames at a time, so the total must be a multiple of 1000 or the last fill would write
        // past it; a new row needs a loop end that is one too.
        long total = c.wantend + 3000;
        std::vector<unsigned char> played(total * frame);
        for (long at = 0; at < total; at += 1000)
            o.fill(played.data() + at * frame, 1000 * frame);
        // Gives the first channel's sample of a frame, low byte first, as a number from 0 to
        // 65535.
        auto sample = [&](long f) { return played[f * frame] | played[f * frame + 1] << 8; };
        int off = 0;
        // Each frame after the loop's end is set against the frame as far after its start. A
        // difference of up to 2 is taken as the decoder's rounding.
        for (long f = 0; f < 3000; f++)
            off += abs(sample(c.wantend + f) - sample(c.wantstart + f)) > 2;
        EXPECT_EQ(off, 0) << c.what << ": frames after the loop's end that are not the loop's start";
        // Silence or a constant value would pass the comparison above, so the sound has to change
        // somewhere near the loop's ends.
        EXPECT_GT(abs(sample(c.wantend) - sample(c.wantend - 1)) + abs(sample(c.wantstart + 500) - sample(c.wantend - 500)), 0)
            << c.what << ": the sound is not still";
    }
}

// Damaged Ogg files are refused before libvorbisfile reads them, each with
// one line; every cut either plays or is refused.
TEST_F(Sound, DamagedOggSongsAreRefusedBeforeTheLibraryReadsThem)
{
    // flipped changes bits of a single byte, which the checksum of its Ogg page gives away. twice
    // is two whole songs end to end: each page is sound, but bytes follow the last one. An Ogg
    // page header has at least 27 bytes, so the 20 of HEADER.OGG end inside it.
    std::string good = readfile("MUSIC/SPRING.OGG"), flipped = good, twice = good + good;
    flipped[5000] ^= 0x55;
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"FLIPPED.OGG", flipped, "Ogg Vorbis song refused: an Ogg page whose checksum is wrong"},
        {"TWICE.OGG", twice, "bytes after the stream's last page"},
        {"CUT.OGG", good.substr(0, good.size() - 100), "Ogg Vorbis song refused: cut short in an Ogg page"},
        {"HEADER.OGG", good.substr(0, 20), "cut short in an Ogg page header"},
    };
    for (const auto& c : cases) {
        writefile(std::string("MUSIC/") + c.name, c.content);
        std::string err = stderrof([&] { s.startSong(c.name, 0); });
        EXPECT_EQ(s.ogg, nullptr) << c.name << ": plays";
        EXPECT_EQ(lines(err), 1) << c.name << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
        fs::remove(std::string("MUSIC/") + c.name);
    }
    int refused = 0;
    // A step just over a 37th of the file gives 37 cuts, the first of them empty. The loop stops
    // short of the whole size, so each cut lacks at least one byte of the last page.
    for (size_t cut = 0; cut < good.size(); cut += good.size() / 37 + 1) {
        writefile("MUSIC/CUT.OGG", good.substr(0, cut));
        std::string err = stderrof([&] { s.startSong("CUT.OGG", 0); });
        refused += s.ogg == nullptr;
        EXPECT_EQ(lines(err), s.ogg ? 0 : 1) << "cut at " << cut << ": " << err;
        s.stopSong();
    }
    EXPECT_EQ(refused, 37) << "every cut is refused: the last page is missing";
    fs::remove("MUSIC/CUT.OGG");
}

// ---- effects

TEST_F(Sound, AnEffectThatCannotBePlayedPlaysNothingAndSaysSoOnce)
{
    // select.wav beside sfx/ would play if "sfx/../select.wav" were let through
    writefile("sfx/text.wav", "RIFF but not really\n");
    // With a real file outside sfx/, the name "sfx/../select.wav" would play if the check let it
    // through, so the refusal cannot be mistaken for a missing file.
    fs::copy_file("sfx/select.wav", "select.wav", fs::copy_options::overwrite_existing);
    // "sfx/.x.wav" is a proper name of a file that does not exist, so it passes the check on names
    // and fails at loading. The rows marked refused fail on their names alone, through an absolute
    // path, an empty part, a dot part or a backslash.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"sfx/nosuch.wav", "cannot load"}, {"sfx/text.wav", "cannot load"}, {"sfx/../select.wav", "refused"},
        {"/tmp/x.wav", "refused"},         {"sfx/.x.wav", "cannot load"},   {"", "refused"},
        {"sfx//select.wav", "refused"},    {"sfx\\select.wav", "refused"},  {"sfx/./select.wav", "refused"},
    };
    for (const auto& c : cases) {
        SAMPLE* before = s.sample;
        std::string err = stderrof([&] { EXPECT_EQ(s.playSound(c.name, 0), 0) << c.name << ": the game goes on"; });
        EXPECT_EQ(s.sample, before) << c.name << ": the sample loaded last stays";
        EXPECT_EQ(lines(err), 1) << c.name << ": one line expected, got: " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
        EXPECT_NE(err.find(c.name), std::string::npos) << c.name << ": the line names it: " << err;
    }
    fs::remove("sfx/text.wav");
    fs::remove("select.wav");
}

TEST_F(Sound, EarlierEffectsAreReleasedSoALongGameDoesNotGrow)
{
    const char* names[] = {"sfx/popup.wav", "sfx/popdown.wav", "sfx/select.wav", "sfx/thunder.wav"};
    // Four names in turn, 200 times: each play loads a sample of its own, even for a name played
    // before, so samples that were not released would pile up.
    for (int i = 0; i < 200; i++) {
        SAMPLE* before = s.sample;
        ASSERT_EQ(s.playSound(names[i % 4], 0), 0) << names[i % 4];
        ASSERT_NE(s.sample, before) << "play " << i << ": a new sample";
        int held = 0;
        // sounding holds the samples of earlier effects, with null for a free place. The bound is
        // tested after each play, as it must hold while the sounds come faster than they end.
        for (SAMPLE* k : s.sounding)
            held += k != nullptr;
        ASSERT_LE(held, SOUNDING_MAX) << "play " << i;
        // The current sample must not be in the list as well: it would then have two owners and
        // could be released twice.
        for (SAMPLE* k : s.sounding)
            EXPECT_NE(k, s.sample) << "play " << i << ": the current effect is not among the earlier ones";
    }
    EXPECT_EQ(s.stopSound(), 0);
}

// ---- the XM writer

// A small song: two channels, two patterns of 4 and 2 rows, one instrument
// with an envelope and a looped 16-bit sample of 64 samples.
Xmsong smallsong()
{
    // The orders 0, 1, 0 give 4 + 2 + 4 = 10 rows, the number that the length of the render is
    // checked against. check accepts this song as it stands, and the refusal test spoils copies of
    // it.
    Xmsong x;
    snprintf(x.name, sizeof x.name, "small");
    x.channels = 2;
    x.speed = 3;
    x.tempo = 150;
    x.orders = {0, 1, 0};
    x.restart = 1;
    x.patterns.resize(2);
    x.patterns[0].rows = 4;
    x.patterns[1].rows = 2;
    // The cells have to be there before x.cell writes to them: rows times channels, 8 for the
    // first pattern and 4 for the second.
    for (Xmpattern& p : x.patterns)
        p.cells.assign(p.rows * x.channels, Xmcell{});
    // Volumes in this column start at 0x10, so 0x50 is 64 and the 0x30 of the next cell is 32.
    // Notes count semitones, so C-5 is 49 + 12 = 61.
    x.cell(0, 0, 0) = {49, 1, 0x50, 0, 0};     // C-4, full volume
    x.cell(0, 2, 1) = {61, 1, 0x30, 0xA, 0x04}; // C-5 at 32 with a volume slide: all five fields
    x.cell(1, 0, 0) = {XM_KEYOFF, 0, 0, 0, 0};
    x.cell(1, 1, 1) = {0, 0, 0, 0, 0x37};       // an arpeggio: only the parameter
    Xminstrument in;
    snprintf(in.name, sizeof in.name, "square");
    // The points are tick 0 at 64, tick 4 at 40 and tick 20 at 0; the zeros among them are not
    // written here. sustain is an index into these points and not a tick.
    in.points = 3;
    in.envx[1] = 4;
    in.envy[0] = 64;
    in.envy[1] = 40;
    in.envx[2] = 20;
    in.sustain = 1;
    in.fadeout = 512;
    in.vibtype = 1;
    in.vibdepth = 4;
    for (int i = 0; i < 64; i++)
        in.data.push_back(i < 32 ? 12000 : -12000);
    in.looptype = 1;
    // 16 + 48 = 64: the loop ends exactly with the sample, so one more is already past the end.
    in.loopfrom = 16;
    in.looplen = 48;
    in.relnote = 12;
    x.instruments.push_back(in);
    return x;
}

// Reads the low byte first. Past the end it gives 0xdead and does not touch the vector, so a file
// that is too short fails with a value that stands out.
unsigned get16(const std::vector<unsigned char>& b, size_t at)
{
    return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0xdead;
}

unsigned long get32(const std::vector<unsigned char>& b, size_t at)
{
    return get16(b, at) | (unsigned long)get16(b, at + 2) << 16;
}

TEST(Xmsong, HeaderFieldsFollowTheFormat)
{
    Xmsong x = smallsong();
    char why[200] = "";
    // check comes before bytes, so that a mistake in the song is told apart from one in the
    // writer.
    ASSERT_EQ(x.check(why, sizeof why), 0) << why;
    std::vector<unsigned char> b;
    x.bytes(b);
    // The size at byte 60 counts from its own field, so the first pattern starts at 60 + 276 =
    // 336. The orders begin at byte 80, which makes byte 82 the third and 83 the first one after
    // the song's length.
    const struct {
        const char* name;
        unsigned long got, expected;
    } header[] = {
        {"byte 37 (0x1a)", b[37], 0x1a},          {"version", get16(b, 58), 0x0104},
        {"header size", get32(b, 60), 276},       {"song length", get16(b, 64), 3},
        {"restart", get16(b, 66), 1},             {"channels", get16(b, 68), 2},
        {"patterns", get16(b, 70), 2},            {"instruments", get16(b, 72), 1},
        {"linear frequencies", get16(b, 74), 1},  {"speed", get16(b, 76), 3},
        {"tempo", get16(b, 78), 150},             {"order 2", b[82], 0},
        {"order 3 (unused)", b[83], 0},
    };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ") << "the file's id";
    for (const auto& h : header)
        EXPECT_EQ(h.got, h.expected) << h.name << ": got " << h.got << ", expected " << h.expected;

    // Patterns: 9-byte headers, and packed data that decodes to the declared rows.
    size_t at = 60 + 276;
    for (int p = 0; p < 2; p++) {
        EXPECT_EQ(get32(b, at), 9UL) << "pattern " << p << " header length";
        EXPECT_EQ(b[at + 4], 0) << "pattern " << p << " packing";
        // Nine bytes of header: four of length, one of packing, two of rows and two for the size
        // of the packed data.
        unsigned rows = get16(b, at + 5), size = get16(b, at + 7);
        EXPECT_EQ(rows, (unsigned)x.patterns[p].rows) << "pattern " << p << " rows";
        size_t data = at + 9, end = data + size, cells = 0;
        std::vector<Xmcell> decoded;
        while (data < end) {
            unsigned char f[5] = {};
            // A byte with its top bit set is a mask of the fields that follow. Without that bit it
            // is the note itself, all five fields are there and nothing is skipped. The cell with
            // only a parameter of 0x37 is packed as 0x90 0x37: bit 4 of the mask stands for the
            // fifth field.
            int mask = b[data] & 0x80 ? b[data++] & 31 : 31;
            for (int k = 0; k < 5; k++)
                if (mask & 1 << k)
                    f[k] = b[data++];
            decoded.push_back({f[0], f[1], f[2], f[3], f[4]});
            cells++;
        }
        EXPECT_EQ(data, end) << "pattern " << p << ": the packed data ends on a cell";
        // Two channels make two cells a row. This stops the test on a mismatch, because the
        // comparison below indexes the song's own cells by this count.
        ASSERT_EQ(cells, rows * 2) << "pattern " << p << ": decoded cells";
        for (size_t c = 0; c < cells; c++)
            EXPECT_EQ(memcmp(&decoded[c], &x.patterns[p].cells[c], sizeof(Xmcell)), 0)
                << "pattern " << p << " cell " << c << " comes back as written";
        // After the last pattern this is where the instrument begins.
        at = end;
    }

    // The instrument: header of 263 bytes (at least 243), one sample header of 40.
    const Xminstrument& in = x.instruments[0];
    EXPECT_EQ(get32(b, at), 263UL) << "instrument header size";
    EXPECT_EQ(get16(b, at + 27), 1U) << "samples in the instrument";
    EXPECT_EQ(get32(b, at + 29), 40UL) << "sample header size";
    EXPECT_EQ(b[at + 225], 3) << "volume envelope points";
    EXPECT_EQ(b[at + 227], 1) << "sustain point";
    EXPECT_EQ(b[at + 233], 3) << "volume envelope on, with sustain";
    // Envelope points are stored from offset 129 as pairs of 16-bit numbers, tick then volume,
    // four bytes a point; the second is at 133 and 135. The flags at 233 are 1 for on and 2 for
    // sustain, together 3.
    EXPECT_EQ(get16(b, at + 129 + 4), 4U) << "second envelope point's tick";
    EXPECT_EQ(get16(b, at + 129 + 6), 40U) << "second envelope point's volume";
    EXPECT_EQ(get16(b, at + 239), 512U) << "fadeout";
    size_t sh = at + 263;
    // The format counts in bytes and the song in samples of two: 64 becomes 128, the loop's start
    // of 16 becomes 32 and its length of 48 becomes 96. The type is 0x10 for 16-bit plus 1 for a
    // forward loop.
    const struct {
        const char* name;
        unsigned long got, expected;
    } sample[] = {
        {"length in bytes", get32(b, sh), 128},   {"loop start in bytes", get32(b, sh + 4), 32},
        {"loop length in bytes", get32(b, sh + 8), 96}, {"volume", b[sh + 12], 64},
        {"type: 16-bit, forward loop", b[sh + 14], 0x11}, {"pan", b[sh + 15], 128},
        {"relative note", b[sh + 16], 12},
    };
    for (const auto& f : sample)
        EXPECT_EQ(f.got, f.expected) << "sample " << f.name << ": got " << f.got << ", expected " << f.expected;
    size_t data = sh + 40;
    ASSERT_EQ(b.size(), data + 128) << "the file ends with the sample data";
    short last = 0;
    for (int i = 0; i < 64; i++) {
        // Sample data is stored as differences. The first is 12000, then come zeros, and at sample
        // 32 a -24000 leads to -12000. The sum is cut back to 16 bits at each step, as a
        // difference may wrap.
        last = (short)(last + (short)get16(b, data + 2 * i));
        ASSERT_EQ(last, in.data[i]) << "sample " << i << ": the deltas add up to the sample";
    }
}

TEST(Xmsong, DumbLoadsAndPlaysWhatItWrites)
{
    Xmsong x = smallsong();
    std::vector<unsigned char> b;
    x.bytes(b);
    std::string path = testdir() + "/small.xm";
    writefile("small.xm", std::string(b.begin(), b.end()));
    Pcmclip c;
    ASSERT_EQ(c.render(path.c_str(), 44100, 60), 0);
    // The song lasts 10 * 3 * 2.5 / 150 = 0.5 s, far less than the 60 allowed, so the render must
    // have stopped at the loop and not at the limit.
    EXPECT_EQ(c.looped, 1) << "the render ends where the song loops";
    // 3 orders of 4, 2 and 4 rows, 3 ticks a row, 2.5/150 s a tick.
    EXPECT_NEAR(c.seconds(), 10 * 3 * 2.5 / 150, 0.02) << "length: got " << c.seconds();
    EXPECT_GT(c.rms(), 0.01) << "it sounds";
}

TEST(Xmsong, CheckRefusesWhatTheFormatCannotHold)
{
    // Each function changes one thing in a fresh small song, mostly to the first value past a
    // limit: an envelope volume of 65 over 64, a loop of 16 + 49 over 64 samples, restart 3 with
    // orders 0 to 2, instrument 2 where there is one. 34 channels is an even number, so it is
    // refused for being too many and not for being odd.
    const struct {
        const char* name;
        std::function<void(Xmsong&)> spoil;
    } cases[] = {
        {"odd channels", [](Xmsong& x) { x.channels = 3; }},
        {"33 channels", [](Xmsong& x) { x.channels = 34; }},
        {"speed 0", [](Xmsong& x) { x.speed = 0; }},
        {"tempo 20", [](Xmsong& x) { x.tempo = 20; }},
        {"no orders", [](Xmsong& x) { x.orders.clear(); }},
        {"order of a missing pattern", [](Xmsong& x) { x.orders[1] = 2; }},
        {"restart past the orders", [](Xmsong& x) { x.restart = 3; }},
        {"pattern of 0 rows", [](Xmsong& x) { x.patterns[1].rows = 0; }},
        {"cells not rows x channels", [](Xmsong& x) { x.patterns[0].cells.pop_back(); }},
        {"note 98", [](Xmsong& x) { x.cell(0, 1, 0).note = 98; }},
        {"missing instrument", [](Xmsong& x) { x.cell(0, 1, 0).instrument = 2; }},
        {"volume column 0x05", [](Xmsong& x) { x.cell(0, 1, 0).volume = 0x05; }},
        {"envelope of one point", [](Xmsong& x) { x.instruments[0].points = 1; }},
        {"envelope not from tick 0", [](Xmsong& x) { x.instruments[0].envx[0] = 1; }},
        {"envelope going back", [](Xmsong& x) { x.instruments[0].envx[2] = 3; }},
        {"envelope volume 65", [](Xmsong& x) { x.instruments[0].envy[1] = 65; }},
        {"sustain past the points", [](Xmsong& x) { x.instruments[0].sustain = 3; }},
        {"vibrato depth 16", [](Xmsong& x) { x.instruments[0].vibdepth = 16; }},
        {"fadeout 4096", [](Xmsong& x) { x.instruments[0].fadeout = 4096; }},
        {"empty sample", [](Xmsong& x) { x.instruments[0].data.clear(); }},
        {"loop past the end", [](Xmsong& x) { x.instruments[0].looplen = 49; }},
        {"relative note 96", [](Xmsong& x) { x.instruments[0].relnote = 96; }},
    };
    for (const auto& c : cases) {
        Xmsong x = smallsong();
        c.spoil(x);
        char why[200] = "";
        EXPECT_EQ(x.check(why, sizeof why), 1) << c.name << ": accepted";
        // why starts as an empty string, so a first character other than 0 must come from check.
        EXPECT_NE(why[0], 0) << c.name << ": no cause given";
    }
}

// ---- the demo's songs and effects

TEST(Songs, EachRendersToMusicOfAtLeastThirtySeconds)
{
    for (std::string song : {"TOWN.XM", "WORLD.XM", "HOUSE.XM", "GROVE.XM"}) {
        Pcmclip c;
        std::string path = "MUSIC/" + song;
        // The limit is 600 seconds. A song that does not come round to its loop within it fails on
        // looped, whatever its length.
        ASSERT_EQ(c.render(path.c_str(), 44100, 600), 0) << song;
        EXPECT_EQ(c.looped, 1) << song << ": ends where it loops";
        EXPECT_GE(c.seconds(), 30) << song << ": plays " << c.seconds() << " s before it loops";
        EXPECT_GT(c.rms(), 0.05) << song << ": loudness";
        // A 16-bit sample goes up to 32767, so a peak under 32700 leaves a little room and shows
        // that the mix is not cut off at the top.
        EXPECT_LT(c.peak(), 32700) << song << ": peak " << c.peak() << " (clipping)";
        // Measures how much of the sound lies where small speakers and ears take it in; rumble or
        // hiss alone would have a low share.
        double band = c.band(60, 5000);
        EXPECT_GT(band, 0.8) << song << ": share of the sound in 60 Hz - 5 kHz: " << band;
        std::vector<double> loud;
        c.loudness(1.0, loud);
        // Loudness is taken second by second, so a gap shows even when the average over the song
        // is good. The first second is left out.
        for (size_t i = 1; i < loud.size(); i++)
            EXPECT_GT(loud[i], 0.01) << song << ": silent second " << i << " (" << loud[i] << ")";
    }
}

// The demo's Ogg song, made by vekmusic from the grove's module, is that
// music: as long, as loud, the same colour and key.
TEST(Songs, TheOggSongIsTheModuleItWasMadeFrom)
{
    Pcmclip ogg, xm;
    ASSERT_EQ(ogg.render("MUSIC/SPRING.OGG", 44100, 600), 0);
    ASSERT_EQ(xm.render("MUSIC/GROVE.XM", 44100, 600), 0);
    EXPECT_EQ(ogg.looped, 1);
    EXPECT_NEAR(ogg.seconds(), xm.seconds(), 0.05);
    EXPECT_NEAR(ogg.rms(), xm.rms(), 0.01);
    std::vector<double> op, xp, ob, oc, xb, xc;
    // profile works from the spectrum, so spectrum is called first for each clip. The two songs
    // are then compared by likeness and not sample by sample, since Ogg Vorbis does not give back
    // the exact samples it was made from.
    ogg.spectrum(op);
    xm.spectrum(xp);
    ogg.profile(op, ob, oc);
    xm.profile(xp, xb, xc);
    EXPECT_GT(likeness(ob, xb), 0.95) << "colour";
    EXPECT_GT(likeness(oc, xc), 0.95) << "key";
}

TEST(Effects, EachLoadsThroughAllegroAsAShortSound)
{
    const struct {
        const char* name;
        double shortest, longest;
    } cases[] = {
        {"sfx/popup.wav", 0.05, 0.3},
        {"sfx/popdown.wav", 0.05, 0.3},
        {"sfx/select.wav", 0.02, 0.2},
        {"sfx/thunder.wav", 2, 8},
    };
    for (const auto& c : cases) {
        // Loaded directly and not through playSound, so the sample can be measured and is this
        // test's to destroy.
        SAMPLE* s = load_wav(c.name);
        ASSERT_NE(s, nullptr) << c.name << ": load_wav";
        // len counts sample frames and not bytes, so dividing by the rate gives seconds.
        double seconds = (double)s->len / s->freq;
        EXPECT_EQ(s->bits, 16) << c.name << ": bits";
        EXPECT_EQ(s->stereo, 0) << c.name << ": mono";
        EXPECT_GE(seconds, c.shortest) << c.name << ": " << seconds << " s";
        EXPECT_LE(seconds, c.longest) << c.name << ": " << seconds << " s";
        int peak = 0;
        // Allegro keeps 16-bit samples unsigned with silence at 32768, so the height of a sample
        // is its distance from there. A peak over 8000 is about a quarter of the full range.
        for (unsigned long i = 0; i < s->len; i++)
            peak = std::max(peak, std::abs((int)((unsigned short*)s->data)[i] - 32768));
        EXPECT_GT(peak, 8000) << c.name << ": it sounds";
        destroy_sample(s);
    }
}

// ---- the tools refuse broken sources

// Runs a tool of the build on a source written into a scratch folder; gives
// its exit status and standard error.
int runtool(const char* tool, const std::string& source, const std::string& args, std::string& err)
{
    std::string dir = testdir() + "/tooltest";
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the whole source is on disk
    // before the tool starts. The name in.txt is the one the expected messages begin with.
    std::ofstream(dir + "/in.txt", std::ios::binary) << source;
    // The paths go to the shell without quotes, so the test's folder and args must hold no spaces.
    // Only standard error is sent to a file.
    std::string cmd = std::string(VEK_RUN VEK_BUILD_DIR) + "/" + tool + " " + dir + "/in.txt " + args + " 2> " + dir + "/err";
    int status = system(cmd.c_str());
    err = readfile(dir + "/err");
    // A command that did not end by exiting gives -1, which is neither the 0 nor the 1 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The refusal test replaces these lines by number, 1 to 10, and expects the same numbers in the
// messages, so a line added here shifts that whole table. Track m has 4 + 1 + 3 = 8 rows; track d
// has 2, which are repeated to fill the pattern.
const char goodscore[] = "song Test\n"
                         "instrument lead wave=square env=0:0,2:64*,10:0\n"
                         "instrument kick\n"
                         "  layer wave=sine from=150 to=50 len=0.2 decay=0.05\n"
                         "track m lead\n"
                         "  C-4 . F#4 . | === ...\n"
                         "track d -\n"
                         "  kick .\n"
                         "pattern p m d\n"
                         "order p p\n";

TEST(Tools, VekmusicCompilesAScoreTheSameEveryTime)
{
    std::string err, out = testdir() + "/tooltest/out.xm";
    ASSERT_EQ(runtool("vekmusic", goodscore, out, err), 0) << err;
    // Read before the second run, which writes to the same path.
    std::string first = readfile(out);
    ASSERT_EQ(runtool("vekmusic", goodscore, out, err), 0) << err;
    EXPECT_EQ(readfile(out), first) << "two builds of one score give the same module";
    Pcmclip c;
    ASSERT_EQ(c.render(out.c_str(), 44100, 60), 0);
    // 2.5 / 125 s a tick and 6 ticks a row make the 16 rows 1.92 s long.
    EXPECT_NEAR(c.seconds(), 16 * 6 * 2.5 / 125, 0.02) << "two patterns of 8 rows at speed 6, tempo 125";
}

// Every kind of instrument sounds at the note it is played: a looped wave
// (a chorus loop, whose cycles may be stored shorter, too) and a one-shot
// at each of its rates; a one-shot at a lower rate is stored smaller.
TEST(Tools, VekmusicTunesEveryKindOfInstrumentToItsNote)
{
    // The size limits tell the rates apart: one second of 16-bit samples is 66904 bytes at 33452
    // Hz, 33452 at 16726 Hz and 16726 at 8363 Hz, each just under its row's limit. A one-shot
    // stored at a higher rate than it asks for would go over.
    const struct {
        const char* name;
        const char* instrument;
        double hz;    // the loudest pitch of the note played, A-3
        long largest; // bytes of the module at most
    } cases[] = {
        {"a plain loop", "instrument i wave=saw harmonics=8", 220, 4000},
        {"a chorus loop", "instrument i wave=saw harmonics=8 chorus=128", 220, 36000},
        {"a chorus loop with many overtones", "instrument i wave=saw harmonics=100 chorus=16", 220, 12000},
        {"a one-shot", "instrument i base=A-3\n  layer wave=sine from=220 len=1", 220, 70000},
        {"a one-shot at half the rate", "instrument i base=A-3 rate=16726\n  layer wave=sine from=220 len=1", 220, 36000},
        {"a one-shot at a quarter", "instrument i base=A-3 rate=8363\n  layer wave=sine from=220 len=1", 220, 20000},
    };
    for (const auto& c : cases) {
        std::string score = std::string("song Tune\n") + c.instrument + "\ntrack t i\n  A-3 ...............\n" +
                            "pattern p t\norder p\n";
        std::string err, out = testdir() + "/tooltest/tune.xm";
        ASSERT_EQ(runtool("vekmusic", score, out, err), 0) << c.name << ": " << err;
        EXPECT_LE((long)fs::file_size(out), c.largest) << c.name << ": the module's size";
        Pcmclip clip;
        ASSERT_EQ(clip.render(out.c_str(), 44100, 60), 0) << c.name;
        std::vector<double> power;
        clip.spectrum(power);
        // Entry 0 is the constant part of the signal and no pitch, so the search starts at 1.
        // Subtracting power.begin() keeps the index right all the same.
        size_t top = std::max_element(power.begin() + 1, power.end()) - power.begin();
        // Entry n stands for n * frequency / SPECTRUM_SIZE Hz. The tolerance of 3 percent is 6.6
        // Hz at 220, and the next semitone is about 13 Hz away, so an instrument a semitone out
        // fails.
        double hz = (double)top * clip.frequency / SPECTRUM_SIZE;
        EXPECT_NEAR(hz, c.hz, c.hz * 0.03) << c.name << ": the loudest pitch";
    }
}

TEST(Tools, VekmusicRefusesBrokenScoresNamingTheLine)
{
    const struct {
        const char* name;
        int line;           // the line of goodscore it replaces (0: a new first line)
        const char* change;
        const char* message;
    } cases[] = {
        {"unknown word", 0, "tune 5", "in.txt:1: unknown word"},
        {"song without a name", 1, "song", "in.txt:1: expected: song NAME"},
        {"song name too long", 1, "song A name of twenty-ones", "in.txt:1: expected: song NAME"},
        {"unknown wave", 2, "instrument lead wave=sawtooth", "in.txt:2: instrument lead: wave"},
        {"unknown instrument key", 2, "instrument lead colour=red", "in.txt:2: instrument lead: unknown key"},
        {"envelope backwards", 2, "instrument lead env=0:0,5:64,3:0", "in.txt:2: instrument lead: env"},
        {"two sustains", 2, "instrument lead env=0:0*,5:64*", "in.txt:2: instrument lead: env"},
        {"instrument twice", 3, "instrument lead", "in.txt:3: instrument lead is defined twice"},
        {"a one-shot's rate that is no octave of 8363 Hz", 3, "instrument kick rate=22050",
         "in.txt:3: instrument kick: rate is 33452, 16726 or 8363"},
        {"a rate for a looped wave", 2, "instrument lead wave=square rate=16726 env=0:0,2:64*,10:0",
         "in.txt:2: instrument lead: rate is for a one-shot"},
        {"bad layer key", 4, "  layer wave=sine colour=red", "in.txt:4: instrument kick: unknown layer key"},
        {"layer out of range", 4, "  layer len=100", "in.txt:4: instrument kick: len must be"},
        {"unknown instrument", 5, "track m leed", "in.txt:5: track m: unknown instrument"},
        {"bad note", 6, "  C-4 . H-4 . | === ...", "in.txt:6: track m: \"H-4\""},
        {"E sharp", 6, "  C-4 . E#4 . | === ...", "in.txt:6: track m: \"E#4\""},
        {"chord too wide", 6, "  C-4+E-4 . F#4 . | === ...", "in.txt:6: track m: \"C-4+E-4\" sounds more"},
        {"bad volume", 6, "  C-4@65 . F#4 . | === ...", "in.txt:6: track m: volume"},
        {"bad effect", 6, "  C-4!AXY . F#4 . | === ...", "in.txt:6: track m: effect"},
        {"note without instrument", 8, "  kick C-4", "in.txt:8: track d: the note C-4 needs an instrument"},
        {"uneven tracks", 8, "  kick ..", "in.txt:9: pattern p: track d has 3 rows"},
        {"unknown track", 9, "pattern p m e", "in.txt:9: pattern p: unknown track"},
        {"transposed too far", 9, "pattern p m+60 d", "in.txt:9: pattern p: \"m+60\""},
        {"transposed off the keyboard", 9, "pattern p m+48 d", "in.txt:9: pattern p: track m moved by 48"},
        {"unknown pattern", 10, "order p q", "in.txt:10: order: unknown pattern"},
        {"indented with nothing above", 1, "song Test\n  C-4", "in.txt:2: an indented line"},
        {"no order", 10, "speed 6", "no order list"},
        {"speed 0", 10, "speed 0", "in.txt:10: expected: speed N"},
    };
    for (const auto& c : cases) {
        std::istringstream in(goodscore);
        std::string score = c.line ? "" : std::string(c.change) + "\n", line;
        for (int n = 1; std::getline(in, line); n++)
            score += (n == c.line ? std::string(c.change) : line) + "\n";
        std::string err, out = testdir() + "/tooltest/bad.xm";
        // Removes what an earlier row or run may have left, so a file found afterwards can only
        // have been written by this run.
        fs::remove(out);
        EXPECT_EQ(runtool("vekmusic", score, out, err), 1) << c.name << ": exit status; " << err;
        EXPECT_EQ(lines(err), 1) << c.name << ": one line expected, got: " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
        EXPECT_FALSE(fs::exists(out)) << c.name << ": no module is written";
    }
}

TEST(Tools, VeksfxMakesEffectsAndRefusesBrokenParameters)
{
    std::string err, dir = testdir() + "/tooltest/sfx";
    // The output folder does not exist when the tool starts, so a good run also shows that the
    // tool makes it.
    fs::remove_all(dir);
    ASSERT_EQ(runtool("veksfx", "effect a.wav rate=11025\n  layer wave=noise len=0.1\n", dir, err), 0) << err;
    SAMPLE* s = load_wav((dir + "/a.wav").c_str());
    ASSERT_NE(s, nullptr) << "the effect loads through Allegro";
    // 0.1 * 11025 is 1102.5 frames, which is rounded up to 1103.
    EXPECT_EQ((int)s->len, 1103) << "0.1 s at 11025 Hz";
    EXPECT_EQ(s->freq, 11025);
    destroy_sample(s);
    const struct {
        const char* name;
        const char* source;
        const char* message;
    } cases[] = {
        {"a folder in the name", "effect ../a.wav\n  layer len=0.1\n", "in.txt:1:"},
        {"not a wav name", "effect a.mp3\n  layer len=0.1\n", "in.txt:1:"},
        {"bad rate", "effect a.wav rate=3\n  layer len=0.1\n", "in.txt:1:"},
        {"layer before an effect", "  layer len=0.1\n", "in.txt:1:"},
        {"bad layer key", "effect a.wav\n  layer shape=round\n", "in.txt:2: unknown layer key"},
        {"no layers", "effect a.wav\n", "has no layers"},
        {"twice", "effect a.wav\n  layer len=0.1\neffect a.wav\n  layer len=0.1\n", "in.txt:3: effect a.wav is defined twice"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runtool("veksfx", c.source, dir, err), 1) << c.name << ": exit status; " << err;
        EXPECT_EQ(lines(err), 1) << c.name << ": one line expected, got: " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": expected \"" << c.message << "\" in: " << err;
    }
}

} // namespace
