// Scripting: reading the map's script file word by word and stepping it.
#include "script/Vekscrpt.h"
#include <cstring>

Scripting::Scripting() : state(0), ifstate(0), wordlen(0), looptimes(0), loopcount(0)
{
    word[0] = 0;
}

int Scripting::getfile(const char* name)
{
    std::string path = std::string("MAPS/") + name;
    infile.open(path, std::ios::binary);
    runon = 1;
    loopmark = 0;
    return 0;
}

int Scripting::grabword()
{
    return 0;
}

int Scripting::getnumber()
{
    return 0;
}

int Scripting::runword(char*)
{
    infile.close();
    infile.clear();
    runon = 0;
    return 1;
}
