// Scripting: the interpreter of the map's script file. The main loop opens
// the file when a script starts (it is read whole into memory then) and
// calls runword once or more each tick until the section ends; the text box
// reads word/wordlen and writes hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Mapent;

// The states of the stepping machine, with what each waits for. The names
// are the ones the state JSON shows.
#define VEK_SCRIPT_STATES(X)                                                                              \
    X(seekobject) /* the word "object" */                                                                 \
    X(matchname)  /* the section name after "object" */                                                   \
    X(command)    /* a command word of the running section */                                             \
    X(textbody)   /* the text box to open, then the words of a text */                                    \
    X(textend)    /* Enter, then the text box to close */                                                 \
    X(musicarg)   /* the song of "changemusic" */                                                         \
    X(intarg)     /* the variable of "int" */                                                             \
    X(movearg)    /* an entity of a "move" block, or "stop" */                                            \
    X(movewait)   /* every entity to finish its step */                                                   \
    X(ifarg)      /* the variable of "if" */                                                              \
    X(ifnotarg)   /* the variable of "ifnot" */                                                           \
    X(setarg)     /* the variable of "set" */                                                             \
    X(incarg)     /* the variable of "inc" */                                                             \
    X(erasearg)   /* the variable of "erase" */                                                           \
    X(speedarg)   /* the entity of "changespeed" */                                                       \
    X(delaywait)  /* the ticks of a "delay" to run out */                                                 \
    X(enterwait)  /* Enter, after "delay" 0 */                                                         \
    X(askbody)    /* the text box to open, then the words of a question */                                \
    X(askanswers) /* the answers of a question, up to "stop" */                                           \
    X(askwait)    /* the player to choose an answer */

// The text box every "text" command shows: top-left corner, width, height.
enum { TEXTBOXX = 4, TEXTBOXY = 4, TEXTBOXW = 311, TEXTBOXH = 80 };
enum { MAXANSWERS = 4 }; // the answers a question shows; later ones are read and dropped

class Scripting {
public:
    enum State {
#define VEK_STATE_ENUM(s) s,
        VEK_SCRIPT_STATES(VEK_STATE_ENUM)
#undef VEK_STATE_ENUM
        NSTATES
    };
    static const char* const statenames[NSTATES];

    char word[40];
    // The open script file, read whole when the script starts; every place
    // in it (where the next word begins, a loop's mark) is a byte offset
    // into the file as it stands on disk.
    std::vector<unsigned char> file;
    size_t at;     // the offset of the next character to read
    int isopen;    // a script file is open (words come from file, else "=EOF=")
    // Loops and jumps read the same places of the file again: the word read
    // at a place, where it ended, the command it is and its value as a
    // literal number are kept (CACHED places, by offset).
    enum { CACHED = 1024 };
    enum { NOTLOOKEDUP = -2, NOCOMMAND = -1 };
    struct alignas(64) Cachedword { // one cache line each
        char word[40];
        uint32_t from, to; // offsets in the file, which is at most SCRIPTMAX long
        int command;       // its index in the table of command words, or one of the two above
        int numbered;      // number holds its value as a literal
        int number;
    };
    std::vector<Cachedword> cache;
    Cachedword* current; // the kept word that word holds (NULL when word was set otherwise)
    int state;
    int ifstate;   // 0 no block, 1 in a block whose condition held, 2 skipping to "]"
    int wordlen;
    int hold;      // wait counter or text box phase; no word is read while it is set
    size_t loopmark;
    int looptimes;
    int loopcount;
    int runon;     // 1: the main loop may run another step in this tick
    // Steps run in this tick without a wait; at STEPSPERTICK the tick's
    // steps end (runon 0) and the script goes on in the next tick, so a
    // script that never waits cannot hold the game inside one tick. A step
    // costs about the same whatever the script and the save hold; those
    // whose work grows count more: an "erase", one step for each variable
    // it moves up a place, and a word looked up among the map's entities,
    // one for every 16 of them.
    enum { STEPSPERTICK = 1000000 };
    long tick;     // steps run in this tick so far
    int spent;     // the last tick ended at the bound: runon comes back at the next step
    int warned;    // the bound was reported for this run of the script
    char filename[48]; // "MAPS/" + the open script's name, for messages
    char asked[40];    // the variable the open question puts its answer into
    int answers;       // the answers it shows so far
    int escapes;       // 1: Escape answers 0; 0 ("insist"): it does nothing
    int bodywords;     // words of a text's or a question's body written in this tick
    // A text's or question's body in the player's language: the words of
    // its translation are read in place of the file's, and then the file
    // goes on at its "}" (at saidend).
    int bodystart;     // the next word is the first of a body
    std::string said;  // the translation, "" while the file's words are read
    size_t saidat, saidend;

    // The script file is read whole at most this long; a longer one is not
    // opened, as one that cannot be read.
    enum { SCRIPTMAX = 16 << 20 };

    Scripting();
    int getfile(const char* name); // opens MAPS/name, the map's script file
    void openfile(const char* path); // reads path whole as the open script (a message when it cannot)
    void closefile();
    int grabword();
    int getnumber();
    int wordliteral(); // word as a decimal literal, as atoi reads it
    // At the "{" that opens a body: the body's words up to its "}", one
    // space between each, are the text translations are found by; when the
    // player's language has one, its words are read from here on.
    void translate();
    int runword(char* name);
    // A text's word "$name...": the value of the variable, else the count of
    // the item held, whose name is the longest start of what follows the
    // "$"; the rest of the word stays after the number ("$gold." is "12.").
    // "$$..." writes one "$" less; a word whose start names nothing stays
    // as written. The result is cut to the 39 characters of a word.
    void expand();
    static const char* commandword(int i); // the i-th command word, NULL past the last

    // The entity a command names, or NULL (with a message naming the
    // command) when the number is no index of the map's entities.
    Mapent* entity(int index, const char* command);
    int findvar(const char* name); // index of the last variable so named, or -1
    void seek(size_t pos);
    size_t tell();

private:
    void readword(); // the word at the place reached, from the file itself
    void bound(const char* name); // the tick's steps reached STEPSPERTICK: they end
    void end();
};

extern Scripting scripting;
