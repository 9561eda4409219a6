// Saved games: the file's layout byte for byte, its length, a round trip
// that gives back every saved field, saving over a save, and damaged files
// (cut short, absurd counts, names without their NUL, path names, foreign
// items) refused by the loader with the game left exactly as it was.
#include "testgame.h"
#include "gfx/Gfx.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "shell/Vekstate.h"
#include "sound/Soundsys.h"
#include "state/gamevars.h"
#include "state/savefile.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The whole field is zeroed before the text goes in, so no bytes of an earlier, longer name stay
// behind the NUL. snprintf cuts a text that is too long to size - 1 characters and still ends it.
void setname(char* field, size_t size, const char* text)
{
    memset(field, 0, size);
    snprintf(field, size, "%s", text);
}
// f has to be a true array: sizeof a pointer would give the pointer's size and cut the name there.
#define SETNAME(f, t) setname(f, sizeof f, t)

Item item(const char* name)
{
    Item i{};
    SETNAME(i.name, name);
    return i;
}

Scriptvars var(const char* name, int32_t value)
{
    Scriptvars v{};
    SETNAME(v.name, name);
    v.value = value;
    return v;
}

// A failed read is an EXPECT because gtest's ASSERT macros return without a value and so do not
// compile in a function that returns one. The caller goes on with whatever was read, and its own
// comparison then fails too.
std::vector<unsigned char> bytesof(const char* path)
{
    std::vector<unsigned char> data;
    EXPECT_EQ(readwhole(path, data), 0) << path;
    return data;
}

// The string is built from a begin and an end, so the many zero bytes of a save do not end it
// early.
void writebytes(const char* path, const std::vector<unsigned char>& data)
{
    writefile(path, std::string(data.begin(), data.end()));
}

// Overwrites four bytes in the machine's own byte order. memcpy is used because the fields of a
// save lie at unaligned offsets, such as 118 for the variable count of a party of two. at + 4 must
// not pass the end of f.
void put32(std::vector<unsigned char>& f, size_t at, int32_t v)
{
    memcpy(&f[at], &v, 4);
}

// The field is cleared first, so a short text is followed by NULs up to the field's end. The text
// must be shorter than size: at exactly size it would have no NUL, and beyond that it would run
// into the next field.
void puttext(std::vector<unsigned char>& f, size_t at, size_t size, const char* text)
{
    memset(&f[at], 0, size);
    memcpy(&f[at], text, strlen(text));
}

// The fixture keeps copies of the shared game state that these tests overwrite and puts them back
// afterwards, since gamevars, soundsys and map are globals that outlive a test. A test typically
// builds a state with golden() or busy(), saves it, moves away with elsewhere(), and loads or
// checks from there.
class Save : public ::testing::Test {
protected:
    std::vector<Item> items;
    std::vector<Player> party;
    std::vector<Scriptvars> vars;
    uint8_t inventory[INVSLOTS], invcount[INVSLOTS];
    char songname[SONGNAME];

