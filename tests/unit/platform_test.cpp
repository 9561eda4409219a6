// The system's part of names and files as the game asks for it: which names
// start at a root, the last part of a name, folders made with every missing
// one above, files written whole (never through a link) and replaced in
// one step, and programs run with their arguments as given. Run in a scratch folder of its own.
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

TEST_F(Platform, FilesAreWrittenWholeAndNeverThroughALink)
{
    const char* what = nullptr;
    const std::vector<unsigned char> old{'o', 'l', 'd'}, fresh{'n', 'e', 'w'};
    EXPECT_EQ(writefile("saves/slot1.sav", old, what), -1) << "the folder is not made";
    ASSERT_EQ(makefolder("saves"), 0);
    ASSERT_EQ(writefile("saves/slot1.sav", old, what), 0) << what;
    EXPECT_EQ(read("saves/slot1.sav"), "old");
    ASSERT_EQ(writefile("saves/slot1.sav", fresh, what), 0) << what;
    EXPECT_EQ(read("saves/slot1.sav"), "new") << "the old file is replaced";
    ASSERT_EQ(writefile("here.sav", old, what), 0) << what;
    EXPECT_EQ(read("here.sav"), "old") << "a name without a folder lies in the current one";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("saves"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"slot1.sav"}) << "no temporary file stays";

    // A folder that is a link is not written into, and its target stays.
    fs::create_directory("real");
    fs::create_directory_symlink("real", "linked");
    EXPECT_EQ(writefile("linked/slot1.sav", fresh, what), -1);
    ASSERT_NE(what, nullptr);
    EXPECT_STREQ(what, "the folder is a symbolic link, and saves go only into a real folder");
    EXPECT_TRUE(fs::is_empty("real"));
    // Nor is a file that is no folder.
    std::ofstream("file") << "x";
    EXPECT_EQ(writefile("file/slot1.sav", fresh, what), -1);
    EXPECT_STREQ(what, "cannot open the folder");
    EXPECT_EQ(read("file"), "x");
}

TEST_F(Platform, AFileIsReplacedInOneStep)
{
    std::ofstream("new.tmp") << "new";
    std::ofstream("slot1.sav") << "old";
    EXPECT_EQ(replacefile("new.tmp", "slot1.sav"), 0);
    EXPECT_EQ(read("slot1.sav"), "new");
    EXPECT_FALSE(fs::exists("new.tmp"));
    EXPECT_EQ(replacefile("missing.tmp", "slot1.sav"), -1);
    EXPECT_EQ(read("slot1.sav"), "new") << "a failed replace leaves the old file";
}

TEST_F(Platform, ProgramsRunWithTheirArgumentsAsGiven)
{
    // Under a cross build's emulator the machine's own shell is not a
    // program of the target.
    if (VEK_RUN[0])
        GTEST_SKIP() << "runs the machine's /bin/sh, which the emulator cannot start";
    EXPECT_EQ(runprogram("/bin/sh", {"-c", "test \"$1\" = 'a b;c' && exit 3", "sh", "a b;c"}), 3);
    EXPECT_EQ(runprogram("/nonexistent/program", {}), 127);
}

} // namespace
