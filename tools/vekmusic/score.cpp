// Score: reading a song's text score line by line into instruments, tracks,
// patterns and the order list, then building the module: samples from the
// waveforms, patterns from the tracks side by side. Every name, count and
// number is checked; a fault stops with "file:line: cause".
#include "vekmusic/score.h"
#include "common/toolkit.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

enum {
    LOOPCYCLE = 256,    // samples in one cycle of a looped wave
    // 36 semitones are three octaves, which is the factor 8 in that sum.
    LOOPRELNOTE = 36,   // so that C-4 sounds at 261 Hz (8363 Hz x 8 / 256)
    SHOTRATE = 33452,   // a one-shot is rendered at 8363 Hz x 4 (its rate= may
    SHOTLOWEST = 8363,  // say x 2 or x 1) and sounds at its own pitch on C-4
    NOISECYCLES = 64,   // a noise loop lasts as long as 64 cycles of a wave
};

// Gives 1 for C-0 up to 96 for B-7, and 0 for anything that is not a note, so callers can test the
// result directly. C-4 is 4 * 12 + 0 + 1 = 49 and F#2 is 2 * 12 + 6 + 1 = 31.
int notenamed(const std::string& text)
{
    // A letter's place in this string is its semitone: C 0, D 2, E 4, F 5, G 7, A 9, B 11. The
    // blanks stand for the sharps.
    static const char letters[] = "C D EF G A B";
    if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') || text[2] < '0' ||
        text[2] > '7')
        return 0;
    int semitone = (int)(strchr(letters, text[0]) - letters);
    // E and B have no sharp in this notation; E# and B# are refused rather than read as F and C.
    if (text[1] == '#') {
        if (text[0] == 'E' || text[0] == 'B')
            return 0;
        semitone++;
    }
    return (text[2] - '0') * 12 + semitone + 1;
}

// Returns 1 so that a caller can write "return fail(...)". The line number is left out while
// lineno is 0, and a message is cut at 299 characters.
int Score::fail(const char* fmt, ...)
{
    char text[300];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    why = file + (lineno ? ":" + std::to_string(lineno) : "") + ": " + text;
    return 1;
}

// A whole number from low to high, or 1 (and out untouched).
static int number(const std::string& text, long low, long high, long& out)
{
    char* end;
    // strtol reports overflow only through errno and never clears it, so an old value would make a
    // good number fail.
    errno = 0;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < low || v > high)
        return 1;
    out = v;
    return 0;
}

// Only a-z, digits and _ are allowed. This keeps names apart from notes, which start with a
// capital, and from the marks + - @ ! by which pattern and rowtoken split their words.
static int goodname(const std::string& name)
{
    if (name.empty() || name.size() > 23 || !islower((unsigned char)name[0]))
        return 0;
    for (char c : name)
        if (!islower((unsigned char)c) && !isdigit((unsigned char)c) && c != '_')
            return 0;
    return 1;
}

// Counts from 0, with -1 for none. A pattern cell stores this index plus 1.
int Score::findinstrument(const std::string& name) const
{
    for (size_t i = 0; i < instruments.size(); i++)
        if (name == instruments[i].name)
            return (int)i;
    return -1;
}

int Score::read(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::string(path) + ": cannot open the score";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(path, text.str());
}