    void SetUp() override
    {
        items = gamevars.items;
        party = gamevars.party;
        vars = gamevars.vars.all();
        memcpy(inventory, gamevars.inventory, INVSLOTS);
        memcpy(invcount, gamevars.invcount, INVSLOTS);
        memcpy(songname, soundsys.songname, SONGNAME);
        fs::remove_all("saves");
        // Entry 0 stays because a 0 in an inventory slot means the slot is empty. The four names
        // become items 1 to 4, so the table has 5 entries and 5 is the first number a save may not
        // use.
        gamevars.items.resize(1);
        for (const char* n : {"Key", "Coin", "Map", "Lamp"})
            gamevars.items.push_back(item(n));
    }
    void TearDown() override
    {
        // This comes first because elsewhere() itself overwrites the party, variables, inventory
        // and song name; called later, it would undo the restoring below. It also leaves the game
        // on a small plain map, since the map is not among the kept copies.
        elsewhere();
        gamevars.items = items;
        gamevars.party = party;
        gamevars.vars = vars;
        memcpy(gamevars.inventory, inventory, INVSLOTS);
        memcpy(gamevars.invcount, invcount, INVSLOTS);
        memcpy(soundsys.songname, songname, SONGNAME);
        particlefx = 0;
        // One test leaves a plain file named saves; remove_all takes that away as well as a
        // folder.
        fs::remove_all("saves");
    }

public:
    // The game of tests/fixtures/saves/layout.txt.
    static void golden()
    {
        // Nearly every field gets a value of its own, so two fields written in swapped order show
        // up as wrong bytes. Values such as 300 and 0x01020304 also show the byte order, and
        // proplist is marked at both ends to fix its extent. A change here needs the same change
        // in layout.txt.
        Player ann;
        SETNAME(ann.name, "Ann");
        ann.str = 11;
        ann.dex = 12;
        ann.wis = 13;
        ann.hp = 300;
        ann.maxhp = 301;
        ann.mp = 5;
        ann.maxmp = 6;
        ann.lv = 7;
        ann.sprite = 8;
        ann.spare = 0x01020304;
        ann.prop1 = 21;
        ann.prop2 = 22;
        ann.prop3 = 23;
        ann.prop4 = 24;
        ann.proplist[0] = 31;
        ann.proplist[19] = 32;
        gamevars.party = {ann};
        gamevars.vars = {var("door", -2)};
        memset(gamevars.inventory, 0, INVSLOTS);
        memset(gamevars.invcount, 0, INVSLOTS);
        gamevars.inventory[0] = 1;
        gamevars.inventory[5] = 2;
        gamevars.invcount[5] = 2;
        SETNAME(soundsys.songname, "TOWN.XM");

        Mapfile m;
        SETNAME(m.title, "Golden");
        SETNAME(m.scriptname, "G.TXT");
        m.ground[0] = 5;
        m.ground[129] = 7;
        m.upper[16383] = 9;
        m.collision[2 * MAPW + 3] = 1;
        m.add("hero", 10, 12);
        m.add("npc", 20, 30, 300, 0, 1, 1, 1, 6);
        m.write("GOLDEN.VEK");
        // The entities belong to the loaded map, so facing and speed are changed after this call;
        // set earlier, they would go to the map being left.
        freshmap("GOLDEN.VEK");
        particlefx = 2;
        map.entities[0].facing = 9;
        map.entities[0].speed = 4;
        // A negative speed shows how the sign is stored. The loader refuses speeds below 1, so
        // this game is good for saving and comparing, not for loading back.
        map.entities[1].speed = -3;
    }

    // A game in the middle of things: two members, three variables, gaps in
    // the inventory, weather, an entity half-way through a step with its
    // target cell reserved, a trail mark and changed speeds.
    static void busy()
    {
        // Values at the upper end, such as 65535 for maxmp and 2147483647 for a variable, show a
        // field that is stored too narrow or with the wrong sign. Offsets(2, 3) in the damage
        // tests relies on exactly these two members and three variables.
        Player a, b;
        SETNAME(a.name, "Ada");
        SETNAME(b.name, "Bo");
        a.hp = 17;
        a.proplist[7] = 99;
        b.str = 250;
        b.maxmp = 65535;
        b.sprite = 3;
        b.spare = 0xfffffffe;
        gamevars.party = {a, b};
        gamevars.vars = {var("first", 1), var("second", -7), var("third", 2147483647)};
        memset(gamevars.inventory, 0, INVSLOTS);
        memset(gamevars.invcount, 0, INVSLOTS);
        gamevars.inventory[0] = 2;
        gamevars.inventory[4] = 4;
        gamevars.invcount[4] = 9;
        gamevars.inventory[19] = 1;
        SETNAME(soundsys.songname, "TOWN.XM");

        Mapfile m;
        SETNAME(m.title, "Busy");
        m.ground[5 * MAPW + 5] = 248;
        m.upper[7] = 3;
        m.collision[MAPW + 1] = 1;
        m.add("hero", 10, 10);
        m.add("walker", 20, 20, 2);
        m.add("ghost", 30, 30, 0, 0, 1, 0, 0, 3);
        m.write("SAVEA.VEK");
        freshmap("SAVEA.VEK");
        particlefx = 1;
        // Three ticks at 2 pixels each put the walker 6 pixels into its step to the right, from
        // column 20 to 21. The other entities' speeds are changed after the ticks, so they play no
        // part in them.
        map.entities[1].moveright(1);
        runticks(3);
        // This goes into the live map and not into SAVEA.VEK, so after a load it can have come
        // only from the save.
        map.ground[6 * MAPW + 6] = 250;
        map.entities[2].speed = 7;
        map.entities[0].facing = 6;
        map.entities[0].speed = 4;
    }

