// The command-source stack: macro text cut into commands, command-file lines
// joined into logical lines, nesting limits, and the display of long commands.
#include "tests/unit/interp_fixture.h"
#include "settings/set.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Adds a helper that collects a macro's commands without running them.
class Stack : public InterpStack {
protected:
    // Pushes a macro with this definition and returns every command it yields.
    std::vector<std::string> commands(const char *def)
    {
        int x = addmac("m", def);
        std::vector<std::string> got;
        // A macro that cannot be defined or pushed gives an empty list, which then fails the
        // caller's comparison.
        if (x < 0 || dodo(mxlook(mactab, "m", nmac), nullptr, 0) != 1)
            return got;
        // Read after the push, so this is the macro's own level.
        int level = maclvl;
        // getncm is told CMDBL, which leaves two bytes to spare behind the size it knows.
        char buf[CMDBL + 2];
        // The level is checked first: once the text is used up and the level popped, getncm must
        // not be asked to read from whatever lies below.
        while (maclvl == level && getncm(buf, CMDBL) == 0)
            got.emplace_back(buf);
        return got;
    }
};

// The expected commands end in "\r", which getncm puts after each one as the parser's end of line.
struct MacroCase {
    const char *def;
    std::vector<std::string> cmds;
};

void PrintTo(const MacroCase &c, std::ostream *os) { *os << c.def; }

class MacroText : public Stack, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(MacroText, CutAtUnprotectedCommas)
{
    EXPECT_EQ(commands(GetParam().def), GetParam().cmds);
    EXPECT_EQ(maclvl, -1) << "the macro level is popped when the text is used up";
    EXPECT_EQ(cmdlvl, 0);
}

// Commas cut only at depth zero, outside quotes, braces and parentheses. In "x}},y" the two extra
// braces would take a plain counter to -2 and hide the comma; held at zero, it still cuts.
INSTANTIATE_TEST_SUITE_P(
    Definitions, MacroText,
    ::testing::Values(
        MacroCase{"echo a,echo {b,c},echo d\\,e", {"echo a\r", "echo {b,c}\r", "echo d\\,e\r"}},
        MacroCase{"f(a,b),g", {"f(a,b)\r", "g\r"}},
        MacroCase{"echo \"x,y\",z", {"echo \"x,y\"\r", "z\r"}},
        MacroCase{"\\{65},x", {"\\{65}\r", "x\r"}},   // numeric code form counts as a brace
        MacroCase{"\\{a,b", {"\\{a\r", "b\r"}},       // a protected brace otherwise does not
        MacroCase{"a, b", {"a\r", " b\r"}},           // blanks after a comma stay
        MacroCase{"x}},y", {"x}}\r", "y\r"}},         // depth never goes below zero
        MacroCase{"a,,b,", {"a\r", "b\r"}}));          // an empty command does not end it

TEST_F(Stack, EmptyMacroPopsAtOnce)
{
    ASSERT_GE(addmac("m", "x"), 0);
    int x = mxlook(mactab, "m", nmac);
    // Emptied in place after a normal definition, so that the entry exists but has no text.
    mactab[x].value[0] = '\0';
    ASSERT_EQ(dodo(x, nullptr, 0), 1);
    char buf[64];
    // There is no command to return, so the first read already reports the end and pops the level.
    EXPECT_EQ(getncm(buf, 60), -1);
    EXPECT_EQ(maclvl, -1);
    EXPECT_EQ(cmdlvl, 0);
}