// Unindented lines start something new and go to the handler for their first word; indented ones
// continue the instrument or track above. The first fault ends the reading, and finish builds the
// module once all lines are in.
int Score::parse(const char* path, const std::string& text)
{
    static const struct {
        const char* word;
        int (Score::*handle)(const std::vector<std::string>&);
    } keywords[] = {
        {"instrument", &Score::instrument}, {"track", &Score::track}, {"pattern", &Score::pattern},
        {"order", &Score::order}, {"speed", &Score::setting}, {"tempo", &Score::setting},
        {"restart", &Score::setting},
    };
    file = path;
    lineno = 0;
    enum { NONE, INSTRUMENT, TRACK } block = NONE;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        lineno++;
        // a comment starts with a word that begins with # (F#4 is a note)
        for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
            if (at == 0 || isspace((unsigned char)line[at - 1])) {
                line.erase(at);
                break;
            }
        std::vector<std::string> words = splitwords(line);
        if (words.empty())
            continue;
        // There is at least one word by now, so line[0] exists. Indentation alone decides that a
        // line is a continuation.
        if (isspace((unsigned char)line[0])) {
            // block is set only after a handler has succeeded, so instruments.back() and
            // tracks.back() are the ones this line belongs to.
            if (block == INSTRUMENT) {
                if (layer(words))
                    return 1;
            } else if (block == TRACK) {
                for (const std::string& w : words)
                    if (rowtoken(tracks.back(), w))
                        return 1;
            } else
                return fail("an indented line continues an instrument or a track, and there is none above it");
            continue;
        }
        // Handled apart from the keywords because the name is cut from the raw line. The search
        // starts at 4, past the word itself, so that a name such as "so" is not found inside
        // "song".
        if (words[0] == "song") {
            // the rest of the line, spaces inside included
            std::string name = words.size() < 2 ? "" : line.substr(line.find(words[1], 4));
            // The name already starts at its first word, so only blanks and a \r at the end are
            // left to trim.
            name = name.substr(0, name.find_last_not_of(" \t\r") + 1);
            if (name.empty() || name.size() > 20)
                return fail("expected: song NAME (up to 20 characters)");
            snprintf(song.name, sizeof song.name, "%s", name.c_str());
            block = NONE;
            continue;
        }
        int found = 0;
        for (const auto& k : keywords)
            if (words[0] == k.word) {
                if ((this->*k.handle)(words))
                    return 1;
                found = 1;
            }
        if (!found)
            return fail("unknown word \"%s\" (song, speed, tempo, restart, instrument, track, pattern or order)",
                        words[0].c_str());
        // Any other keyword closes the block, so an indented line after "order" or "speed" is a
        // fault.
        block = words[0] == "instrument" ? INSTRUMENT : words[0] == "track" ? TRACK : NONE;
    }
    // The faults that finish finds concern the song as a whole and carry no line, except where it
    // sets one itself.
    lineno = 0;
    return finish();
}

// instrument NAME key=value ...
int Score::instrument(const std::vector<std::string>& words)
{
    if (words.size() < 2 || !goodname(words[1]))
        return fail("expected: instrument NAME key=value ... (a name of lower-case letters, digits and _)");
    if (findinstrument(words[1]) >= 0)
        return fail("instrument %s is defined twice", words[1].c_str());
    if (instruments.size() == XM_MAXINSTRUMENTS)
        return fail("a song has at most %d instruments", XM_MAXINSTRUMENTS);
    // Defaults first, then the keys from left to right, so a key given twice takes its last value.
    // The instrument is added only when all its keys are good.
    Scoreinstrument in;
    snprintf(in.name, sizeof in.name, "%s", words[1].c_str());
    snprintf(in.xm.name, sizeof in.xm.name, "%s", words[1].c_str());
    in.wave = WAVE_SQUARE;
    in.duty = 50;
    in.harmonics = 16;
    in.chorus = 0;
    // C-4, note 49, both as the note played when a row names the instrument and as the note on
    // which a one-shot keeps its own pitch.
    in.note = notenamed("C-4");
    in.base = in.note;
    in.xm.volume = 48;
    in.rate = 0;
    in.line = lineno;
    for (size_t i = 2; i < words.size(); i++)
        if (instrumentkey(in, words[i]))
            return 1;
    instruments.push_back(in);
    return 0;
}

// All setters share one contract: they return nonzero to refuse the value, and leave in why the
// words that complete the message "instrument NAME: KEY ...".
static int setwave(Scoreinstrument& in, const std::string& v, std::string& why)
{
    in.wave = wavenamed(v.c_str());
    why = "is square, saw, triangle, sine or noise";
    return in.wave < 0;
}