    // Somewhere else entirely, to load back from.
    static void elsewhere()
    {
        // The state differs from busy() in map, party, variables, inventory, song and weather, so
        // a field the loader forgets keeps a value that the comparison notices. It has one member,
        // no variables and two entities, counts that the length checks of other tests build on.
        Mapfile m;
        SETNAME(m.title, "Elsewhere");
        m.add("other", 50, 50);
        m.add("thing", 51, 50);
        m.write("SAVEB.VEK");
        freshmap("SAVEB.VEK");
        gamevars.party = {Player()};
        gamevars.vars.clear();
        memset(gamevars.inventory, 0, INVSLOTS);
        memset(gamevars.invcount, 0, INVSLOTS);
        SETNAME(soundsys.songname, "WORLD.XM");
        particlefx = 0;
    }
};

TEST_F(Save, TheFileIsTheLayoutByteForByte)
{
    std::ifstream in(VEK_FIXTURES "/saves/layout.txt");
    ASSERT_TRUE(in) << "tests/fixtures/saves/layout.txt";
    std::vector<unsigned char> expected;
    std::string line;
    while (std::getline(in, line)) {
        // Everything from a # on is dropped. Without one, find gives npos and substr keeps the
        // whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        if (!(words >> first))
            continue;
        // The length line must come before the byte lines: it sizes the buffer, and until then
        // every offset fails the bounds check below. Bytes that no later line names are expected
        // to be 0.
        if (first == "length") {
            size_t n;
            words >> n;
            expected.assign(n, 0);
            continue;
        }
        // The offset is decimal and the bytes after it are hexadecimal. They fill consecutive
        // places, so a line "4 41 6e" would set byte 4 to 0x41 and byte 5 to 0x6e.
        size_t at = std::stoul(first);
        std::string hex;
        while (words >> hex) {
            ASSERT_LT(at, expected.size()) << "layout.txt: byte " << at << " past the length: " << line;
            expected[at++] = std::stoul(hex, nullptr, 16);
        }
    }
    golden();
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    std::vector<unsigned char> got = bytesof("saves/slot1.sav");
    // The lengths are compared first and fatally, because the loop below indexes both buffers by
    // the length of got.
    ASSERT_EQ(got.size(), expected.size()) << "file length " << got.size() << ", expected " << expected.size();
    for (size_t i = 0; i < got.size(); i++)
        ASSERT_EQ(got[i], expected[i]) << "byte " << i << " is " << (int)got[i] << ", expected " << (int)expected[i];
}

TEST_F(Save, TheLengthIs82Plus57PPlus44VPlus49220Plus29E)
{
    // The first two cases differ only in entities, which isolates the 29 bytes of one. The last
    // gives 82 + 57 * 7 + 44 * 5 + 49220 + 29 * 9 = 50182 bytes.
    const struct {
        int members, vars, entities;
    } cases[] = {{1, 0, 1}, {1, 0, 4}, {3, 2, 1}, {7, 5, 9}};
    for (const auto& c : cases) {
        Mapfile m;
        for (int i = 0; i < c.entities; i++)
            m.add(("e" + std::to_string(i)).c_str(), 10 + i, 10);
        m.write("LEN.VEK");
        freshmap("LEN.VEK");
        gamevars.party.assign(c.members, Player());
        gamevars.vars.clear();
        for (int i = 0; i < c.vars; i++)
            gamevars.vars.push_back(var(("v" + std::to_string(i)).c_str(), i));
        ASSERT_EQ(gamevars.savegame("saves/slot4.sav"), 0);
        uint64_t formula = 82 + 57 * c.members + 44 * c.vars + 49220 + 29 * c.entities;
        uint64_t size = fs::file_size("saves/slot4.sav");
        EXPECT_EQ(size, formula) << c.members << " members, " << c.vars << " variables, " << c.entities
                                 << " entities: " << size << " bytes, expected " << formula;
        // The formula is held against both the file on disk and savelength, so the two cannot
        // drift apart unnoticed.
        EXPECT_EQ(savelength(c.members, c.vars, c.entities), formula) << "savelength for the same counts";
    }
}