TEST_F(Stack, MacroArgumentsAndFrame)
{
    ASSERT_GE(addmac("greet", "echo hi"), 0);
    char args[] = "one {two three} four";
    // Two flags go in, but only CF_CMDL may appear in the stored frame below.
    ASSERT_EQ(dodo(mxlook(mactab, "greet", nmac), args, CF_CMDL | CF_IMAC), 1);
    EXPECT_EQ(cmdlvl, 1);
    EXPECT_EQ(maclvl, 0);
    EXPECT_EQ(xcmdsrc, CMD_MD);
    EXPECT_EQ(cmdstk[1].src, CMD_MD);
    EXPECT_EQ(cmdstk[1].lvl, 0);
    EXPECT_EQ(cmdstk[1].ccflgs, CF_CMDL) << "the call-time option is never stored";
    // Argument 0 is the macro's name, the braces around "two three" are removed, and a null
    // pointer follows the last argument.
    EXPECT_STREQ(m_arg[0][0], "greet");
    EXPECT_STREQ(m_arg[0][1], "one");
    EXPECT_STREQ(m_arg[0][2], "two three");
    EXPECT_STREQ(m_arg[0][3], "four");
    EXPECT_EQ(m_arg[0][4], nullptr);
    EXPECT_STREQ(args, "one {two three} four") << "the caller's text is left alone";
    EXPECT_EQ(popclvl(), 0);
    EXPECT_EQ(maclvl, -1);
}