// why is written even when the value is good; it is read only on a refusal. The field keeps its
// old value if the number is out of range.
static int setlong(int& field, const std::string& v, long low, long high, std::string& why)
{
    long n;
    why = "is a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    if (number(v, low, high, n))
        return 1;
    field = (int)n;
    return 0;
}

static int setduty(Scoreinstrument& in, const std::string& v, std::string& why)
{
    // Goes through a local int, so in.duty changes only when the number is good.
    int duty;
    if (setlong(duty, v, 1, 99, why))
        return 1;
    in.duty = duty;
    return 0;
}

static int setharmonics(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setlong(in.harmonics, v, 1, 128, why);
}

static int setchorus(Scoreinstrument& in, const std::string& v, std::string& why)
{
    int r = setlong(in.chorus, v, 0, 256, why);
    // Replaces the plain range that setlong wrote, since 1 lies within it but is refused below.
    why = "is 0 (off) or the cycles of its loop, 2 to 256";
    return r || in.chorus == 1;
}

static int setvolume(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setlong(in.xm.volume, v, 0, 64, why);
}

static int setpan(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setlong(in.xm.pan, v, 0, 255, why);
}

static int settune(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setlong(in.xm.finetune, v, -128, 127, why);
}

static int setfade(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setlong(in.xm.fadeout, v, 0, 4095, why);
}

// Stores the note's number, 1 to 96; a 0 from notenamed means the text is no note.
static int setnote(int& field, const std::string& v, std::string& why)
{
    why = "is a note such as C-4 or F#2";
    if (!notenamed(v))
        return 1;
    field = notenamed(v);
    return 0;
}

static int setplayed(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setnote(in.note, v, why);
}

static int setbase(Scoreinstrument& in, const std::string& v, std::string& why)
{
    return setnote(in.base, v, why);
}

// rate=HZ: a one-shot rendered at half or a quarter of the usual rate is
// half or a quarter of the size, for a sound with nothing high in it.
static int setrate(Scoreinstrument& in, const std::string& v, std::string& why)
{
    int r = setlong(in.rate, v, SHOTLOWEST, SHOTRATE, why);
    why = "is 33452, 16726 or 8363 (Hz)";
    // The range alone would let through values in between. Only 33452, half of it (16726) and a
    // quarter (8363) are taken, so that makesample can make up for the rate in whole octaves.
    return r || (in.rate != SHOTRATE && in.rate != SHOTRATE / 2 && in.rate != SHOTLOWEST);
}

// env=TICK:VOLUME,TICK:VOLUME*,... (the point marked * is held until key off)
static int setenv(Scoreinstrument& in, const std::string& v, std::string& why)
{
    why = "is 2 to 12 points TICK:VOLUME separated by commas, ticks going forward from 0, "
          "volumes 0 to 64, at most one marked * to hold";
    std::istringstream list(v);
    std::string point;
    // Cleared so that a second env= replaces the first instead of adding to it.
    in.xm.points = 0;
    in.xm.sustain = -1;
    while (std::getline(list, point, ',')) {
        int k = in.xm.points;
        if (k == XM_MAXPOINTS)
            return 1;
        // The star has to be taken off before the volume is read, as number refuses any trailing
        // character.
        if (!point.empty() && point.back() == '*') {
            if (in.xm.sustain >= 0)
                return 1;
            in.xm.sustain = k;
            point.pop_back();
        }
        size_t colon = point.find(':');
        // The first tick must be 0 and each later one greater than the last. "0:64,10:32*,40:0"
        // gives three points with the hold at index 1; a second point at tick 10 would be refused.
        long x, y;
        if (colon == std::string::npos || number(point.substr(0, colon), 0, 65535, x) ||
            number(point.substr(colon + 1), 0, 64, y) || (k == 0 ? x != 0 : x <= in.xm.envx[k - 1]))
            return 1;
        in.xm.envx[k] = (int)x;
        in.xm.envy[k] = (int)y;
        in.xm.points++;
    }
    // One point is no envelope, and an empty value gives none; both are refused here.
    return in.xm.points < 2;
}