TEST_F(Save, ARoundTripGivesBackEverySavedField)
{
    busy();
    json before = statejson();
    std::string song = soundsys.songname;
    // Guards the test's own premise: unless the walker is caught in mid-step, the check that
    // loading clears the offsets proves nothing.
    ASSERT_EQ(before["entities"][1]["xoff"], 6) << "the walker should be 6 pixels into its step";
    ASSERT_EQ(gamevars.savegame("saves/slot2.sav"), 0);
    elsewhere();
    ASSERT_EQ(gamevars.loadgame("saves/slot2.sav"), 0);
    json after = statejson();

    for (const char* field : {"party", "vars", "inventory", "invcount", "particlefx"})
        EXPECT_EQ(after[field], before[field]) << field << " after loading: " << after[field] << "\nexpected "
                                               << before[field];
    for (const char* field : {"title", "scriptname", "tilename", "backname", "worldmap", "grids"})
        EXPECT_EQ(after["map"][field], before["map"][field]) << "map " << field << " differs after loading";
    EXPECT_EQ(std::string(soundsys.songname), song) << "song name after loading";

    // Every entity stands on the cell it was on (or leaving), offsets and
    // step cleared; only the player may trigger.
    ASSERT_EQ(after["entities"].size(), before["entities"].size());
    // The expected entity is the one from before with the step taken out: its cell stays the one
    // it was leaving, and the offsets and step become 0. All its other fields must match exactly.
    for (size_t i = 0; i < before["entities"].size(); i++) {
        json want = before["entities"][i];
        want["xoff"] = 0;
        want["yoff"] = 0;
        want["step"] = 0;
        want["cantrigger"] = i == 0 ? 1 : 0;
        EXPECT_EQ(after["entities"][i], want) << "entity " << i << " after loading";
    }
    // The collision grid is saved as it stood, so the reservation outlives the step that made it,
    // even though the walker itself is back at column 20 with no step under way.
    EXPECT_EQ(map.collision[20 * MAPW + 21], 2) << "the cell the walker was stepping into stays reserved";
    EXPECT_EQ(map.ground[6 * MAPW + 6], 250) << "the trail mark is saved";
    EXPECT_EQ(after["map"]["draworder"], json({0, 1, 2})) << "draworder after loading";
    EXPECT_EQ(map.entities[0].sprite, before["entities"][0]["sprite"].get<int>())
        << "the player keeps its saved sprite, not the lead member's";
}

TEST_F(Save, AWorldMapIsAWorldMapAgain)
{
    // The map file sets no world map flag, just the name of its tile sheet, so a sheet of that
    // name has to exist. The test tiles serve when there is none.
    if (!fs::exists("GFX/WORLDMAP.PCX"))
        fs::copy_file("GFX/TESTTILES.PCX", "GFX/WORLDMAP.PCX");
    Mapfile m;
    SETNAME(m.tilename, "WORLDMAP.PCX");
    m.add("hero", 10, 10);
    m.write("WORLDT.VEK");
    freshmap("WORLDT.VEK");
    ASSERT_EQ(map.worldmap, 1);
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    elsewhere();
    // Makes sure the flag was really dropped in between; otherwise the last check could pass on a
    // leftover value.
    ASSERT_EQ(map.worldmap, 0);
    ASSERT_EQ(gamevars.loadgame("saves/slot1.sav"), 0);
    EXPECT_EQ(map.worldmap, 1) << "worldmap after loading a save of the world map";
}

