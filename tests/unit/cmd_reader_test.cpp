// The word reader on a keyboard: standard input as a pipe (no editing) and as a
// pseudo-terminal (editing, completion, help), with the keystrokes queued up front.
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "tests/unit/cmd_stdin.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

enum { XSEND = 1, XSET, XSHOW, XSPACE, XSTAT, XSTATUS, XCON };
constexpr kwentry cmds[] = {
    {"c", XCON, KW_HIDDEN | KW_ABBREV},
    {"connect", XCON, 0},
    {"send", XSEND, 0},
    {"set", XSET, 0},
    {"show", XSHOW, 0},
    {"space", XSPACE, 0},
    {"statistics", XSTAT, 0},
    {"status", XSTATUS, 0},
};
constexpr int ncmds = (int)(sizeof(cmds) / sizeof(cmds[0]));

class Keyboard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        saved_src = xcmdsrc;
        xcmdsrc = CMD_KB;
        cmsetp("Q> ");
        testing::internal::CaptureStdout();
        prompt(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\rQ> ");
    }
    void TearDown() override { xcmdsrc = saved_src; }
    int saved_src = 0;
};

// Keys through a pipe: not a terminal, so "?" is text and editing keys are dropped.
class PipeKeyboard : public Keyboard {
protected:
    void type(const std::string &keys)
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], keys.data(), keys.size()), (ssize_t)keys.size());
        close(fds[1]);
        in = std::make_unique<StdinFrom>(fds[0]);
        close(fds[0]);
        cmini(0);
    }
    void TearDown() override
    {
        in.reset();
        Keyboard::TearDown();
    }
    std::unique_ptr<StdinFrom> in;
};

TEST_F(PipeKeyboard, QuestionMarkIsTextAndBackspaceIsDropped)
{
    type("se?t x\by\n");
    char *s = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmtxt("", "", &s, nullptr), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(s, "se?t xy");
    EXPECT_NE(out.find('\a'), std::string::npos);
}

TEST_F(PipeKeyboard, EndOfInputEndsTheCommand)
{
    type("");
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), CM_EOF);
    type("set");   // a partial line, then end of input
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), CM_EOF);
}

TEST_F(PipeKeyboard, NulAndControlBytesAreDropped)
{
    type(std::string("sh\0\x01ow\n", 7));
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), XSHOW);
    testing::internal::GetCapturedStdout();
}

TEST_F(PipeKeyboard, LineLongerThanTheCommandBufferIsRefused)
{
    type(std::string(CMDBL + 100, 'a') + "\n");
    char *s = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmtxt("", "", &s, nullptr), CM_FAILED);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("?Command too long, maximum length: 32763."), std::string::npos);
}

// Parses commands off the keyboard until the input ends or stops coming, whatever it
// holds; returns how many commands were read.
static int parseall(int limit)
{
    int commands = 0;
    for (int i = 0; i < limit; i++) {
        cmini(1);
        int y;
        do {
            cmres();
            y = cmkey2(cmds, ncmds, "Command", "", "!#(", nullptr, KWO_MSG);
            if (y >= 0 || y == CM_TOKEN) {
                char *s = nullptr;
                y = cmtxt("", "", &s, nullptr);
            }
        } while (y == CM_REPARSE);
        if (y == CM_EOF || y == CM_TIMEOUT)
            break;
        commands++;
    }
    return commands;
}

// A fixed pseudo-random run of bytes, every value included.
static std::string garbage(size_t n)
{
    std::string g;
    unsigned x = 12345;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        g += (char)((x >> 16) & 0xff);
    }
    return g;
}

TEST_F(PipeKeyboard, ArbitraryBytesEndCleanly)
{
    type(garbage(20000));
    testing::internal::CaptureStdout();
    int n = parseall(100000);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(n, 0);
}

TEST_F(PipeKeyboard, TelnetConsoleLineEnds)
{
    // A console that is a Telnet connection: CR NUL and CR LF each arrive as one LF.
    type(std::string("a\r\0b\r\nc\rd", 9));
    int saved_st = sstelnet, saved_local = local;
    sstelnet = 1;
    local = 0;
    std::string got;
    for (int c; (c = cmdgetc(0)) >= 0;)
        got += (char)c;
    sstelnet = saved_st;
    local = saved_local;
    EXPECT_EQ(got, "a\nb\nc\nd");
}

