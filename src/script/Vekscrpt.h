// Scripting: the interpreter of the map's script file. The main loop opens
// the file when a script starts and calls runword once or more each tick
// until the section ends; the text box reads word/wordlen and writes hold.
#pragma once
#include <fstream>

class Scripting {
public:
    char word[40];
    std::ifstream infile;
    int state;
    int ifstate;
    int wordlen;
    int hold;
    std::streampos loopmark;
    int looptimes;
    int loopcount;
    int runon;

    Scripting();
    int getfile(const char* name);
    int grabword();
    int getnumber();
    int runword(char* name);
};

extern Scripting scripting;
