// The start-up greeting left out in the background: without a terminal, and
// with the background switch on a terminal. (The greeting at a terminal and
// its quiet form are covered with the rest of start-up.)
#include "tests/support/harness.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

constexpr std::string_view kHeraldStart = "C-Quenzo 1.0.100";
constexpr std::string_view kHelpLine = "Type ? or HELP for help.";

}  // namespace

TEST(Herald, NoneWithoutATerminal)
{
    RunResult r = run_input("echo marker\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "marker\n");   // no herald, no prompt
}

TEST(Herald, NoneWithTheBackgroundSwitchAtATerminal)
{
    RunOptions o;
    o.args = {"-B"};
    Pty t(o);
    t.send("echo marker\r");
    ASSERT_TRUE(t.expect("\nmarker\n")) << t.text();   // the output, not the typed line
    t.send("exit 4\r");
    EXPECT_EQ(t.wait_exit(), 4) << t.text();
    EXPECT_EQ(t.text().find(kHeraldStart), std::string::npos) << t.text();
    EXPECT_EQ(t.text().find(kHelpLine), std::string::npos) << t.text();
    EXPECT_EQ(t.text().find(kPrompt), std::string::npos) << t.text();
}