// What the game can play it can save and load again: a map in a subfolder of
// MAPS/, reached by a script, with its script, pictures and song in
// subfolders of their folders.
TEST_F(Save, AMapWithItsFilesInSubfoldersPlaysSavesAndLoadsAgain)
{
    for (const char* dir : {"MAPS/sub", "GFX/sub", "MUSIC/sub"})
        fs::create_directories(dir);
    fs::copy_file("GFX/TESTTILES.PCX", "GFX/sub/T.PCX", fs::copy_options::overwrite_existing);
    fs::copy_file("GFX/TESTBG.PCX", "GFX/sub/B.PCX", fs::copy_options::overwrite_existing);
    // Without sound or without the song file, the checks on the song are left out and the rest of
    // the test still runs.
    int sound = !soundsys.disabled && fs::exists("MUSIC/TOWN.XM");
    if (sound)
        fs::copy_file("MUSIC/TOWN.XM", "MUSIC/sub/TOWN.XM", fs::copy_options::overwrite_existing);
    Mapfile m;
    SETNAME(m.scriptname, "sub/S.TXT");
    SETNAME(m.tilename, "sub/T.PCX");
    SETNAME(m.backname, "sub/B.PCX");
    m.add("hero", 10, 10);
    m.add("sage", 10, 11);
    m.write("sub/R.VEK");
    writefile("MAPS/sub/S.TXT", "object sage { int met 1 }\n=EOF=\n");
    writefile("MAPS/TEST.TXT", "object thing { changemap sub/R.VEK 0 changemusic sub/TOWN.XM }\n=EOF=\n");
    elsewhere();
    // Points the live map at the script just written, whose object is named after the entity
    // "thing" that elsewhere() puts at index 1.
    SETNAME(map.scriptname, "TEST.TXT");
    testing::internal::CaptureStderr();
    // Entity 1 is the one whose script runs, here the thing and after the load the sage. The ticks
    // then carry out changemap and changemusic. What the script engine prints is kept in said to
    // explain a failure further down.
    scriptme = 1;
    paused = 2;
    runticks(3);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(map.tilename, "sub/T.PCX") << "the script's changemap: " << said;
    if (sound) {
        EXPECT_STREQ(soundsys.songname, "sub/TOWN.XM") << said;
    }
    ASSERT_EQ(gamevars.savegame("saves/slot3.sav"), 0) << said;
    elsewhere();
    ASSERT_EQ(gamevars.loadgame("saves/slot3.sav"), 0) << "a save of what plays loads again";
    EXPECT_STREQ(map.scriptname, "sub/S.TXT");
    EXPECT_STREQ(map.tilename, "sub/T.PCX");
    EXPECT_STREQ(map.backname, "sub/B.PCX");
    if (sound) {
        EXPECT_STREQ(soundsys.songname, "sub/TOWN.XM");
        EXPECT_NE(soundsys.stream, nullptr) << "the song in the subfolder plays again";
    }
    // The script in its subfolder runs when the sage is talked to.
    gamevars.vars.clear();
    scriptme = 1;
    paused = 2;
    runticks(3);
    // The variables were cleared, so index 0 means that "met" is the first one made since, and
    // only the sage's script makes it.
    EXPECT_EQ(scripting.findvar("met"), 0) << "the script of the loaded map ran";
    // The song is stopped and the map left before the folders holding their files are removed.
    soundsys.stopSong();
    elsewhere();
    for (const char* dir : {"MAPS/sub", "GFX/sub", "MUSIC/sub"})
        fs::remove_all(dir);
    fs::remove("saves/slot3.sav");
}

TEST_F(Save, LoadingStartsTheSavedSongFromItsBeginning)
{
    busy();
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    if (soundsys.disabled || !fs::exists("MUSIC/TOWN.XM"))
        GTEST_SKIP() << "no sound or no MUSIC/TOWN.XM in this run";
    // The very song named in the save is started and played for 80 ticks, so the load has to
    // restart it even though the right song is already playing. No tick runs between the load and
    // the check, so the position must still be exactly 0.
    soundsys.stopSong();
    soundsys.startSong("TOWN.XM", 0);
    runticks(80);
    ASSERT_EQ(gamevars.loadgame("saves/slot1.sav"), 0);
    ASSERT_NE(soundsys.stream, nullptr) << "the saved song is playing";
    EXPECT_EQ(al_duh_get_position(soundsys.stream), 0) << "the song starts again from its beginning";
}

TEST_F(Save, SavingOverASaveLeavesOnlyTheNewOne)
{
    busy();
    ASSERT_EQ(gamevars.savegame("saves/slot3.sav"), 0) << "the saves folder is made when missing";
    elsewhere();
    gamevars.vars = {var("only", 5)};
    ASSERT_EQ(gamevars.savegame("saves/slot3.sav"), 0);
    uint64_t size = fs::file_size("saves/slot3.sav");
    // The first save has 82 + 114 + 132 + 49220 + 87 = 49635 bytes, the second 82 + 57 + 44 +
    // 49220 + 58 = 49461. Writing over the old file without cutting it would leave 174 stale bytes
    // at the end.
    EXPECT_EQ(size, savelength(1, 1, 2)) << "the second, shorter save: " << size << " bytes";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("saves"))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"slot3.sav"}) << "nothing but the slot is left in saves/";
    // Back to the first game before loading, so the title and variable checked below can come only
    // from the file.
    busy();
    ASSERT_EQ(gamevars.loadgame("saves/slot3.sav"), 0);
    // Compares just the nine letters of the title and not the padding behind them.
    EXPECT_EQ(std::string(map.title, 9), "Elsewhere") << "the map of the second save";
    ASSERT_EQ(gamevars.vars.size(), 1u);
    EXPECT_STREQ(gamevars.vars[0].name, "only");
}