// vibrato=TYPE:SWEEP:DEPTH:RATE (type 0 sine, 1 square, 2 and 3 ramps)
static int setvibrato(Scoreinstrument& in, const std::string& v, std::string& why)
{
    why = "is TYPE:SWEEP:DEPTH:RATE, type 0-3, sweep 0-255, depth 0-15, rate 0-63";
    std::istringstream list(v);
    // All four parts are read and checked before any is stored. "0:0:4:20" sets a sine of depth 4
    // and rate 20.
    std::string part[4];
    long n[4];
    static const long high[4] = {3, 255, 15, 63};
    for (int k = 0; k < 4; k++)
        if (!std::getline(list, part[k], ':') || number(part[k], 0, high[k], n[k]))
            return 1;
    // Refuses a fifth part, as in "0:0:4:20:1".
    std::string rest;
    if (std::getline(list, rest))
        return 1;
    in.xm.vibtype = (int)n[0];
    in.xm.vibsweep = (int)n[1];
    in.xm.vibdepth = (int)n[2];
    in.xm.vibrate = (int)n[3];
    return 0;
}

// A new key needs a setter with the shared contract and a line here; instrumentkey finds it by
// name.
static const struct {
    const char* key;
    int (*set)(Scoreinstrument&, const std::string&, std::string&);
} instrumentkeys[] = {
    {"wave", setwave},   {"duty", setduty},       {"harmonics", setharmonics}, {"chorus", setchorus},
    {"volume", setvolume}, {"pan", setpan},       {"tune", settune},           {"fade", setfade},
    {"note", setplayed}, {"base", setbase},       {"env", setenv},             {"vibrato", setvibrato},
    {"rate", setrate},
};

int Score::instrumentkey(Scoreinstrument& in, const std::string& word)
{
    // A word without = is looked up whole, so "volume" alone is found as a key and then refused
    // for its missing value.
    size_t eq = word.find('=');
    std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
    for (const auto& k : instrumentkeys)
        if (key == k.key) {
            std::string why;
            if (eq == std::string::npos || k.set(in, value, why))
                return fail("instrument %s: %s %s, not \"%s\"", in.name, k.key, why.c_str(), value.c_str());
            return 0;
        }
    return fail("instrument %s: unknown key \"%s\"", in.name, key.c_str());
}

//   layer key=value ...  (below an instrument: it becomes a one-shot sound)
int Score::layer(const std::vector<std::string>& words)
{
    // Adds to the last instrument read. One layer is enough to make makesample render a one-shot
    // and leave the wave settings unused.
    if (words[0] != "layer")
        return fail("below an instrument only \"layer key=value ...\" lines may follow");
    Synthlayer l;
    char text[200];
    // The keys of a layer are read by the synth, which explains a refusal in text; the
    // instrument's name is put in front of it.
    for (size_t i = 1; i < words.size(); i++)
        if (synth.set(l, words[i].c_str(), text, sizeof text))
            return fail("instrument %s: %s", instruments.back().name, text);
    instruments.back().layers.push_back(l);
    return 0;
}