// Keys through a pseudo-terminal: the editing keys, completion and help work.
class TtyKeyboard : public Keyboard {
protected:
    void SetUp() override
    {
        Keyboard::SetUp();
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        struct termios t;
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        t.c_lflag &= ~(ICANON | ECHO | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
        in = std::make_unique<StdinFrom>(slave);
    }
    void TearDown() override
    {
        in.reset();
        close(master);
        close(slave);
        Keyboard::TearDown();
    }
    void type(const std::string &keys)
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), (ssize_t)keys.size());
        cmini(1);
        testing::internal::CaptureStdout();
    }
    std::string shown() { return testing::internal::GetCapturedStdout(); }
    // Parses a keyword as the command loop does, again after each reparse.
    int keyword()
    {
        int y;
        do {
            cmres();
            y = cmkey(cmds, ncmds, "Command", "", nullptr);
        } while (y == CM_REPARSE);
        return y;
    }
    int master = -1, slave = -1;
    std::unique_ptr<StdinFrom> in;
};

TEST_F(TtyKeyboard, TabCompletesAUniqueKeyword)
{
    type("conn\t\r");
    EXPECT_EQ(keyword(), XCON);
    EXPECT_NE(shown().find("connect "), std::string::npos);
    EXPECT_STREQ(cmdbuf, "connect ");
}

TEST_F(TtyKeyboard, AbbreviationCompletesToItsKeyword)
{
    type("c\t\r");
    EXPECT_EQ(keyword(), XCON);
    shown();
    EXPECT_STREQ(cmdbuf, "connect ");
}

TEST_F(TtyKeyboard, EscOnAnAmbiguousWordRingsAndWaits)
{
    type("se\033nd\r");
    EXPECT_EQ(keyword(), XSEND);
    EXPECT_NE(shown().find('\a'), std::string::npos);
}

TEST_F(TtyKeyboard, CommonPrefixIsCompleted)
{
    type("sta\tu\t");   // "stat" is common to statistics and status
    EXPECT_EQ(keyword(), XSTATUS);
    std::string out = shown();
    EXPECT_NE(out.find("stat\a"), std::string::npos) << out;
    EXPECT_STREQ(cmdbuf, "status ");
}

TEST_F(TtyKeyboard, QuestionMarkListsTheAlternativesAndKeepsTheWord)
{
    type("s?et\r");
    EXPECT_EQ(keyword(), XSET);
    std::string out = shown();
    EXPECT_NE(out.find(" Command, one of the following:\n"), std::string::npos) << out;
    for (const char *kw : {"send", "set", "show", "space", "statistics", "status"})
        EXPECT_NE(out.find(kw), std::string::npos) << kw;
    EXPECT_EQ(out.find("connect"), std::string::npos);
    EXPECT_NE(out.find("Q> s"), std::string::npos);   // prompt and word shown again
}

TEST_F(TtyKeyboard, EditingKeys)
{
    struct {
        const char *keys;
        int want;
    } cases[] = {
        {"sx\177how\r", XSHOW},      // DEL erases inside the field
        {"x\177set\r", XSET},        // erasing the field's start makes a reparse
        {"junk\025set\r", XSET},     // Ctrl-U erases the line
        {"juNK\027send\r", XSEND},   // Ctrl-W erases the word
        {"sh\022ow\r", XSHOW},       // Ctrl-R shows the line again
    };
    for (const auto &c : cases) {
        type(c.keys);
        EXPECT_EQ(keyword(), c.want) << c.keys;
        shown();
    }
}

TEST_F(TtyKeyboard, WordEraseReparsesEarlierFields)
{
    type("set junk\027x\r");
    EXPECT_EQ(keyword(), XSET);
    char *s = nullptr;
    int rc = cmfld("", "", &s, nullptr);
    EXPECT_EQ(rc, CM_REPARSE);
    EXPECT_EQ(keyword(), XSET);   // the buffered "set " again, then the typed x
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "x");
    shown();
}

TEST_F(TtyKeyboard, ContinuationBlocksAndQuoting)
{
    struct {
        const char *keys;
        const char *want;
    } cases[] = {
        {"a -\rb\r", "a b"},
        {"a \\-\r", "a \\-"},
        {"define {\recho a\r\recho b\r}\r", "define { echo a,echo b,}"},
        {"a\\?b\r", "a?b"},
        {"a\\xb\r", "a\\xb"},
        {"x ; a comment\r", "x"},
        {"a;b\r", "a;b"},
    };
    for (const auto &c : cases) {
        type(c.keys);
        char *s = nullptr;
        EXPECT_EQ(cmtxt("", "", &s, nullptr), 1) << c.keys;
        shown();
        EXPECT_STREQ(s, c.want) << c.keys;
    }
}

