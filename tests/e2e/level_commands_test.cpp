// EVALUATE, REDO and QUENZO, END, POP, STOP, SHIFT, FAST, CAUTIOUS, ROBUST and the
// "on_unknown_command" hook through the built program.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// Short command scripts run through the built program, and their printed output is compared with
// what is expected. The plain tests call run_script and check either the exact output or, through
// all_lines and has_line, chosen messages among other lines. The ScriptCase table goes through
// expect_script instead, one parameterized test per entry. The plain tests end their scripts with
// exit, while the table scripts leave it out.
TEST(LevelCommands, EvaluateStoresTheValue)
{
    // The values build on each other: 3+4 puts 7 in \%a, and 2*\%a then puts 14 in \%b. _evaluate
    // gets its name with two backslashes where evaluate gets one. After "set evaluate old" a bare
    // expression prints 42 and also leaves it in \v(evaluate), hence both 42 and [42].
    RunResult r = run_script("evaluate \\%a 3+4\necho \\%a \\v(status)\n"
                             "_evaluate \\\\%b 2*\\%a\necho \\%b\n"
                             "evaluate x (1+2)*3\necho \\m(x)\n"
                             "set evaluate old\nevaluate 6*7\necho [\\v(evaluate)]\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "7 0\n14\n9\n42\n[42]\n") << r.err;
}

TEST(LevelCommands, Refusals)
{
    // All three commands are refused, and the final echo shows that a refusal does not end the
    // script.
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
    // The exact match also requires that the quenzo command itself prints nothing on standard
    // output.
    EXPECT_EQ(r.out, "0\n") << r.err;
}

// The expected texts leave out the words echoed after end, pop and stop, because those commands
// must cut the macro short. "end 3" shows up as 1 in \v(status), not as 3. After one shift of a b
// c, \%1 is b and \%2 is c.
const ScriptCase levels[] = {
    {"unknown_word_runs_the_hook",
     "define on_unknown_command { echo UNK[\\%1][\\%2] }\nfrob x y\necho after\n",
     "UNK[frob][x]\nafter\n"},
    {"end_gives_its_status_and_message",
     "define mend { echo in, end 3 {bye from mend}, echo no }\nmend\necho \\v(status)\n",
     "in\nbye from mend\n1\n"},
    {"pop_ends_the_macro", "define mpop { pop, echo no }\nmpop\necho \\v(status)\n", "0\n"},
    {"shift_moves_the_arguments", "define msh { shift, echo [\\%1][\\%2] }\nmsh a b c\n",
     "[b][c]\n"},
    {"speed_macros_run", "fast\necho \\v(status)\ncautious\nrobust\necho \\v(status)\n",
     "0\n0\n"},
    {"stop_prints_and_ends_every_level",
     "define mst { stop 0 {stopped here} }\ndo mst\necho not-reached\n", "stopped here\n"},
};

class LevelScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(LevelScripts, Output)
{
    expect_script(GetParam());
}

// The name field becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LevelScripts, ::testing::ValuesIn(levels),
                         [](const auto &i) { return std::string(i.param.name); });

// Inside the hook an unknown word is an error, not the hook again.
TEST(LevelCommands, UnknownWordInsideTheHookIsAnError)
{
    RunResult r = run_script("define on_unknown_command { echo UNK[\\%1], frob2 }\nfrob\n"
                             "echo after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "UNK[frob]")) << r.out;
    EXPECT_TRUE(has_line(v, "?Not a command or macro name: \"frob2\"")) << r.out;
    EXPECT_TRUE(has_line(v, "after")) << r.out;
    // The error message also contains frob2, so the search is for the form that only the hook
    // prints.
    EXPECT_EQ(r.out.find("UNK[frob2]"), std::string::npos) << r.out;
}

}  // namespace