// track NAME INSTRUMENT|- [voices=N]
int Score::track(const std::vector<std::string>& words)
{
    // Instruments are looked up as the line is read, so they must be defined above the tracks that
    // use them.
    if (words.size() < 3 || words.size() > 4 || !goodname(words[1]))
        return fail("expected: track NAME INSTRUMENT [voices=N] (INSTRUMENT - when the rows name instruments)");
    for (const Scoretrack& t : tracks)
        if (words[1] == t.name)
            return fail("track %s is defined twice", words[1].c_str());
    Scoretrack t;
    snprintf(t.name, sizeof t.name, "%s", words[1].c_str());
    // Both "-" and an unknown name give -1, and the next test tells them apart.
    t.instrument = words[2] == "-" ? -1 : findinstrument(words[2]);
    if (t.instrument < 0 && words[2] != "-")
        return fail("track %s: unknown instrument \"%s\"", t.name, words[2].c_str());
    // Stays 1 when voices= is not given, since number writes it only on success.
    long voices = 1;
    if (words.size() == 4 && (words[3].compare(0, 7, "voices=") || number(words[3].substr(7), 1, 8, voices)))
        return fail("track %s: expected voices=N, 1 to 8, not \"%s\"", t.name, words[3].c_str());
    t.voices = (int)voices;
    tracks.push_back(t);
    return 0;
}

// One row of a track, or a run of empty rows ("...."), or a bar line ("|").
// A row: NOTE[+NOTE...] | INSTRUMENT | === (key off) | nothing, then
// optionally @VOLUME (0-64) and !XPP (effect X 0-9/A-Z, parameter PP in hex).
int Score::rowtoken(Scoretrack& t, const std::string& word)
{
    if (word == "|")
        return 0;
    if (word.find_first_not_of('.') == std::string::npos) {
        if (t.rows() + word.size() > XM_MAXROWS)
            return fail("track %s: longer than %d rows", t.name, XM_MAXROWS);
        // cells and fixed grow together and stay equally long, row after row with t.voices entries
        // each. With voices=2, "...." adds 8 entries to both. pattern relies on this layout to
        // find a cell.
        t.cells.insert(t.cells.end(), word.size() * t.voices, Xmcell{});
        t.fixed.insert(t.fixed.end(), word.size() * t.voices, 0);
        return 0;
    }
    if (t.rows() == XM_MAXROWS)
        return fail("track %s: longer than %d rows", t.name, XM_MAXROWS);
    // The row is built aside and appended only at the end, so a faulty word leaves the track as it
    // was.
    std::vector<Xmcell> row(t.voices, Xmcell{});
    std::vector<unsigned char> fixed(t.voices, 0);
    // "C-4+E-4@40!A04" splits into the base "C-4+E-4" and the rest "@40!A04". A word may also
    // start with a mark and have an empty base.
    size_t cut = word.find_first_of("@!");
    std::string base = word.substr(0, cut), rest = cut == std::string::npos ? "" : word.substr(cut);
    // Counts the notes in the row. It stays 0 for === and for an empty base, which matters to the
    // volume below.
    int sounding = 0;
    if (base == "===") {
        // A key off goes to every voice of the track, so a whole chord ends at once.
        for (Xmcell& c : row)
            c.note = XM_KEYOFF;
    } else if (!base.empty()) {
        std::istringstream list(base);
        for (std::string part; std::getline(list, part, '+'); sounding++) {
            if (sounding == t.voices)
                return fail("track %s: \"%s\" sounds more than the track's %d voices", t.name, base.c_str(),
                            t.voices);
            Xmcell& c = row[sounding];
            int who = findinstrument(part);
            if (who >= 0) {
                c.note = (unsigned char)instruments[who].note;
                // An instrument named in a row plays its own note, and this mark keeps pattern
                // from transposing it. A drum keeps its pitch in a track that is moved by +5.
                fixed[sounding] = 1;
            } else if (!notenamed(part))
                return fail("track %s: \"%s\" is neither a note (C-4, F#2, ===) nor an instrument", t.name,
                            part.c_str());
            else if (t.instrument < 0)
                return fail("track %s: the note %s needs an instrument, and the track has none of its own", t.name,
                            part.c_str());
            else {
                who = t.instrument;
                c.note = (unsigned char)notenamed(part);
            }
            // In a cell 0 means no instrument, so the index is stored one higher.
            c.instrument = (unsigned char)(who + 1);
        }
    }
    while (!rest.empty()) {
        // The search starts at 1 to step over the mark that this part itself begins with.
        size_t next = rest.find_first_of("@!", 1);
        std::string part = rest.substr(0, next);
        rest = next == std::string::npos ? "" : rest.substr(next);
        long v;
        // The XM volume column sets a volume with 0x10 to 0x50, and 0 there means nothing. @0 thus
        // becomes 0x10, which is not the same as no volume, and @40 becomes 0x38.
        if (part[0] == '@') {
            if (number(part.substr(1), 0, 64, v))
                return fail("track %s: volume \"%s\" is not @0 to @64", t.name, part.c_str());
            // The volume applies to each note of a chord; in a row without notes it goes to the
            // first voice alone.
            for (int k = 0; k < std::max(sounding, 1); k++)
                row[k].volume = (unsigned char)(0x10 + v);
        } else {
            const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            // part[1] is tested first because strchr would find the terminating zero of digits for
            // a zero character. The effect letter must be a capital, while the two hex digits may
            // be in either case.
            const char* e = part.size() == 4 && part[1] ? strchr(digits, part[1]) : NULL;
            if (!e || !isxdigit((unsigned char)part[2]) || !isxdigit((unsigned char)part[3]))
                return fail("track %s: effect \"%s\" is not !XPP (X 0-9 or A-Z, PP two hex digits)", t.name,
                            part.c_str());
            // The effect is its place in digits: !A04 gives effect 10 with parameter 4. It is
            // written to the first voice only, and a second effect in the same word replaces the
            // first.
            row[0].effect = (unsigned char)(e - digits);
            row[0].param = (unsigned char)strtol(part.c_str() + 2, NULL, 16);
        }
    }
    t.cells.insert(t.cells.end(), row.begin(), row.end());
    t.fixed.insert(t.fixed.end(), fixed.begin(), fixed.end());
    return 0;
}

