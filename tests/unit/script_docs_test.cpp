// The examples of docs/scripting.md run: every ```vek block there is a whole
// script file, and every section of it that an entity starts runs to its
// end on the examples' map without a word on standard error.
#include "scriptgame_test.h"
#include "map/Map.h"
#include "script/Vekscrpt.h"
#include "shell/Vek.h"
#include <allegro.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::vector<std::string> examples()
{
    std::ifstream in(VEK_FIXTURES "/../../docs/scripting.md");
    std::vector<std::string> blocks;
    std::string line, block;
    int inside = 0;
    while (std::getline(in, line)) {
        if (!inside && line == "```vek") {
            inside = 1;
            block.clear();
        } else if (inside && line == "```") {
            inside = 0;
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

// The examples' map: the player, the elder, a guard, a cat, the touch
// marker door and the arrival marker fromhouse.
void examplemap()
{
    Mapfile m;
    strcpy(m.scriptname, "DOC.TXT");
    m.add("player", 20, 20);
    m.add("elder", 22, 20, 3);
    m.add("guard", 24, 22, 6);
    m.add("cat", 26, 20, 8, 1, 0, 1);
    m.add("door", 20, 24, 0, 0, 1);
    m.add("fromhouse", 20, 23, 0, 0);
    m.write("DOC.VEK");
    freshmap("DOC.VEK");
}

TEST(ScriptDocs, EveryExampleRunsToItsEnd)
{
    std::vector<std::string> blocks = examples();
    ASSERT_GE(blocks.size(), 8u) << "the examples of docs/scripting.md";
    for (size_t b = 0; b < blocks.size(); b++) {
        std::istringstream words(blocks[b]);
        std::vector<std::string> sections;
        for (std::string w, last; words >> w; last = w)
            if (last == "object")
                sections.push_back(w);
        ASSERT_FALSE(sections.empty()) << "example " << b + 1;
        for (const std::string& s : sections) {
            examplemap();
            int who = 0;
            for (int i = 1; i < (int)map.entities.size(); i++)
                if (s == map.entities[i].name)
                    who = i;
            if (!who)
                continue; // reached by a jump
            writefile("MAPS/DOC.TXT", blocks[b]);
            resetscript();
            scriptme = who;
            paused = 2;
            testing::internal::CaptureStderr();
            int ticks = 0;
            runticks(1);
            // Enter pressed and let go in turn: a question takes a new press.
            while (paused == 3 && ticks++ < 4000)
                runticks(1, ticks % 2 ? std::vector<int>{KEY_ENTER} : std::vector<int>{});
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(paused, 0) << "example " << b + 1 << ", section " << s << ": still running after " << ticks
                                 << " ticks";
            EXPECT_EQ(err, "") << "example " << b + 1 << ", section " << s;
            particlefx = 0;
        }
    }
}

// Every command word of the interpreter has its row in a table of
// docs/scripting.md, and the README names it (as vek --help does, from the
// same table).
TEST(ScriptDocs, EveryCommandWordIsDocumented)
{
    auto whole = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    };
    std::string guide = whole(VEK_FIXTURES "/../../docs/scripting.md");
    std::string readme = whole(VEK_FIXTURES "/../../README.md");
    for (int k = 0; const char* w = Scripting::commandword(k); k++) {
        std::string word = w;
        EXPECT_NE(guide.find("| `" + word + "` |"), std::string::npos) << word << ": no row in docs/scripting.md";
        if (word != "]" && word != "}") {
            EXPECT_NE(readme.find("`" + word + "`"), std::string::npos) << word << ": not in README.md";
        }
    }
}

} // namespace