TEST_F(Save, AFailedSaveLeavesTheOldOneAsItWas)
{
    busy();
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    std::vector<unsigned char> old = bytesof("saves/slot1.sav");
    elsewhere();
    // A file size limit: the write fails (it does not end the game) and
    // the half-written temporary file goes.
    std::string said;
    {
        // The save would take 82 + 57 + 49220 + 58 = 49417 bytes, so the limit stops it part-way.
        Filelimit limit(20000);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gamevars.savegame("saves/slot1.sav"), 1) << "a save that cannot be written reports it";
        said = testing::internal::GetCapturedStderr();
    }
    EXPECT_NE(said.find("saves/slot1.sav: not saved: cannot write: File too large"), std::string::npos)
        << "stderr: " << said;
    // EXPECT_TRUE on the comparison keeps a failure from printing two buffers of some 49,000
    // bytes, as EXPECT_EQ would try to.
    EXPECT_TRUE(bytesof("saves/slot1.sav") == old) << "the old save changed";
    EXPECT_EQ(filesin("saves"), std::vector<std::string>{"slot1.sav"}) << "a temporary file stayed";

    fs::remove_all("saves");
    // Now the save fails earlier, because no folder can be made where a file of that name stands.
    writefile("saves", "not a folder");
    testing::internal::CaptureStderr();
    EXPECT_EQ(gamevars.savegame("saves/slot1.sav"), 1) << "saves is a file, not a folder";
    testing::internal::GetCapturedStderr();
}

// Every speed the game or a script can give an entity, 1 and more, is
// saved and loaded, and a step at it ends: at 16 or more in one tick, also
// at the largest speed there is and when the speed grows during a step.
TEST_F(Save, EverySpeedOfOneOrMoreLoadsAndItsStepsEnd)
{
    // A step is 16 pixels long, so the ticks are 16 divided by the speed, rounded up: at speed 3,
    // five ticks cover 15 pixels and the sixth ends the step.
    const struct {
        int32_t speed;
        int ticks; // that the step takes
    } cases[] = {{1, 16}, {3, 6}, {16, 1}, {17, 1}, {1000000000, 1}, {INT32_MAX, 1}};
    for (const auto& c : cases) {
        busy();
        map.entities[2].speed = c.speed;
        ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
        elsewhere();
        ASSERT_EQ(gamevars.loadgame("saves/slot1.sav"), 0) << "speed " << c.speed;
        Mapent& e = map.entities[2];
        ASSERT_EQ(e.speed, c.speed);
        e.moveleft(0);
        int ticks = 0;
        // The cap of 100 turns a step that never ends into a failed check instead of a hung test.
        while (e.step && ticks < 100) {
            e.update();
            ticks++;
        }
        EXPECT_EQ(ticks, c.ticks) << "speed " << c.speed << ": the step took " << ticks << " ticks";
        EXPECT_EQ(e.xoff, 0) << "speed " << c.speed;
        // Two ticks at speed 2 leave 12 pixels to go before the speed changes. With INT32_MAX,
        // adding the speed to the 4 pixels already covered would overflow a 32-bit int, so this
        // case catches arithmetic that sums before it compares.
        e.speed = 2;
        e.moveright(0);
        e.update();
        e.update();
        e.speed = c.speed;
        for (ticks = 0; e.step && ticks < 100; ticks++)
            e.update();
        EXPECT_EQ(e.step, 0) << "speed " << c.speed << " taken 4 pixels into a step: the step ends";
    }
}

// Where the fields of the busy game's save lie.
struct Offsets {
    size_t vcount, vars, inv, copies, song, mappart, script, tiles, back, ecount, ents;
    // The two counts shift all that follows them, so the offsets are built one upon another. For
    // two members and three variables: vcount 118, vars 122, inv 254, copies 274, song 294,
    // mappart 328, ecount 49544 and ents 49548. The map part begins with four names of 16 bytes.
    // These numbers must follow any change of the layout.
    explicit Offsets(int members, int nvars)
    {
        vcount = 4 + 57 * members;
        vars = vcount + 4;
        inv = vars + 44 * nvars;
        copies = inv + 20;
        song = copies + 20;
        mappart = song + 34;
        script = mappart + 16;
        tiles = mappart + 32;
        back = mappart + 48;
        ecount = mappart + 49216;
        ents = mappart + 49220;
    }
};