// pattern NAME TRACK[+N|-N]|- ...  (tracks side by side; +N/-N transposes)
int Score::pattern(const std::vector<std::string>& words)
{
    // First finds all the tracks and the pattern's size, then copies the cells. Nothing is added
    // to the song until the whole line has proved good.
    if (words.size() < 3 || !goodname(words[1]))
        return fail("expected: pattern NAME TRACK ... (each TRACK may end in +N or -N semitones; - is a silent channel)");
    if (std::find(patternnames.begin(), patternnames.end(), words[1]) != patternnames.end())
        return fail("pattern %s is defined twice", words[1].c_str());
    if (song.patterns.size() == XM_MAXPATTERNS)
        return fail("a song has at most %d patterns", XM_MAXPATTERNS);
    struct Part {
        // Points into tracks, which does not change while the pattern is built. NULL stands for a
        // silent channel.
        const Scoretrack* t;
        long shift;
    };
    std::vector<Part> parts;
    // Starts at 1, so a pattern made only of silent channels still has a row.
    int rows = 1, channels = 0;
    for (size_t i = 2; i < words.size(); i++) {
        const std::string& w = words[i];
        Part p{NULL, 0};
        // Track names hold neither + nor -, so the first sign begins the shift.
        size_t sign = w.find_first_of("+-");
        if (w != "-") {
            std::string name = w.substr(0, sign);
            for (const Scoretrack& t : tracks)
                if (name == t.name)
                    p.t = &t;
            if (!p.t)
                return fail("pattern %s: unknown track \"%s\"", words[1].c_str(), name.c_str());
            if (p.t->cells.empty())
                return fail("pattern %s: track %s has no rows", words[1].c_str(), name.c_str());
            // A plus is skipped and a minus kept: "bass+12" passes "12" to number and "bass-5"
            // passes "-5".
            if (sign != std::string::npos &&
                number(w.substr(sign + (w[sign] == '+')), -48, 48, p.shift))
                return fail("pattern %s: \"%s\" transposes by -48 to +48 semitones", words[1].c_str(), w.c_str());
            rows = std::max(rows, p.t->rows());
        }
        channels += p.t ? p.t->voices : 1;
        parts.push_back(p);
    }
    // Has to come before the copying, because a row of the grid has room for just XM_MAXCHANNELS
    // cells.
    if (channels > XM_MAXCHANNELS)
        return fail("pattern %s: %d channels, more than %d", words[1].c_str(), channels, XM_MAXCHANNELS);
    Xmpattern pat;
    pat.rows = rows;
    // Laid out at full width because later patterns may still raise the song's channel count;
    // finish cuts the rows down.
    pat.cells.assign((size_t)rows * XM_MAXCHANNELS, Xmcell{});
    int ch = 0;
    for (const Part& p : parts) {
        if (!p.t) {
            ch++;
            continue;
        }
        int n = p.t->rows(), v = p.t->voices;
        // Shorter tracks repeat to fill the pattern: 16 rows play four times in 64. A track of 48
        // would break off in the middle of its second turn and is refused.
        if (rows % n)
            return fail("pattern %s: track %s has %d rows, which do not go evenly into the pattern's %d",
                        words[1].c_str(), p.t->name, n, rows);
        for (int r = 0; r < rows; r++)
            for (int k = 0; k < v; k++) {
                // r % n wraps back to the track's first row, and the same index serves cells and
                // fixed.
                size_t at = (size_t)(r % n) * v + k;
                Xmcell c = p.t->cells[at];
                // Empty cells, key offs and notes that belong to a named instrument are copied as
                // they are.
                if (c.note && c.note != XM_KEYOFF && !p.t->fixed[at]) {
                    // Checked before it goes back into a byte. B-7 is 96, and one semitone more
                    // would give 97, which XM reads as a key off.
                    long note = c.note + p.shift;
                    if (note < 1 || note > 96)
                        return fail("pattern %s: track %s moved by %ld leaves the notes C-0 to B-7",
                                    words[1].c_str(), p.t->name, p.shift);
                    c.note = (unsigned char)note;
                }
                pat.cells[(size_t)r * XM_MAXCHANNELS + ch + k] = c;
            }
        ch += v;
    }
    // Rounded up to an even count, so 5 channels become 6. The song takes the widest of its
    // patterns, and narrower ones have empty cells in the rest.
    song.channels = std::max(song.channels, channels + channels % 2);
    song.patterns.push_back(pat);
    // Added in step with song.patterns: a name's index here is the pattern's index there, which
    // order depends on.
    patternnames.push_back(words[1]);
    return 0;
}

