// CD, CDUP, BACK and KCD as a command file uses them: where each one leaves the program,
// and what a failed change says.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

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

}   // namespace