TEST_F(Stack, MacroNestingLimit)
{
    ASSERT_GE(addmac("m", "echo"), 0);
    int x = mxlook(mactab, "m", nmac);
    // maclvl starts at -1, so MACLEVEL pushes fill the levels 0 to MACLEVEL - 1 and the next one
    // must be refused.
    for (int i = 0; i < MACLEVEL; i++)
        ASSERT_EQ(dodo(x, nullptr, 0), 1) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dodo(x, nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Macros nested too deeply\n");
    // The refused push has changed neither counter.
    EXPECT_EQ(maclvl, MACLEVEL - 1);
    EXPECT_EQ(cmdlvl, MACLEVEL);
    // A failed lookup gives -1 as index; dodo answers it with -1, distinct from the 0 for nesting
    // too deep.
    EXPECT_EQ(dodo(-1, nullptr, 0), -1);
}

TEST_F(Stack, CommandLevelLimit)
{
    ASSERT_GE(addmac("m", "echo"), 0);
    // Set by hand so that no macro level is in use; the refusal can then come only from the
    // command-level limit.
    cmdlvl = CMDSTKL - 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dodo(mxlook(mactab, "m", nmac), nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "?TAKE files and DO commands nested too deeply\n");
    EXPECT_EQ(cmdlvl, CMDSTKL - 1);
    EXPECT_EQ(maclvl, -1);
    // No frames stand behind the level set by hand, so it is taken back instead of popped.
    cmdlvl = 0;
}

TEST_F(Stack, TakeOfAMissingFileFails)
{
    qztest::TempDir dir;
    testing::internal::CaptureStdout();
    // Starts at 1 so that the drop to 0 is seen to come from the failed TAKE.
    success = 1;
    EXPECT_EQ(dotake(dir.file("none.txt").c_str()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(success, 0);
    EXPECT_EQ(tlevel, -1);
    EXPECT_EQ(cmdlvl, 0);
    success = 1;
    EXPECT_EQ(dotake(""), 0);
    EXPECT_EQ(success, 0);
}

TEST_F(Stack, TakePushesAFileFrameAndPopsIt)
{
    qztest::TempDir dir;
    dir.write("c.txt", "echo x\n");
    ASSERT_EQ(dotake(dir.file("c.txt").c_str()), 1);
    EXPECT_EQ(cmdlvl, 1);
    EXPECT_EQ(tlevel, 0);
    EXPECT_EQ(xcmdsrc, CMD_TF);
    EXPECT_EQ(cmdsrc(), 1);
    EXPECT_EQ(prepop(), 1) << "the file still has a line";
    char buf[64];
    ASSERT_EQ(getnct(buf, sizeof buf, tfile[0], 0), 0);
    EXPECT_STREQ(buf, "echo x\n");
    // The read that meets the end of the file does not pop the level; prepop does that on the next
    // line.
    EXPECT_EQ(getnct(buf, sizeof buf, tfile[0], 0), -1);
    EXPECT_EQ(prepop(), 0) << "a file at its end has nothing more to run";
    EXPECT_EQ(tlevel, -1);
    EXPECT_EQ(cmdsrc(), 0);
}

// ---------------------------------------------------------------- running levels

// Runs a command file through the nested loop and returns what it printed.
static std::string runfile(const qztest::TempDir &dir, const std::string &text, int stoponerror)
{
    // The file name is fixed, so tests can build the path that appears in error messages.
    dir.write("run.txt", text);
    // The entry for level 0, the first command file, decides whether a failure ends that file.
    takerr[0] = stoponerror;
    // A failure left over from earlier would otherwise count against the first command.
    success = 1;
    testing::internal::CaptureStdout();
    // dotake only opens the file and pushes its level; parser(1) then runs the commands until that
    // level is gone.
    if (dotake(dir.file("run.txt").c_str()) == 1)
        parser(1);
    takerr[0] = 0;
    return testing::internal::GetCapturedStdout();
}

TEST_F(Stack, FileRunsToItsEndAfterAFailure)
{
    qztest::TempDir dir;
    std::string out = runfile(dir, "echo a\nfail\necho b\n", 0);
    EXPECT_EQ(out, "a\nb\n");
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(tlevel, -1);
}

// An invalid command is shown on a line of its own, also when it is shown cut
// short: the error context that follows never joins it.
TEST_F(Stack, InvalidCommandEndsItsLine)
{
    qztest::TempDir dir;
    std::string tail(80, 'y');
    std::string out = runfile(dir, "function x\nfunction " + tail + "\n", 0);
    std::string file = dir.file("run.txt");
    // The command is 9 + 80 = 89 characters long, over the display limit of 70, so its first 64
    // are shown, followed by dots.
    std::string shown = ("function " + tail).substr(0, 64) + "...";
    EXPECT_EQ(out, "?Invalid: function x\nFile: " + file + ", Line: 1\n" +
                       "?Invalid: " + shown + "\nFile: " + file + ", Line: 2\n");
}

TEST_F(Stack, TakeErrorEndsTheFile)
{
    qztest::TempDir dir;
    std::string out = runfile(dir, "echo a\nfail\necho b\n", 1);
    // The same text as in the test above, but with the stop flag set: "echo b" no longer runs and
    // the ending is announced.
    EXPECT_EQ(out, "a\nCommand file terminated by error.\n");
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(tlevel, -1);
}

// A file that cannot be read as commands is reported and every level is left;
// the nested run then returns instead of reading the keyboard.
TEST_F(Stack, UnreadableFileLineEndsAllLevels)
{
    qztest::TempDir dir;
    // The length 20 is given because a plain C string would end at the NUL: 7 bytes for the first
    // line, 6 for the second and 7 for the third.
    std::string out = runfile(dir, std::string("echo a\nab\0cd\necho b\n", 20), 0);
    EXPECT_EQ(out, "a\n?Error in TAKE command file: Line too long or contains NUL characters\n");
    EXPECT_EQ(cmdlvl, 0);
}

TEST_F(Stack, MacroErrorEndsTheMacro)
{
    ASSERT_GE(addmac("m", "echo a,fail,echo b"), 0);
    // Macros have their own stop flag per level, separate from the one for command files.
    merror[0] = 1;
    success = 1;   // the check looks at what ran before the loop was entered
    testing::internal::CaptureStdout();
    ASSERT_EQ(dodo(mxlook(mactab, "m", nmac), nullptr, 0), 1);
    parser(1);
    std::string out = testing::internal::GetCapturedStdout();
    merror[0] = 0;
    EXPECT_EQ(out, "a\nCommand error: macro terminated.\n");
    EXPECT_EQ(maclvl, -1);
}

TEST_F(Stack, DomacRunsToCompletion)
{
    testing::internal::CaptureStdout();
    // Unlike dodo, domac defines the macro, pushes it and runs it to the end before returning, so
    // no parser call is needed.
    int rc = domac("twice", "echo one,echo two", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\n");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(maclvl, -1);
    EXPECT_EQ(cmdlvl, 0);
}

// After an interrupt the "on_ctrlc" macro runs once and is gone, and every level is left.
TEST_F(Stack, InterruptRecoveryRunsTheMacroOnce)
{
    ASSERT_GE(addmac("on_ctrlc", "echo caught"), 0);
    ASSERT_GE(addmac("busy", "echo never"), 0);
    // Two levels are pushed and left waiting; their text must not appear, because the recovery
    // drops them.
    ASSERT_EQ(dodo(mxlook(mactab, "busy", nmac), nullptr, 0), 1);
    ASSERT_EQ(dodo(mxlook(mactab, "busy", nmac), nullptr, 0), 1);
    success = 1;
    testing::internal::CaptureStdout();
    fixcmd();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "caught\n");
    EXPECT_EQ(cmdlvl, 0);
    EXPECT_EQ(maclvl, -1);
    EXPECT_EQ(mxlook(mactab, "on_ctrlc", nmac), -1);
    EXPECT_EQ(on_ctrlc, 0);
    EXPECT_EQ(success, 0);
    testing::internal::CaptureStdout();
    // The second recovery finds no macro, which proves that the first one removed it.
    fixcmd();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A command that begins with a token is checked with the token's own row flags,
// not with those of the word the previous command matched.
TEST_F(Stack, TokenCommandsUseTheirOwnRowFlags)
{
    ASSERT_GE(addmac("m", "# note,echo ok"), 0);
    nolocal = 1;
    // Stands for a flag left by an earlier CONNECT. If the token command were judged by it while
    // nolocal is set, "ok" would not be the whole output.
    cmkwflgs = KW_CONNECT;
    success = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(dodo(mxlook(mactab, "m", nmac), nullptr, 0), 1);
    parser(1);
    std::string out = testing::internal::GetCapturedStdout();
    nolocal = 0;
    EXPECT_EQ(out, "ok\n");
}

// Where a failing command came from, at each SET COMMAND ERROR level.
TEST_F(Stack, ErrorContextByLevel)
{
    qztest::TempDir dir;
    dir.write("f.txt", "echo x\necho y\n");
    std::string file = dir.file("f.txt");
    ASSERT_EQ(dotake(file.c_str()), 1);
    char buf[64];
    ASSERT_EQ(getnct(buf, sizeof buf, tfile[0], 0), 0);
    ASSERT_GE(addmac("inner", "echo"), 0);
    ASSERT_EQ(dodo(mxlook(mactab, "inner", nmac), nullptr, 0), 1);
    // Level 2 adds the macro name to the text of level 1; level 3 replaces both with the whole
    // stack, innermost level first.
    struct {
        int level;
        std::string text;
    } cases[] = {
        {0, ""},
        {1, "In macro or block defined in file: " + file + " starting about line 1\n"},
        {2, "In macro or block defined in file: " + file + " starting about line 1\n"
            "Macro name: inner\n"},
        {3, "Command stack:\n  2. Macro : inner\n  1. File  : " + file + " (line 1)\n"
            "  0. Prompt: (top level)\n"},
    };
    int saved = cmd_err;
    for (const auto &c : cases) {
        cmd_err = c.level;
        testing::internal::CaptureStdout();
        cmderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.level;
    }
    cmd_err = saved;
}

// ---------------------------------------------------------------- command files

struct FileCase {
    const char *name;
    const char *text;
    std::vector<std::string> lines;   // logical lines up to the end of the file
};

void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

class FileLines : public Stack, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileLines, JoinedAndCleaned)
{
    qztest::TempDir dir;
    dir.write("f.txt", GetParam().text);
    FILE *f = std::fopen(dir.file("f.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> got;
    char buf[256];
    int rc;
    // Any non-zero code ends the loop; the check after it makes sure that this was the end of the
    // file and not an error.
    while ((rc = getnct(buf, sizeof buf, f, 0)) == 0)
        got.emplace_back(buf);
    std::fclose(f);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(got, GetParam().lines);
}

// Within a block, line ends become commas, except next to the braces, and blank lines vanish. A
// block still open at the end of the file is not delivered, so EndsInsideBlock yields only "a". A
// final hyphen joins the next line, and the blank before it stays.
INSTANTIATE_TEST_SUITE_P(
    Files, FileLines,
    ::testing::Values(
        FileCase{"CommentAfterBlank", "echo hi ; note\n", {"echo hi\n"}},
        FileCase{"SemicolonInsideWord", "echo a;b\n", {"echo a;b\n"}},
        FileCase{"CommentLines", "; all\n# all\n", {"\n", "\n"}},
        FileCase{"Continuation", "echo abc -\ndef\n", {"echo abc def\n"}},
        FileCase{"ProtectedHyphen", "echo abc\\-\nx\n", {"echo abc\\-\n", "x\n"}},
        FileCase{"Block", "define m {\n echo a\n\n echo b\n}\n", {"define m { echo a, echo b }\n"}},
        FileCase{"BlankLineOutsideBlock", "a\n\nb\n", {"a\n", "\n", "b\n"}},
        FileCase{"LastLineWithoutTerminator", "echo last", {"echo last\n"}},
        FileCase{"EndsInsideBlock", "a\ndefine m {\n echo a\n", {"a\n"}},
        FileCase{"TabsBecomeBlanks", "a\tb\n", {"a b\n"}},
        FileCase{"CarriageReturnLineEnds", "echo x\r\n", {"echo x\n"}},
        FileCase{"BraceCommaHyphen", "if x { , -\n echo y\n}\n", {"if x { echo y }\n"}}),
    [](const ::testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

TEST_F(Stack, LongLineAndNulAreErrors)
{
    qztest::TempDir dir;
    dir.write("long.txt", "0123456789abcdefghij\nok\n");
    dir.write("nul.txt", std::string("ab\0cd\nok\n", 9));
    // Too small for the 20 characters in long.txt but ample for nul.txt, so the two files fail for
    // different reasons with the same code.
    char buf[12];
    for (const char *name : {"long.txt", "nul.txt"}) {
        FILE *f = std::fopen(dir.file(name).c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(getnct(buf, sizeof buf, f, 0), -3) << name;
        std::fclose(f);
    }
    EXPECT_EQ(getnct(buf, -1, stdin, 0), -2);
}

// A block whose lines fill the buffer to its last free byte: the next line cannot be
// read into no room, and the block is too long rather than read forever.
TEST_F(Stack, BlockFillingTheBufferIsTooLong)
{
    qztest::TempDir dir;
    // The opening line and the 243 letters already make 253 characters, which leaves 3 of the
    // buffer's 256 bytes for joining and the final NUL.
    dir.write("full.txt", "define m {\n" + std::string(243, 'a') + "\n}\n");
    FILE *f = std::fopen(dir.file("full.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256];
    // This is -4 for a block that is too long, not the -3 given for a single bad line.
    EXPECT_EQ(getnct(buf, sizeof buf, f, 0), -4);
    std::fclose(f);
}

TEST_F(Stack, DirectoryFilesHaveNoContinuation)
{
    qztest::TempDir dir;
    dir.write("d.txt", "host a -\nhost b {\n");
    FILE *f = std::fopen(dir.file("d.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64];
    dirline = 0;
    // The last argument selects directory mode: the hyphen and the open brace are plain text, and
    // the line comes back without its newline.
    ASSERT_EQ(getnct(buf, sizeof buf, f, 1), 0);
    EXPECT_STREQ(buf, "host a -");
    ASSERT_EQ(getnct(buf, sizeof buf, f, 1), 0);
    EXPECT_STREQ(buf, "host b {");
    EXPECT_EQ(dirline, 2);
    std::fclose(f);
}

TEST(CommandDisplay, CutsAfterSeventy)
{
    // The lengths sit on either side of the limit: 70 is shown whole, while 71 is cut to 64
    // characters and three dots.
    std::string s70(70, 'x'), s71(71, 'y');
    EXPECT_EQ(std::string(cmddisplay(s70.c_str())), s70);
    EXPECT_EQ(std::string(cmddisplay(s71.c_str())), std::string(64, 'y') + "...");
}

}  // namespace
