// Helpers of the script tests: the test map, starting a script as the main
// loop does, and the variables as text for comparing.
#include "scriptgame_test.h"
#include "gfx/Gfx.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include "state/gamevars.h"
#include <cstring>
#include <gtest/gtest.h>

// Builds the small map and brings the interpreter from a clean state to the point where a script
// has been opened but has run no step. A test calls startsection or startscript, runs ticks, and
// compares the variables as text.
void scriptmap()
{
    Mapfile m;
    m.add("player", 10, 10);
    m.add("a", 12, 10, 3);
    m.add("b", 14, 12, 4);
    m.add("mark", 20, 20, 0, 0);
    m.write("S.VEK");
    freshmap("S.VEK");
}

void resetscript()
{
    Scripting& s = scripting;
    // Closes the file before the fields that describe the reading are reset.
    s.closefile();
    s.state = Scripting::seekobject;
    s.ifstate = s.hold = s.wordlen = s.looptimes = s.loopcount = 0;
    s.runon = 1;
    s.word[0] = 0;
    gfx.boxh = 0;
}

void startscript(const std::string& file, int who)
{
    resetscript();
    writefile("MAPS/TEST.TXT", file);
    scriptmap();
    gamevars.vars.clear();
    memset(gamevars.inventory, 0, sizeof gamevars.inventory);
    memset(gamevars.invcount, 0, sizeof gamevars.invcount);
    scriptme = who;
    // Mode 2 asks for a script; one tick opens it and moves on to 3.
    paused = 2;
    runticks(1);
    // A failed ASSERT returns from this helper only, so the calling test still goes on.
    ASSERT_EQ(paused, 3) << "the script did not start";
}

void startsection(const std::string& body)
{
    startscript("object a {\n" + body + "\n}\n=EOF=\n");
}

std::string vartext()
{
    std::string t;
    for (const Scriptvars& v : gamevars.vars)
        t += (t.empty() ? "" : " ") + std::string(v.name) + "=" + std::to_string(v.value);
    return t;
}
