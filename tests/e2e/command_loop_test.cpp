// Commands on standard input without a terminal, and command files named on
// the command line: exit statuses, the end of input, failures in the
// background, and bad input (overlong lines, control bytes, NULs, odd files).
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

using namespace qztest;

namespace {

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    for (auto &l : v)
        s += l + "\n";
    return s;
}

constexpr std::string_view kBackgroundError = "Quenzo command error in background execution";

}  // namespace

TEST(CommandLoop, EndOfInputEndsWithStatusZero)
{
    for (const char *input : {"", "echo one\necho two\n", "\n\n   \n"}) {
        RunResult r = run_input(input);
        EXPECT_EQ(problems(r), "") << input;
        EXPECT_EQ(r.status, 0) << input << r.out << r.err;
    }
    RunResult r = run_input("echo one\necho two\n");
    EXPECT_EQ(r.out, "one\ntwo\n");
}

struct ExitCase {
    const char *input;
    int status;
    const char *message;   // printed line, or null
};

TEST(CommandLoop, ExitAndQuitGiveTheirStatus)
{
    const ExitCase cases[] = {
        {"exit\n", 0, nullptr},
        {"exit 0\n", 0, nullptr},
        {"exit 5\n", 5, nullptr},
        {"quit 3\n", 3, nullptr},
        {"ex 4\n", 4, nullptr},
        {"EXIT 255\n", 255, nullptr},
        {"exit 7 so long\n", 7, "so long"},
        {"exit 2 {  braced  }\n", 2, "  braced  "},
        {"echo before\nexit 6\necho after\n", 6, "before"},
    };
    for (const auto &c : cases) {
        RunResult r = run_input(c.input);
        EXPECT_EQ(problems(r), "") << c.input;
        EXPECT_EQ(r.status, c.status) << c.input << r.out << r.err;
        auto l = all_lines(r);
        if (c.message) {
            EXPECT_TRUE(has_line(l, c.message)) << c.input << joined(l);
        }
        EXPECT_FALSE(has_line(l, "after")) << c.input;
    }
}

// In the background (no prompt, no command file) the first failing command
// ends the program with status 1; nothing after it runs.
TEST(CommandLoop, FailingCommandInBackgroundEndsTheProgram)
{
    const ExitCase cases[] = {
        {"echo before\nse x\necho after\n", 1, "?Ambiguous - se"},
        // a help-topic word is no command
        {"options\necho after\n", 1, "?Invalid: options"},
    };
    for (const auto &c : cases) {
        RunResult r = run_input(c.input);
        EXPECT_EQ(problems(r), "") << c.input;
        EXPECT_EQ(r.status, c.status) << c.input << r.out << r.err;
        std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.message), std::string::npos) << c.input << all;
        EXPECT_NE(all.find(kBackgroundError), std::string::npos) << c.input << all;
        EXPECT_EQ(all.find("after"), std::string::npos) << c.input << all;
    }
}

struct ReaderCase {
    std::string input;
    std::string shown;   // the output line it gives
};

// Without a terminal the editing keys have no meaning: "?" is text,
// control characters (BS and NUL among them) are dropped.
TEST(CommandLoop, ReaderOnAPipe)
{
    const ReaderCase cases[] = {
        {"echo what?\n", "what?"},
        {"echo ab\bc\n", "abc"},
        {"echo a\x01" "b\x7f" "c\n", "abc"},
        {std::string("echo a\0b\n", 9), "ab"},
        {"echo abc-\ndef\n", "abcdef"},
        {"# a comment line\necho x\n", "x"},
        {"; another\necho y\n", "y"},
        {"ECH mixed\n", "mixed"},
        {"echo crlf\r\n", "crlf"},
    };
    for (const auto &c : cases) {
        RunResult r = run_input(c.input);
        EXPECT_EQ(problems(r), "") << c.input;
        EXPECT_EQ(r.status, 0) << c.input << r.out << r.err;
        EXPECT_TRUE(has_line(all_lines(r), c.shown)) << c.input << "\n" << r.out << r.err;
    }
}

