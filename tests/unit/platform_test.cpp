// The system's part of names and files as the game asks for it: which names
// start at a root, the last part of a name, folders made with every missing
// one above, a save's temporary file that is always new and never a link,
// and a file replaced whole. Run in a scratch folder of its own.
#include "shell/Platform.h"
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Platform : testing::Test {
    fs::path back = fs::current_path();
    fs::path scratch = fs::temp_directory_path() / ("vek-platform-" + std::to_string(getpid()));
    void SetUp() override
    {
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        fs::current_path(scratch);
    }
    void TearDown() override
    {
        fs::current_path(back);
        fs::remove_all(scratch);
    }
    static std::string read(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Platform, NamesFromARootAndTheirLastPart)
{
    const struct {
        const char* name;
        int absolute;
        const char* last;
    } cases[] = {
        {"/usr/share/vek", 1, "vek"}, {"saves/slot1.sav", 0, "slot1.sav"}, {"slot1.sav", 0, "slot1.sav"},
        {"/", 1, ""},                 {"saves/", 0, ""},                   {"", 0, ""},
        {"./x", 0, "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isabsolute(c.name), c.absolute) << c.name;
        EXPECT_STREQ(lastpart(c.name), c.last) << c.name;
    }
    // On this system a drive letter is an ordinary name.
    EXPECT_EQ(isabsolute("C:/games"), 0);
    EXPECT_EQ(isseparator('\\'), 0);
    EXPECT_STREQ(programsuffix, "");
    std::string self = programfolder();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(isabsolute(self.c_str()));
    EXPECT_TRUE(isseparator(self.back())) << self;
}

TEST_F(Platform, FoldersAreMadeWithEveryMissingOneAbove)
{
    EXPECT_EQ(makefolder("a/b/c/"), 0);
    EXPECT_TRUE(fs::is_directory("a/b/c"));
    EXPECT_EQ(makefolder("a/b/c"), 0) << "a folder that is there is made";
    EXPECT_EQ(makefolder((scratch / "d/e").string().c_str()), 0) << "from the root";
    EXPECT_TRUE(fs::is_directory("d/e"));
    std::ofstream("file") << "x";
    errno = 0;
    EXPECT_EQ(makefolder("file"), -1) << "a file is no folder";
    EXPECT_EQ(makefolder("file/under"), -1);
}

TEST_F(Platform, TemporaryFilesAreNewAndNeverThroughALink)
{
    std::ofstream("target") << "kept";
    std::string first, second;
    int a = maketemp("slot1.sav", first), b = maketemp("slot1.sav", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second) << "two saves at once get two files";
    EXPECT_EQ(first.rfind("slot1.sav.", 0), 0u) << first;
    close(a);
    close(b);
    // A link put where the next temporary file will be is not written through.
    std::string next = "slot1.sav." + std::to_string(getpid()) + "-3.tmp";
    fs::create_symlink("target", next);
    std::string third;
    int c = maketemp("slot1.sav", third);
    ASSERT_GE(c, 0);
    EXPECT_NE(third, next);
    const char* what = nullptr;
    EXPECT_EQ(writesynced(c, std::vector<unsigned char>{'n', 'e', 'w'}, what), 0) << what;
    close(c);
    EXPECT_EQ(read("target"), "kept");
    EXPECT_EQ(replacefile(third.c_str(), "slot1.sav"), 0);
    EXPECT_EQ(read("slot1.sav"), "new");
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(replacefile("missing.tmp", "slot1.sav"), -1);
    EXPECT_EQ(read("slot1.sav"), "new") << "a failed replace leaves the old file";
}

TEST_F(Platform, ProgramsRunWithTheirArgumentsAsGiven)
{
    EXPECT_EQ(runprogram("/bin/sh", {"-c", "test \"$1\" = 'a b;c' && exit 3", "sh", "a b;c"}), 3);
    EXPECT_EQ(runprogram("/nonexistent/program", {}), 127);
}

} // namespace