TEST_F(TtyKeyboard, CommentAtAFieldStartIsDropped)
{
    type("# just a comment\r");
    EXPECT_EQ(keyword(), CM_MISSING);
    shown();
}

TEST_F(TtyKeyboard, ArbitraryKeysEndCleanly)
{
    // Editing, completion, help and arrow keys in any order; the input then stops and
    // the time limit ends the reading.
    std::string keys = garbage(6000);
    for (char &c : keys) {
        if (c == 3 || c == 26 || c == 28)
            c = 'x';   // no signals from the terminal
    }
    type(keys);
    timelimit = 1;
    int n = parseall(100000);
    timelimit = 0;
    shown();
    EXPECT_GT(n, 0);
}

TEST_F(TtyKeyboard, WordFieldHelpDefaultAndLastFile)
{
    char *s = nullptr;
    type("?x\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_NE(shown().find("? Please complete this field\nQ> "), std::string::npos);
    EXPECT_STREQ(s, "x");

    type("\t\r");
    EXPECT_EQ(cmfld("Name", "dflt", &s, nullptr), 0);
    EXPECT_NE(shown().find("dflt "), std::string::npos);
    EXPECT_STREQ(s, "dflt");
    EXPECT_STREQ(cmdbuf, "dflt ");
    EXPECT_EQ(cmcfm(), 0);

    char name[] = "f.txt";
    lastfile = name;
    type("\013\r");
    EXPECT_EQ(cmfld("", "", &s, nullptr), 0);
    shown();
    EXPECT_STREQ(s, "f.txt");
    EXPECT_STREQ(cmdbuf, "f.txt ");
    EXPECT_EQ(cmcfm(), 0);
    lastfile = nullptr;
}

TEST_F(TtyKeyboard, KeywordDefaultOnCompletion)
{
    type("\t\r");
    int y = cmkey(cmds, ncmds, "", "show", nullptr);
    shown();
    EXPECT_EQ(y, XSHOW);
    EXPECT_STREQ(cmdbuf, "show ");
}

TEST_F(TtyKeyboard, RecallKeysWithoutRecallRingTheBell)
{
    ASSERT_EQ(cmrini(cm_recall), 0);   // nothing recorded by the commands typed before
    type("\033[A\020set\r");
    EXPECT_EQ(keyword(), XSET);
    std::string out = shown();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 2);
}

TEST_F(TtyKeyboard, BufferedTextIsNotEchoedAndTypingGoesOnAtItsEnd)
{
    // As after a recall: the buffer holds a command and the keyboard continues it.
    type("t\r");
    qzstrncpy(cmdbuf, "se", CMDBL);
    EXPECT_EQ(keyword(), XSET);
    EXPECT_EQ(shown(), "t\n");
}

TEST_F(TtyKeyboard, NoKeystrokeWithinTheTimeLimit)
{
    type("");
    timelimit = 1;
    EXPECT_EQ(cmkey(cmds, ncmds, "", "", nullptr), CM_TIMEOUT);
    char *s = nullptr;
    EXPECT_EQ(cmtxt("", "", &s, nullptr), CM_TIMEOUT);
    timelimit = 0;
    shown();
}

TEST_F(TtyKeyboard, PasswordIsShownOnlyAsStars)
{
    type("pw\022d\r");   // Ctrl-R shows the line again
    askflag = 1;
    echostars = '*';
    char *s = nullptr;
    EXPECT_EQ(cmtxt("", "", &s, nullptr), 1);
    echostars = 0;
    askflag = 0;
    EXPECT_STREQ(s, "pwd");
    EXPECT_EQ(shown(), "**\nQ> ***\n");
}

TEST_F(TtyKeyboard, SwitchCompletionEndsWithAColonAndTheValueFollows)
{
    constexpr kwentry sw[] = {{"/binary", 1, 0}, {"/protocol", 2, KW_ARG}};
    type("/pro\tquenzo\r");
    EXPECT_EQ(cmswi(sw, 2, "", "", nullptr), 2);
    EXPECT_EQ(cmgbrk(), ':');
    char *s = nullptr;
    EXPECT_EQ(cmfld("", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "quenzo");
    EXPECT_STREQ(cmdbuf, "/protocol:quenzo");
    EXPECT_NE(shown().find("tocol:quenzo"), std::string::npos);
}

TEST_F(TtyKeyboard, ConfirmationHelp)
{
    type("?\r");
    EXPECT_EQ(cmcfm(), 0);
    EXPECT_NE(shown().find(" Press the Return or Enter key to confirm the command"), std::string::npos);
}

}  // namespace