TEST(CommandLoop, LongCommandWithinTheBufferRuns)
{
    std::string text(5000, 'y');
    RunResult r = run_input("echo " + text + "\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text + "\n");
}

TEST(CommandLoop, CommandLongerThanTheBufferIsRefused)
{
    RunResult r = run_input("echo " + std::string(40000, 'x') + "\necho after\n");
    EXPECT_EQ(problems(r), "");
    std::string all = r.out + r.err;
    EXPECT_NE(all.find("?Command too long, maximum length: 32763."), std::string::npos)
        << all.substr(0, 300);
    EXPECT_EQ(all.find("after"), std::string::npos);
    EXPECT_EQ(r.status, 1);
}

TEST(CommandLoop, BinaryInputEndsCleanly)
{
    std::mt19937 gen(12345);
    for (int round = 0; round < 4; round++) {
        std::string junk;
        for (int i = 0; i < 8192; i++)
            junk += (char)(gen() & 0xff);
        RunResult r = run_input(junk);
        EXPECT_EQ(problems(r), "") << "round " << round;
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    }
}

/* ---- command files named on the command line ---- */

class CommandFile : public ::testing::Test {
protected:
    TempDir dir;
    RunResult take(const std::string &name, const std::string &input = "")
    {
        RunOptions o;
        o.args = {dir.file(name)};
        o.input = input;
        o.cwd = dir.path;
        return run(o);
    }
};

TEST_F(CommandFile, ExitInTheFileGivesItsStatus)
{
    dir.write("x.qz", "echo one\nexit 9\necho two\n");
    RunResult r = take("x.qz", "echo from input\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, "one\n");
}

TEST_F(CommandFile, LineSyntax)
{
    const ReaderCase cases[] = {
        {"echo abc-\ndef\n", "abcdef"},
        {"echo keep -\nblank\n", "keep blank"},
        {"; comment\n# comment\necho x ; trailing comment\n", "x"},
        {"echo a;b\n", "a;b"},
        {"echo tab\there\n", "tab here"},
        {"echo crlf\r\n", "crlf"},
    };
    for (const auto &c : cases) {
        dir.write("s.qz", c.input);
        RunResult r = take("s.qz");
        EXPECT_EQ(problems(r), "") << c.input;
        EXPECT_EQ(r.status, 0) << c.input;
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, c.shown)) << c.input << "\n" << joined(l);
    }
}

TEST_F(CommandFile, LastLineWithoutTerminatorWarns)
{
    dir.write("t.qz", "echo tail");
    RunResult r = take("t.qz");
    EXPECT_EQ(problems(r), "");
    auto l = all_lines(r);
    EXPECT_TRUE(has_line(l, "WARNING: Last line of command file lacks terminator")) << joined(l);
    EXPECT_TRUE(has_line(l, "tail")) << joined(l);
}

// A line too long for the command buffer, or one holding a NUL, ends the
// file with its message; the program goes on with standard input.
TEST_F(CommandFile, OverlongOrNulLineEndsTheFile)
{
    const std::string bad[] = {
        "echo " + std::string(40000, 'x') + "\necho after\n",
        std::string("echo a\0b\necho after\n", 20),
    };
    for (const auto &text : bad) {
        dir.write("bad.qz", text);
        RunResult r = take("bad.qz", "echo from input\n");
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.status, 0);
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, "?Error in TAKE command file: Line too long or contains NUL characters"))
            << joined(l).substr(0, 400);
        EXPECT_FALSE(has_line(l, "after"));
        EXPECT_TRUE(has_line(l, "from input")) << joined(l).substr(0, 400);
    }
}

// A name that cannot be read as a command file: a message or a clean end, never a hang.
TEST_F(CommandFile, UnreadableFileEndsCleanly)
{
    ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
    for (const char *name : {"adir", "missing.qz"}) {
        RunResult r = take(name, "echo from input\n");
        EXPECT_EQ(problems(r), "") << name;
        EXPECT_TRUE(r.status == 0 || r.status == 1) << name << " " << r.status;
        EXPECT_EQ(r.out.find("Not a command"), std::string::npos) << name;
    }
}

