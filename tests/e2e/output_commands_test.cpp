// WRITE, TRACE, SCREEN, CLEAR, EIGHTBIT, STATUS, DATE, RESET, APC, VERSION and WHERE
// through the built program: what each prints, where it goes, and its refusals.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// Output commands run in scripts, and the tests check what is printed, on which stream, and which
// messages refuse bad input. The table entries go through expect_script; the tests after it call
// run_script for standard error, refusals and longer texts in which only chosen lines are
// compared. Several table scripts begin with fail and later use "if failure" to show that the
// command in between left the status alone.
const ScriptCase scripts[] = {
    {"write_screen", "write screen abc\nwriteln screen def\nwrite sys$output {g h}\necho\n",
     "abcdef\ng h\n"},
    {"write_file_not_open", "write file x\nif failure echo failed\n",
     "?File or log not open\nfailed\n"},
    {"trace_switches",
     "trace /off\ntrace\ntrace /on assignments\ntrace /off all\n",
     "TRACE OFF\nTRACE ON\nTRACE ON\nTRACE OFF\n"},
    {"trace_assignments_shown", "trace assignments\ndefine \\%a 1\ntrace /off\n",
     "TRACE ON\n>>> %a: \"1\"\nTRACE OFF\n"},
    {"status_keeps_success", "fail\nstatus\nif failure echo still\nsucceed\nstatus\n",
     " FAILURE\nstill\n SUCCESS\n"},
    {"clear_and_eightbit", "clear\nclear input-buffer\neightbit\nif success echo ok\n", "ok\n"},
    {"date_command",
     "date 20240305 09:07:05\ndate {5 Mar 2024 +2days}\ndate xyz\nif failure echo failed\n",
     "20240305 09:07:05\n20240307 00:00:00\n?Unknown date-time word\nfailed\n"},
    {"reset_closes_the_files", "open write w.txt\nreset\nwrite file x\nif failure echo closed\n",
     "?File or log not open\nclosed\n"},
    {"apc_without_a_connection_goes_to_the_screen", "apc hello\nif success echo\n",
     "\x1b_hello\x1b\\\n"},
    {"beep_no_change", "fail\nbeep\nif failure echo kept\n", "\akept\n"},
};

class OutputScripts : public ::testing::TestWithParam<ScriptCase> {};

// Two entries are worth tracing. "write screen abc" leaves the line open, so the following writeln
// completes it as abcdef. "5 Mar 2024 +2days" becomes 20240307 with the time 00:00:00, since no
// time was given.
TEST_P(OutputScripts, Output)
{
    expect_script(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputScripts, ::testing::ValuesIn(scripts),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(OutputCommands, WriteErrorGoesToStandardError)
{
    RunResult r = run_script("write error abc\nwriteln error def\nexit\n");
    EXPECT_EQ(problems(r), "");
    // Standard output must stay empty, which proves that neither command writes to both streams.
    // The two texts join as abcdef because only writeln ends the line.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "abcdef\n");
}

TEST(OutputCommands, Refusals)
{
    // Row 0 is just below the lowest allowed value while column 5 is valid, so the row alone
    // causes the refusal. The bare write names no target.
    RunResult r = run_script("screen move-to 0 5\nwrite\necho after\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "?Row and Column must be 1 or greater")) << r.out;
    EXPECT_TRUE(has_line(v, "?Write to what?")) << r.out;
    EXPECT_TRUE(has_line(v, "after")) << r.out;
}

TEST(OutputCommands, VersionAndWhere)
{
    RunResult r = run_script("version\nwhere\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, "Authors:")) << r.out;
    EXPECT_TRUE(has_line(v, " Contributions from many others.")) << r.out;
    EXPECT_TRUE(has_line(v, " Type COPYRIGHT for copyright and license.")) << r.out;
    // Only the label is searched for, so the value after it can change without breaking the test.
    EXPECT_NE(r.out.find(" Numeric: "), std::string::npos) << r.out;
    EXPECT_TRUE(has_line(v, "File most recently...")) << r.out;
    // The script transfers nothing before where, so both the sent and the received entry read
    // (none).
    EXPECT_TRUE(has_line(v, "  Sent:       (none)")) << r.out;
    EXPECT_TRUE(has_line(v, "  Received:   (none)")) << r.out;
}

// The blank lines of the licence text are shown, not taken as its end.
TEST(OutputCommands, CopyrightShowsTheWholeText)
{
    RunResult r = run_script("copyright\nexit\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    // Two separate lines are looked for, so output cut off between them fails the test.
    EXPECT_TRUE(has_line(v, "Copyright (C) the quenzo developers.")) << r.out;
    EXPECT_TRUE(has_line(v, "MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE.")) << r.out;
}

}  // namespace
