// EXIT, QUIT and ECHO as a user sees them, and how the command loop reacts to
// command words, failures and the end of its input when no terminal is attached.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using qztest::run_input;

struct Script {
    const char *name;
    const char *input;
    int status;
    const char *out;         // standard output must contain this ("" any)
    const char *absent;      // and must not contain this ("" nothing checked)
};

void PrintTo(const Script &s, std::ostream *os) { *os << s.name; }

class CommandsFromStdin : public ::testing::TestWithParam<Script> {};

TEST_P(CommandsFromStdin, OutputAndStatus)
{
    const Script &s = GetParam();
    qztest::RunResult r = run_input(s.input);
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.status, s.status) << r.out << r.err;
    EXPECT_NE(r.out.find(s.out), std::string::npos) << r.out;
    if (*s.absent) {
        EXPECT_EQ(r.out.find(s.absent), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Basic, CommandsFromStdin,
    ::testing::Values(
        Script{"EchoPrintsItsText", "echo hello world\n", 0, "hello world\n", ""},
        Script{"EchoStripsOuterBraces", "echo {  two blanks}\n", 0, "  two blanks\n", "{"},
        Script{"XechoHasNoLineEnd", "xecho abc\nxecho def\n", 0, "abcdef", ""},
        Script{"UniqueAbbreviationRuns", "ec abbreviated\n", 0, "abbreviated\n", ""},
        Script{"EndOfInputIsStatusZero", "echo a\n", 0, "a\n", ""},
        Script{"ExitWithNumber", "exit 5\necho not reached\n", 5, "", "not reached"},
        Script{"ExitWithMessage", "exit 3 so long\n", 3, "so long\n", ""},
        Script{"ExitAbbreviated", "ex 7\n", 7, "", ""},
        Script{"QuitWithoutNumber", "quit\necho not reached\n", 0, "", "not reached"},
        Script{"QuitWithNumber", "q 9\n", 9, "", ""},
        Script{"AmbiguousWordEndsTheRun", "se x\necho not reached\n", 1,
               "?Ambiguous - se", "not reached"},
        Script{"UnknownWordEndsTheRun", "frobnicate now\necho not reached\n", 1,
               "?Not a command or macro name: \"frobnicate\"", "not reached"},
        Script{"BackgroundFailureMessage", "frobnicate\n", 1,
               "Quenzo command error in background execution", ""},
        Script{"HelpTopicIsNotACommand", "wildcards\n", 1, "?Invalid: wildcards", ""},
        Script{"StatusShowsTheLastOutcome", "fail\nstatus\nsucceed\nstatus\n", 0,
               " FAILURE\n SUCCESS\n", ""},
        Script{"NopushClosesSystemCommands", "nopush\npush ls\n", 1,
               "?Access to system disabled", ""},
        Script{"PromptLevelEndsWithContinue", "prompt\necho inner\ncontinue\necho outer\n", 0,
               "(Recursive command prompt: Resume script with CONTINUE, STOP to stop...)\n"
               "inner\nouter\n", ""},
        Script{"BracedListRunsItsCommands", "{ echo one, echo two }\n", 0, "one\ntwo\n", ""}),
    [](const ::testing::TestParamInfo<Script> &info) { return std::string(info.param.name); });

// A command file named on the command line: EXIT inside it ends the program.
TEST(CommandFile, ExitInsideAFile)
{
    qztest::TempDir dir;
    dir.write("cmds", "echo first\nexit 4\necho never\n");
    qztest::RunResult r = run_input("", {dir.file("cmds")});
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.out.find("first\n"), std::string::npos);
    EXPECT_EQ(r.out.find("never"), std::string::npos);
}

// A command file's last line may lack its line end: it still runs, with a warning.
TEST(CommandFile, LastLineWithoutTerminator)
{
    qztest::TempDir dir;
    dir.write("cmds", "echo last line");
    qztest::RunResult r = run_input("", {dir.file("cmds")});
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_NE(r.out.find("WARNING: Last line of command file lacks terminator\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("last line\n"), std::string::npos);
}

// An empty command file ends cleanly; a missing one is reported by name.
TEST(CommandFile, EmptyOrMissing)
{
    qztest::TempDir dir;
    dir.write("empty", "");
    qztest::RunResult r = run_input("", {dir.file("empty")});
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.status, 0);

    qztest::RunResult m = run_input("", {dir.file("missing")});
    ASSERT_EQ(qztest::problems(m), "");
    EXPECT_NE((m.out + m.err).find(dir.file("missing")), std::string::npos);
}

// Commands in a file continue after a failure: only the background prompt
// level ends the program.
TEST(CommandFile, FailureInsideAFileGoesOn)
{
    qztest::TempDir dir;
    dir.write("cmds", "echo a\nfrobnicate\necho b\nexit 2\n");
    qztest::RunResult r = run_input("", {dir.file("cmds")});
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("a\n"), std::string::npos);
    EXPECT_NE(r.out.find("?Not a command or macro name: \"frobnicate\"\n"), std::string::npos);
    EXPECT_NE(r.out.find("File: " + dir.file("cmds") + ", Line: 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("b\n"), std::string::npos);
}

// TAKE runs a command file and comes back to the commands after it; EXIT
// inside the file ends the whole program.
TEST(Take, RunsAFileAndReturns)
{
    qztest::TempDir dir;
    dir.write("sub", "echo inside\n");
    dir.write("quit", "echo leaving\nexit 6\n");
    dir.write("early", "echo part\nreturn\necho skipped\n");
    qztest::RunResult r = run_input("take " + dir.file("sub") + "\necho back\n");
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("inside\nback\n"), std::string::npos) << r.out;

    qztest::RunResult e = run_input("take " + dir.file("early") + "\necho back\n");
    ASSERT_EQ(qztest::problems(e), "");
    EXPECT_NE(e.out.find("part\nback\n"), std::string::npos) << e.out;

    qztest::RunResult q = run_input("take " + dir.file("quit") + "\necho not reached\n");
    ASSERT_EQ(qztest::problems(q), "");
    EXPECT_EQ(q.status, 6);
    EXPECT_EQ(q.out.find("not reached"), std::string::npos);
}

TEST(Take, RefusesWhatItCannotRun)
{
    qztest::TempDir dir;
    dir.write("one", "echo 1\n");
    dir.write("two", "echo 2\n");
    struct {
        std::string command;
        std::string message;
    } cases[] = {
        {"take", "?A file name is required"},
        {"take " + dir.path, "?Can't execute a directory - \"" + dir.path + "\""},
        {"take " + dir.path + "/*", "?Wildcards not allowed in command file name"},
    };
    for (const auto &c : cases) {
        qztest::RunResult r = run_input(c.command + "\n");
        ASSERT_EQ(qztest::problems(r), "");
        EXPECT_EQ(r.status, 1) << c.command;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << ": " << r.out;
    }
}

}  // namespace
