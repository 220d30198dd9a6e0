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

}  // namespace

TEST(CommandLoop, EmptyOrBlankInputEndsWithStatusZero)
{
    for (const char *input : {"", "\n\n   \n"}) {
        RunResult r = run_input(input);
        EXPECT_EQ(problems(r), "") << input;
        EXPECT_EQ(r.status, 0) << input << r.out << r.err;
        EXPECT_EQ(r.out, "") << input;
    }
}

// EXIT's edges: the largest status, and a braced message printed as written.
TEST(CommandLoop, ExitStatusAndMessageEdges)
{
    RunResult r = run_input("EXIT 255\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 255);
    r = run_input("echo before\nexit 2 {  braced  }\necho after\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "before\n  braced  \n");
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
        {"{\necho one\necho block\n}\n", "block"},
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

namespace {

RunResult script(const std::string &text, const std::string &input = "")
{
    RunOptions o;
    o.input = input;
    return run_script(text, o);
}

}  // namespace

TEST(ScriptFile, RunsItsCommandsThenStandardInput)
{
    RunResult r = script("echo from file\n", "echo from input\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0);
    size_t file = r.out.find("from file\n"), input = r.out.find("from input\n");
    ASSERT_NE(file, std::string::npos) << r.out;
    ASSERT_NE(input, std::string::npos) << r.out;
    EXPECT_LT(file, input) << r.out;
}

TEST(ScriptFile, LineSyntax)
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
        RunResult r = script(c.input);
        EXPECT_EQ(problems(r), "") << c.input;
        EXPECT_EQ(r.status, 0) << c.input;
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, c.shown)) << c.input << "\n" << joined(l);
    }
}

// A line too long for the command buffer, or one holding a NUL, ends the
// file with its message; the program goes on with standard input.
TEST(ScriptFile, OverlongOrNulLineEndsTheFile)
{
    const std::string bad[] = {
        "echo " + std::string(40000, 'x') + "\necho after\n",
        std::string("echo a\0b\necho after\n", 20),
    };
    for (const auto &text : bad) {
        RunResult r = script(text, "echo from input\n");
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.status, 0);
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, "?Error in TAKE command file: Line too long or contains NUL characters"))
            << joined(l).substr(0, 400);
        EXPECT_FALSE(has_line(l, "after"));
        EXPECT_TRUE(has_line(l, "from input")) << joined(l).substr(0, 400);
    }
}

// Arbitrary bytes as a command file: every line is tried (failures do not
// end a file), and the program still ends cleanly. Shell access and
// connections are turned off first, so that no line can reach outside; no
// NULs, which would end the file at once (they have their own test).
TEST(ScriptFile, BinaryContentEndsCleanly)
{
    std::mt19937 gen(777);
    for (int round = 0; round < 4; round++) {
        std::string text = "nopush\nnolocal\n";
        for (int i = 0; i < 8192; i++)
            text += (char)(gen() % 255 + 1);
        RunResult r = script(text);
        EXPECT_EQ(problems(r), "") << "round " << round;
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    }
}

// A directory named as the command file gives nothing to run: the program
// goes on with standard input instead of reading it for ever.
TEST(ScriptFile, DirectoryEndsCleanly)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0755), 0);
    RunOptions o;
    o.args = {dir.file("adir")};
    o.input = "echo from input\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(has_line(all_lines(r), "from input")) << r.out;
}