TEST_F(Save, DamagedFilesAreRefusedAndNothingChanges)
{
    busy();
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    const std::vector<unsigned char> good = bytesof("saves/slot1.sav");
    const Offsets o(2, 3);
    // any marks a case whose fault has no fixed place: with one member too many, the reader takes
    // later fields for member data, and where it stumbles depends on their bytes.
    const size_t len = good.size(), any = (size_t)-1;
    using Mutation = std::function<void(std::vector<unsigned char>&)>;
    // These helpers return a change to be applied later, so the closures capture by value; the
    // parameters are gone by the time the change runs. Text is captured as a pointer, which holds
    // for string literals.
    auto count = [](size_t at, int32_t v) -> Mutation { return [=](auto& f) { put32(f, at, v); }; };
    auto text = [](size_t at, size_t size, const char* t) -> Mutation {
        return [=](auto& f) { puttext(f, at, size, t); };
    };
    // Fills the field to its last byte, leaving no NUL inside it.
    auto unended = [](size_t at, size_t size) -> Mutation {
        return [=](auto& f) { memset(&f[at], 'A', size); };
    };
    auto byte = [](size_t at, int v) -> Mutation { return [=](auto& f) { f[at] = v; }; };
    const struct {
        const char* name;
        Mutation damage;
        size_t at;
        const char* why;
    } cases[] = {
        {"no party", count(0, 0), 0, "party count is 0"},
        {"a negative party", count(0, -1), 0, "party count is -1"},
        {"an absurd party", count(0, 0x7fffffff), 0, "at most"},
        {"one member more than held", count(0, 3), any, ""},
        {"a negative variable count", count(o.vcount, -1), o.vcount, "variable count is -1"},
        {"an absurd variable count", count(o.vcount, 0x40000000), o.vcount, "at most"},
        {"no entities", count(o.ecount, 0), o.ecount, "entity count is 0"},
        {"a negative entity count", count(o.ecount, -9), o.ecount, "entity count is -9"},
        {"an absurd entity count", count(o.ecount, 0x7fffffff), o.ecount, "at most"},
        {"one entity more than held", count(o.ecount, 4), o.ecount, "at most 3"},
        {"one entity fewer than held", count(o.ecount, 2), o.ents + 2 * 29, "(29 bytes more)"},
        {"a byte more", [](auto& f) { f.push_back(0); }, len, "(1 bytes more)"},
        {"a member's name without its NUL", unended(4 + 57, 16), 4 + 57, "does not end"},
        {"a variable's name without its NUL", unended(o.vars + 44, 40), o.vars + 44, "does not end"},
        {"the song's name without its NUL", unended(o.song, 30), o.song, "does not end"},
        {"a song in another folder", text(o.song, 30, "../TOWN.XM"), o.song, "\"..\" part"},
        {"a song by an absolute path", text(o.song, 30, "/etc/passwd"), o.song, "absolute"},
        {"a song in a folder with no name", text(o.song, 30, "sub//TOWN.XM"), o.song, "empty part"},
        {"a song holding terminal codes", text(o.song, 30, "\x1b[2J\x1b]0;x\a.XM"), o.song,
         "\"\\x1b[2J\\x1b]0;x\\x07.XM\" refused: name holds a control character"},
        {"the script's name without its NUL", unended(o.script, 16), o.script, "does not end"},
        {"a script in another folder", text(o.script, 16, "../../x.TXT"), o.script, "\"..\" part"},
        {"no tile sheet", text(o.tiles, 16, ""), o.tiles, "empty"},
        {"a tile sheet leaving its folder", text(o.tiles, 16, "a/../../b.PCX"), o.tiles, "\"..\" part"},
        {"the tile sheet's name without its NUL", unended(o.tiles, 16), o.tiles, "does not end"},
        {"a background with a backslash", text(o.back, 16, "a\\b.PCX"), o.back, "backslash"},
        {"a background named as a folder", text(o.back, 16, "sub/"), o.back, "empty part"},
        {"a background in the folder itself", text(o.back, 16, "./B.PCX"), o.back, "\".\" or"},
        {"an entity's name without its NUL", unended(o.ents + 2 * 29, 16), o.ents + 2 * 29, "does not end"},
        {"an entity at speed 0", count(o.ents + 29 + 25, 0), o.ents + 29 + 25, "entity 1's speed is 0"},
        {"an entity at speed -1", count(o.ents + 2 * 29 + 25, -1), o.ents + 2 * 29 + 25, "speed is -1"},
        {"an entity at speed -1,000,000,000", count(o.ents + 25, -1000000000), o.ents + 25,
         "entity 0's speed is -1000000000; an entity moves at least 1 pixel a tick"},
        {"an entity at the least speed there is", count(o.ents + 25, INT32_MIN), o.ents + 25, "-2147483648"},
        {"an item the item table does not have", byte(o.inv + 4, 5), o.inv + 4, "item table has 5"},
        {"one item in two slots", byte(o.inv + 1, 2), o.inv + 1, "slots 1 and 2"},
        {"an empty slot with copies", byte(o.copies + 1, 3), o.copies + 1, "slot 2 is empty"},
    };
    for (const auto& c : cases) {
        // Damage is done to a new copy each time, so a case never builds on the one before.
        std::vector<unsigned char> bad = good;
        c.damage(bad);
        Savecheck k;
        // checksave is asked first for the exact place and reason; loadgame then gets the same
        // bytes from disk and must leave the state alone.
        EXPECT_EQ(checksave(bad, gamevars.items.size(), k), 1) << c.name << ": taken for a whole save";
        if (c.at != any) {
            EXPECT_EQ(k.at, c.at) << c.name << ": fault at byte " << k.at << " (" << k.why << "), expected " << c.at;
        }
        // An empty expected reason is found at position 0 of any text, so a case without one
        // passes here.
        EXPECT_NE(std::string(k.why).find(c.why), std::string::npos)
            << c.name << ": the reason \"" << k.why << "\" does not say \"" << c.why << "\"";

        elsewhere();
        std::string state = statejson().dump();
        writebytes("saves/slot2.sav", bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(gamevars.loadgame("saves/slot2.sav"), 1) << c.name << ": loaded";
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("saves/slot2.sav: not loaded"), std::string::npos) << c.name << ": stderr: " << said;
        // The message quotes names out of the file, and a raw escape or bell would act on the
        // terminal. They must appear spelled out, as \x1b and \x07.
        EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << c.name << ": raw control codes: " << said;
        EXPECT_TRUE(statejson().dump() == state) << c.name << ": the refused load changed the game";
    }

    // A file whose map names a picture that is not there is whole, but the
    // load is refused before anything is replaced.
    std::vector<unsigned char> nopicture = good;
    puttext(nopicture, o.tiles, 16, "NOSUCH.PCX");
    Savecheck k;
    // checksave judges the bytes alone and does not look for the named files, so this passes; the
    // missing picture comes to light in loadgame.
    EXPECT_EQ(checksave(nopicture, gamevars.items.size(), k), 0) << k.why;
    elsewhere();
    std::string state = statejson().dump();
    writebytes("saves/slot2.sav", nopicture);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gamevars.loadgame("saves/slot2.sav"), 1) << "a save whose tile sheet is missing";
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(statejson().dump() == state) << "the load refused for a missing picture changed the game";
}