// order PATTERN ...  (more order lines add to the list)
int Score::order(const std::vector<std::string>& words)
{
    for (size_t i = 1; i < words.size(); i++) {
        auto at = std::find(patternnames.begin(), patternnames.end(), words[i]);
        if (at == patternnames.end())
            return fail("order: unknown pattern \"%s\" (patterns are defined before the order)", words[i].c_str());
        if (song.orders.size() == XM_MAXORDERS)
            return fail("order: more than %d entries", XM_MAXORDERS);
        // An entry is the pattern's index in the order of definition, so the same pattern may be
        // listed any number of times.
        song.orders.push_back((unsigned char)(at - patternnames.begin()));
    }
    return 0;
}

// speed N (ticks a row), tempo N (one tick is 2.5/N seconds), restart N (the
// order position, from 0, that the song loops back to)
int Score::setting(const std::vector<std::string>& words)
{
    // One handler for the three keywords; the row whose word matches gives the limits and the
    // field of Xmsong to write. A repeated setting takes its last value.
    long v;
    static const struct {
        const char* word;
        int Xmsong::*field;
        long low, high;
    } settings[] = {
        {"speed", &Xmsong::speed, 1, 31}, {"tempo", &Xmsong::tempo, 32, 255}, {"restart", &Xmsong::restart, 0, 255}};
    for (const auto& s : settings)
        if (words[0] == s.word) {
            // restart is held only to its fixed range here, since order lines may still follow.
            if (words.size() != 2 || number(words[1], s.low, s.high, v))
                return fail("expected: %s N, N from %ld to %ld", s.word, s.low, s.high);
            song.*s.field = (int)v;
        }
    return 0;
}

