// OPEN of the READ and WRITE files of scripts: the refusals and their messages.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// Each script leads an OPEN command into one refusal, and a single parameterized test looks for
// the expected message in the combined output. Where a script has two lines, the first sets up the
// state that the second is refused for, such as a file already open or nopush in force.
struct Case {
    const char *name;
    const char *script;
    const char *out;   // the output holds this
};

// ReadTwice and WriteTwice depend on their first open succeeding. ReadPipeWhileReadOpen shows that
// files and pipes share one read slot: an open file blocks !read with the same message.
const Case cases[] = {
    {"WriteToDirectory", "open write .\n", "?Sorry, . is a directory name"},
    {"ZeroBuffer", "open read script.qz 0\n", "?Positive number required"},
    {"ReadTwice", "open read script.qz\nopen read script.qz\n", "?Read file already open"},
    {"NoMode", "open\n", "?Mode required"},
    {"NoInputName", "open read\n", "?Input filename required"},
    {"NoOutputName", "open write\n", "?Filename required"},
    {"NoPipeCommand", "open !read\n", "?Command name required"},
    {"NopushReadPipe", "nopush\nopen !read echo x\n", "?Read from pipe disabled"},
    {"NopushWritePipe", "nopush\nopen !write cat\n", "?Write to pipe disabled"},
    {"WriteTwice", "open write a\nopen write b\n", "?Write/Append file already open"},
    {"ReadPipeWhileReadOpen", "open read script.qz\nopen !read echo\n",
     "?Read file already open"},
};

class OpenCommand : public ::testing::TestWithParam<Case> {};

TEST_P(OpenCommand, Messages)
{
    const Case &c = GetParam();
    RunResult r = run_script(std::string(c.script) + "exit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    std::string all = r.out + r.err;
    // A substring search is enough, so other text around the message does not fail the case.
    EXPECT_NE(all.find(c.out), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenCommand, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

}   // namespace