TEST_F(Save, AFileCutShortAnywhereIsRefused)
{
    busy();
    ASSERT_EQ(gamevars.savegame("saves/slot1.sav"), 0);
    const std::vector<unsigned char> good = bytesof("saves/slot1.sav");
    const Offsets o(2, 3);
    Savecheck k;
    // The uncut file must pass, or the refusals below would prove nothing about the cutting.
    ASSERT_EQ(checksave(good, gamevars.items.size(), k), 0) << k.why;
    std::vector<unsigned char> cut = good;
    while (!cut.empty()) {
        cut.pop_back();
        int refused = checksave(cut, gamevars.items.size(), k);
        ASSERT_EQ(refused, 1) << "cut to " << cut.size() << " of " << good.size() << " bytes: taken for whole";
        // Equal is allowed: a field missing altogether is placed at the very end of the file.
        ASSERT_LE(k.at, cut.size()) << "cut to " << cut.size() << ": the fault is placed past the end";
    }

    // Cuts chosen at the seams: inside and just after the party count, one byte short of the first
    // member's end at 61, inside the variable count, at the start of the map part, one byte short
    // of the entity count's end, and without the last entity or its last byte.
    for (size_t size : {(size_t)0, (size_t)3, (size_t)4, (size_t)60, o.vcount + 2, o.mappart, o.ecount + 3,
                        good.size() - 29, good.size() - 1}) {
        elsewhere();
        std::string state = statejson().dump();
        writebytes("saves/slot2.sav", std::vector<unsigned char>(good.begin(), good.begin() + size));
        testing::internal::CaptureStderr();
        EXPECT_EQ(gamevars.loadgame("saves/slot2.sav"), 1) << "cut to " << size << " bytes: loaded";
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(statejson().dump() == state) << "cut to " << size << " bytes: the refused load changed the game";
    }
}

TEST_F(Save, AMissingFileIsRefused)
{
    // SetUp removed the saves folder, so here the folder is missing as well as the file.
    elsewhere();
    std::string state = statejson().dump();
    testing::internal::CaptureStderr();
    EXPECT_EQ(gamevars.loadgame("saves/slot4.sav"), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("saves/slot4.sav: cannot open"), std::string::npos) << "stderr: " << said;
    EXPECT_TRUE(statejson().dump() == state);
}

} // namespace
