// Commands that steer command levels, run from command files: what each does
// where it has nothing to steer.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

using namespace qztest;

// CONTINUE in a command file outside any loop has no loop to go on with: it is
// reported and the file goes on, instead of being parsed again for ever.
TEST(CommandLevels, ContinueOutsideALoopIsInvalid)
{
    RunOptions opt;
    opt.timeout_ms = 15000;
    RunResult r = run_script("echo a\ncontinue\necho b\nexit 3\n", opt);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "a")) << r.out;
    EXPECT_TRUE(has_line(v, "?Invalid: continue")) << r.out;
    EXPECT_TRUE(has_line(v, "b")) << r.out;
}
