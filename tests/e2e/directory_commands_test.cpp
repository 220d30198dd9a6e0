// CD, CDUP, BACK and KCD as a command file uses them: where each one leaves the program,
// and what a failed change says.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace qztest;

namespace {

TEST(DirectoryCommands, ChangeRememberAndReturn)
{
    TempDir d;
    char real[PATH_MAX];
    ASSERT_TRUE(realpath(d.path.c_str(), real));
    std::string base = real;
    mkdir((base + "/sub").c_str(), 0755);
    mkdir((base + "/sub/deeper").c_str(), 0755);
    RunOptions o;
    o.cwd = base;
    o.home = base + "/sub";
    // QCD is the command table's name of the symbolic-directory command
    o.input = "cd sub/deeper\n"
              "echo A \\v(directory)\n"
              "cdup\n"
              "echo B \\v(directory)\n"
              "back\n"
              "echo C \\v(directory)\n"
              "cd\n"
              "echo D \\v(directory)\n"
              "qcd home\n"
              "echo E \\v(directory)\n"
              "qcd download\n"
              "echo F \\v(directory)\n"
              "exit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    EXPECT_TRUE(has_line(ls, "A " + base + "/sub/deeper/")) << r.out;
    EXPECT_TRUE(has_line(ls, "B " + base + "/sub/")) << r.out;
    EXPECT_TRUE(has_line(ls, "C " + base + "/sub/deeper/")) << r.out;
    EXPECT_TRUE(has_line(ls, "D " + base + "/sub/")) << r.out;   // CD alone: home
    EXPECT_TRUE(has_line(ls, "E " + base + "/sub/")) << r.out;
    EXPECT_TRUE(has_line(ls, "?\\v(download) - not defined")) << r.out << r.err;
}

// A directory more than 1,200 characters long inside d (its real name).
std::string longdir(const TempDir &d)
{
    char real[PATH_MAX];
    if (!realpath(d.path.c_str(), real))
        return "";
    std::string dir = real;
    for (int i = 0; i < 6; i++) {
        dir += "/" + std::string(200, char('a' + i));
        if (mkdir(dir.c_str(), 0755) != 0)
            return "";
    }
    return dir;
}

// The temporary directory always ends in "/", however long the name it comes from: a
// name too long to keep whole is passed over, never cut into another directory's name.
TEST(DirectoryVariables, TmpdirEndsInItsSlash)
{
    TempDir d;
    const std::string dir = longdir(d);
    ASSERT_NE(dir, "");
    const std::string longname = "/nonexistent/" + std::string(3000, 'a');
    const std::string huge = "/nonexistent/" + std::string(100000, 'b');
    struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> env;
        std::string set;   // SET TEMP-DIRECTORY, when not empty
        std::string value;
    } cases[] = {
        {"a long TMPDIR", {{"TMPDIR", longname}}, "", longname + "/"},
        {"a huge QZ_TMP is passed over", {{"QZ_TMP", huge}, {"TMPDIR", "/x/y"}}, "", "/x/y/"},
        {"nothing that fits", {{"QZ_TMP", huge}}, "", "/tmp/"},
        {"SET TEMP-DIRECTORY first", {{"TMPDIR", "/x/y"}}, dir, dir + "/"},
    };
    for (const auto &c : cases) {
        RunOptions o;
        o.env = c.env;
        std::string cmds = c.set.empty() ? "" : "set temp-directory " + c.set + ",";
        o.args = {"-C", cmds + "echo [\\v(tmpdir)],exit"};
        RunResult r = run(o);
        EXPECT_EQ(problems(r), "") << c.what;
        EXPECT_EQ(r.out, "[" + c.value + "]\n") << c.what;
    }
}

// The start-up and the current directory keep their "/" when their names are long.
TEST(DirectoryVariables, LongDirectoriesKeepTheirSlash)
{
    TempDir d;
    const std::string dir = longdir(d);
    ASSERT_NE(dir, "");
    RunOptions o;
    o.cwd = dir;
    o.args = {"-C", "echo [\\v(startup)],echo [\\v(directory)],exit"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[" + dir + "/]\n[" + dir + "/]\n");
}

// DIRECTORY /RECURSIVE in a tree with links out of it: a link to a directory is listed
// as a name and not entered, unless /FOLLOWLINKS says so; a name the walk finds that
// begins with "~" is that name, listed with its own size, not the home directory's.
struct TreeCase {
    const char *name;
    const char *cmd;
    std::vector<std::string> present;   // lines that must be in the listing
    bool descends;                      // names below a -> .. are listed
};

void PrintTo(const TreeCase &c, std::ostream *os) { *os << c.name; }

class DirectoryTree : public testing::TestWithParam<TreeCase> {};

TEST_P(DirectoryTree, LinksToDirectoriesAreNotEnteredByDefault)
{
    const TreeCase &c = GetParam();
    TempDir d;
    make_link_tree(d);
    RunOptions o;
    o.cwd = d.file("tree");
    o.input = std::string(c.cmd) + "\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    for (const auto &line : c.present)
        EXPECT_TRUE(has_line(ls, line)) << line << "\n" << r.out;
    bool below = std::any_of(ls.begin(), ls.end(), [](const std::string &l) {
        return l.find("a/beside.txt") != std::string::npos || l.find("sub/back/") != std::string::npos;
    });
    EXPECT_EQ(below, c.descends) << r.out;
}

TEST(DirectoryWalk, AWalkedNameWithATildeHasItsOwnSize)
{
    TempDir d;
    make_link_tree(d);
    RunOptions o;
    o.cwd = d.file("tree");
    o.input = "directory /recursive /files\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    auto ls = all_lines(r);
    for (const char *f : {"f1.txt", "sub/f2.txt", "./~/inner.txt", "./~qznouser9"}) {
        std::string tail = std::string("  ") + f;
        std::string size = " " + std::to_string(std::string("tree/").size() + std::strlen(f) + 1 -
                                                (f[0] == '.' ? 2 : 0)) + "  ";
        EXPECT_TRUE(std::any_of(ls.begin(), ls.end(), [&](const std::string &l) {
            return l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0 &&
                   l.find(size) != std::string::npos;
        })) << f << "\n" << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Walk, DirectoryTree,
    testing::Values(
        TreeCase{"Brief", "directory /recursive /brief /output:l.out\ntype l.out",
                 {"a", "me", "sub/back", "sub/f2.txt", "./~/inner.txt", "./~qznouser9"}, false},
        TreeCase{"Below", "directory /recursive /brief /output:l.out sub\ntype l.out",
                 {"sub/back", "sub/f2.txt"}, false},
        TreeCase{"Followed", "directory /recursive /brief /followlinks /output:l.out\ntype l.out",
                 {"a/beside.txt", "a/tree"}, true}),
    [](const testing::TestParamInfo<TreeCase> &i) { return std::string(i.param.name); });

}   // namespace
