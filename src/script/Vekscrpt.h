// Scripting: the interpreter of the map's script file. The main loop opens
// the file when a script starts and calls runword once or more each tick
// until the section ends; the text box reads word/wordlen and writes hold.
#pragma once
#include <fstream>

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
    std::ifstream infile;
    int state;
    int ifstate;   // 0 no block, 1 in a block whose condition held, 2 skipping to "]"
    int wordlen;
    int hold;      // wait counter or text box phase; no word is read while it is set
    std::streampos loopmark;
    int looptimes;
    int loopcount;
    int runon;     // 1: the main loop may run another step in this tick
    // Steps run in this tick without a wait; at STEPSPERTICK the tick's
    // steps end (runon 0) and the script goes on in the next tick, so a
    // script that never waits cannot hold the game inside one tick.
    enum { STEPSPERTICK = 1000000 };
    long tick;     // steps run in this tick so far
    int spent;     // the last tick ended at the bound: runon comes back at the next step
    int warned;    // the bound was reported for this run of the script
    char filename[48]; // "MAPS/" + the open script's name, for messages
    char asked[40];    // the variable the open question puts its answer into
    int answers;       // the answers it shows so far
    int escapes;       // 1: Escape answers 0; 0 ("insist"): it does nothing

    Scripting();
    int getfile(const char* name);
    int grabword();
    int getnumber();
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
    void seek(std::streampos pos);
    std::streampos tell();

private:
    void end();
};

extern Scripting scripting;
