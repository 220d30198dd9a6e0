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

// A word that only ends in "}" is no braced list: it is an unknown command, so a
// command stream in the background stops on it with the error status, as it does on
// any other unknown word, instead of nesting a macro into itself and going on.
TEST(CommandLevels, AWordEndingInABraceIsAnUnknownCommand)
{
    for (const char *word : {"x}", "echo}", "xyz"}) {
        RunResult r = run_input(std::string(word) + "\necho after\n");
        EXPECT_EQ(problems(r), "") << word;
        EXPECT_EQ(r.status, 1) << word << r.out << r.err;
        auto v = all_lines(r);
        EXPECT_TRUE(has_line(v, "?Not a command or macro name: \"" + std::string(word) + "\""))
            << word << r.out;
        EXPECT_FALSE(has_line(v, "after")) << word << r.out;
        EXPECT_EQ(r.out.find("Macros nested too deeply"), std::string::npos) << r.out;
    }
    RunResult r = run_input("{ echo a }\n{echo b}\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "a") && has_line(v, "b")) << r.out;
}
