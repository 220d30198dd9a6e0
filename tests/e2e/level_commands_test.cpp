// EVALUATE, REDO and QUENZO through the built program.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

TEST(LevelCommands, EvaluateStoresTheValue)
{
    RunResult r = run_script("evaluate \\%a 3+4\necho \\%a \\v(status)\n"
                             "_evaluate \\\\%b 2*\\%a\necho \\%b\n"
                             "evaluate x (1+2)*3\necho \\m(x) \\v(evaluate)\n"
                             "set evaluate old\nevaluate 6*7\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "7 0\n14\n9 9\n42\n") << r.err;
}

TEST(LevelCommands, Refusals)
{
    RunResult r = run_script("evaluate\nevaluate \\%\nredo\necho after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "?Variable name required")) << r.out;
    EXPECT_TRUE(has_line(v, "?Incomplete variable name - %")) << r.out;
    EXPECT_TRUE(has_line(v, "?Sorry, command recall can't be used now.")) << r.out;
    EXPECT_TRUE(has_line(v, "after")) << r.out;
}

TEST(LevelCommands, QuenzoRunsCommandLineOptions)
{
    // An option that starts no transfer: the command succeeds and the script goes on.
    RunResult r = run_script("quenzo -d\necho \\v(status)\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "0\n") << r.err;
}

}  // namespace