// Without layers the instrument is a looped wave built from its wave settings; with layers it is a
// one-shot that plays through once.
void Score::makesample(Scoreinstrument& in)
{
    std::vector<double> sound;
    Xminstrument& xm = in.xm;
    if (in.layers.empty()) {
        // The length of the loop in cycles: 64 for noise, the chorus number when there is one,
        // else a single cycle.
        int cycles = in.wave == WAVE_NOISE ? NOISECYCLES : std::max(1, in.chorus);
        // A chorus loop is long: its cycles take half the samples, played at
        // half the rate to keep the pitch, when its overtones fit in them.
        int half = in.chorus && in.wave != WAVE_NOISE && in.harmonics < LOOPCYCLE / 4;
        // With chorus=16 and 16 harmonics, half is 1, and 16 cycles of 128 samples make 2048
        // instead of 4096. From 64 harmonics up, half is 0 and the cycles keep 256 samples.
        synth.loop(in.wave, in.duty, in.harmonics, cycles, in.chorus, (LOOPCYCLE >> half) * cycles, sound);
        xm.looptype = 1;
        xm.loopfrom = 0;
        xm.looplen = (int)sound.size();
        // Cycles of half the length would sound an octave too high at the same rate, so 12
        // semitones come off: 36 becomes 24.
        xm.relnote = LOOPRELNOTE - 12 * half;
    } else {
        // 0 means that no rate= was given.
        int rate = in.rate ? in.rate : SHOTRATE;
        // Every layer is rendered into the same buffer, at the same rate.
        for (const Synthlayer& l : in.layers)
            synth.render(l, rate, sound);
        xm.looptype = 0;
        // Moves the sample so that it keeps its own pitch on the base note: with base=C-5 this is
        // -(61 - 49) = -12.
        xm.relnote = -(in.base - notenamed("C-4"));
        // An octave for each halving down to 8363 Hz: a rate of 33452 adds 24, 16726 adds 12 and
        // 8363 adds nothing.
        for (; rate > SHOTLOWEST; rate /= 2)
            xm.relnote += 12;
    }
    normalise(sound, 0.9, xm.data);
}

int Score::finish()
{
    // Without an order the song would play nothing, however many patterns it has.
    if (song.orders.empty())
        return fail("the score has no order list (order PATTERN ...)");
    // Patterns were laid out 32 channels wide; keep the channels the song uses.
    for (Xmpattern& p : song.patterns) {
        // Done only now, when song.channels is final. With 6 channels each row keeps its first 6
        // cells, and the rows then lie directly one after another.
        std::vector<Xmcell> cells;
        for (int r = 0; r < p.rows; r++)
            cells.insert(cells.end(), p.cells.begin() + (size_t)r * XM_MAXCHANNELS,
                         p.cells.begin() + (size_t)r * XM_MAXCHANNELS + song.channels);
        p.cells = cells;
    }
    // Filled in the order of definition, so the instrument numbers already stored in the cells
    // stay right.
    song.instruments.clear();
    for (Scoreinstrument& in : instruments) {
        // Puts the line of the instrument into a fault about it. Whether rate fits is known only
        // now, since the layer lines come after the line that sets it.
        lineno = in.line;
        if (in.rate && in.layers.empty())
            return fail("instrument %s: rate is for a one-shot (one with layer lines below it)", in.name);
        lineno = 0;
        makesample(in);
        song.instruments.push_back(in.xm);
    }
    char text[200];
    // Comes last, as it needs the trimmed patterns and the finished samples. Its complaint is
    // passed on without a line.
    if (song.check(text, sizeof text))
        return fail("%s", text);
    return 0;
}
