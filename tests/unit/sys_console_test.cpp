// The console without a terminal: modes left alone, timed and untimed reads, the
// write helpers, background detection, and the Telnet form of output in service mode.
#include "sys/console.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "sys/sysinit.h"
#include "tests/unit/cmd_stdin.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <string>
#include <unistd.h>

namespace {

// Standard input from a pipe; the write end stays open until closed by the test.
class PipeConsole : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(fds), 0);
        in = std::make_unique<StdinFrom>(fds[0]);
        close(fds[0]);
    }
    void TearDown() override
    {
        in.reset();
        if (fds[1] >= 0)
            close(fds[1]);
    }
    void feed(const std::string &s) { ASSERT_EQ(write(fds[1], s.data(), s.size()), (ssize_t)s.size()); }
    void hangup()
    {
        close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    std::unique_ptr<StdinFrom> in;
};

TEST_F(PipeConsole, ModesAreLeftAloneWhenNotATerminal)
{
    EXPECT_EQ(congm(), -1);
    EXPECT_EQ(cgmf, -1);
    EXPECT_EQ(concb(28), 0);
    EXPECT_EQ(constate, 0);
    EXPECT_EQ(conbin(28), 0);
    EXPECT_EQ(constate, 0);
    EXPECT_EQ(conres(), 0);
    feed("abc");
    EXPECT_EQ(conchk(), 0);
}

TEST_F(PipeConsole, ReadsBytesThenEndOfInput)
{
    feed(std::string("a\xff\0", 3));
    hangup();
    EXPECT_EQ(coninc(0), 'a');
    EXPECT_EQ(coninc(0), 255);
    EXPECT_EQ(coninc(5), 0);
    EXPECT_EQ(coninc(0), -1);   // end of input, with or without a limit
    EXPECT_EQ(coninc(5), -1);
}

TEST_F(PipeConsole, TimedReadGivesUp)
{
    EXPECT_EQ(coninc(1), -2);
    feed("z");
    EXPECT_EQ(coninc(1), 'z');
}

TEST_F(PipeConsole, NotATerminalCountsAsBackground)
{
    inserver = 0;
    conbgt(1);
    EXPECT_EQ(backgrd, 1);
    inserver = 1;
    conbgt(1);
    EXPECT_EQ(backgrd, 0);
    inserver = 0;
}

// The handlers are set before every command: doing so again must neither cost the
// kernel a word nor lose a Ctrl-C that came during the command before.
int int_seen;
void on_int(int sig) { int_seen = sig; }

TEST(ConsoleSignals, InterruptRecordedBeforeTheNextCommandIsKept)
{
    int was = inserver;
    qzhandler sint = qzgetsignal(SIGINT), sterm = qzgetsignal(SIGTERM), ststp = qzgetsignal(SIGTSTP);
    inserver = 1;   // in the foreground whatever the test's terminals are
    int_seen = 0;
    conint(on_int, SIG_IGN);
    EXPECT_EQ(qzgetsignal(SIGINT), on_int);
    raise(SIGINT);
    EXPECT_EQ(int_seen, 0);
    conint(on_int, SIG_IGN);
    EXPECT_EQ(qzgetsignal(SIGINT), on_int);
    qzchkjump();
    EXPECT_EQ(int_seen, SIGINT);
    qzsignal(SIGINT, sint);
    qzsignal(SIGTERM, sterm);
    qzsignal(SIGTSTP, ststp);
    inserver = was;
}

// Asking again for what is in place is skipped; anything that moved since the last
// command, elsewhere in the program or in what is asked for, is put right.
void on_int2(int) {}
void on_stop(int) {}

TEST(ConsoleSignals, HandlersFollowWhatChangedBetweenCommands)
{
    int was = inserver, wasjc = jcshell;
    qzhandler sint = qzgetsignal(SIGINT), sterm = qzgetsignal(SIGTERM), ststp = qzgetsignal(SIGTSTP);
    inserver = 1;
    jcshell = 1;   // job control: the stop handler is wanted
    struct Case {
        const char *what;
        void (*change)();
        qzhandler h, stop, want_int, want_tstp;
    } cases[] = {
        {"nothing changed", [] {}, on_int, on_stop, on_int, on_stop},
        {"SIGINT reset elsewhere", [] { qzsignal(SIGINT, SIG_DFL); }, on_int, on_stop, on_int, on_stop},
        {"SIGTSTP reset elsewhere", [] { qzsignal(SIGTSTP, SIG_DFL); }, on_int, on_stop, on_int, on_stop},
        {"another handler asked for", [] {}, on_int2, on_stop, on_int2, on_stop},
        {"no job control", [] { jcshell = 0; }, on_int2, on_stop, on_int2, SIG_IGN},
        {"job control again", [] { jcshell = 1; }, on_int2, on_stop, on_int2, on_stop},
        {"interrupts off", [] {}, SIG_IGN, on_stop, SIG_IGN, on_stop},
    };
    conint(on_int, on_stop);
    conint(on_int, on_stop);
    for (const Case &c : cases) {
        c.change();
        conint(c.h, c.stop);
        EXPECT_EQ(qzgetsignal(SIGINT), c.want_int) << c.what;
        EXPECT_EQ(qzgetsignal(SIGTERM), c.h) << c.what;
        EXPECT_EQ(qzgetsignal(SIGTSTP), c.want_tstp) << c.what;
        EXPECT_EQ(sigint_ign, c.h == SIG_IGN ? 1 : 0) << c.what;
        struct sigaction sa {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &sa), 0);
        EXPECT_EQ(sa.sa_handler == SIG_IGN, c.want_int == SIG_IGN) << c.what;   // the kernel agrees
    }
    qzsignal(SIGINT, sint);
    qzsignal(SIGTERM, sterm);
    qzsignal(SIGTSTP, ststp);
    inserver = was;
    jcshell = wasjc;
}

// Standard input on a pseudo-terminal: the three states and their transitions.
TEST(TtyConsole, ModesAreAppliedOnceAndRestored)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    ASSERT_TRUE(t.c_lflag & ICANON);
    {
        StdinFrom in(slave);
        cgmf = 0;
        constate = 0;
        backgrd = 0;
        EXPECT_EQ(concb(28), 0);
        EXPECT_EQ(constate, 1);
        EXPECT_EQ(qzxech, 1);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
        EXPECT_TRUE(t.c_lflag & ISIG);
        EXPECT_EQ(t.c_cc[VQUIT], 28);

        // Already in cbreak mode: nothing is applied again.
        t.c_lflag |= ICANON;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
        EXPECT_EQ(concb(28), 0);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_TRUE(t.c_lflag & ICANON);

        EXPECT_EQ(conres(), 0);
        EXPECT_EQ(constate, 0);
        EXPECT_EQ(qzxech, 0);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_TRUE(t.c_lflag & (ICANON | ECHO));

        EXPECT_EQ(concb(28), 0);   // applied again after the restore
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_FALSE(t.c_lflag & ICANON);

        EXPECT_EQ(conbin(29), 0);
        EXPECT_EQ(constate, 2);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_FALSE(t.c_lflag & ISIG);
        EXPECT_FALSE(t.c_oflag & OPOST);
        EXPECT_FALSE(t.c_iflag & ICRNL);
        EXPECT_EQ(conres(), 0);
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_TRUE(t.c_lflag & ICANON);
        EXPECT_TRUE(t.c_oflag & OPOST);

        ASSERT_EQ(write(master, "xyz", 3), 3);
        EXPECT_EQ(concb(28), 0);
        for (int i = 0; i < 1000 && conchk() < 3; i++)
            usleep(10000);   // the pty hands the bytes over in its own time
        EXPECT_EQ(conchk(), 3);
        EXPECT_EQ(coninc(0), 'x');
        conres();
    }
    close(master);
    close(slave);
}

TEST(ConsoleOutput, WriteHelpers)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(conol("abc"), 3);
    EXPECT_EQ(conol(""), 0);
    EXPECT_EQ(conol(nullptr), 0);
    EXPECT_GE(conoll("line"), 0);
    EXPECT_EQ(conoc('x'), 1);
    EXPECT_EQ(conxo(3, "12345"), 3);
    const char *list[] = {"a", "b", "", "c", nullptr};
    EXPECT_EQ(conola(list), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "abcline\r\nx123ab");
}

TEST(ConsoleOutput, ServiceModeConsoleIsTheLine)
{
    inserver = 1;
    testing::internal::CaptureStdout();
    int rc = conol("abc");   // goes to the line, which is not open here
    std::string out = testing::internal::GetCapturedStdout();
    inserver = 0;
    EXPECT_LT(rc, 0);
    EXPECT_EQ(out, "");
}

struct NvtCase {
    std::string text;
    bool binary;
    std::string wire;
};

TEST(ServiceOutput, TelnetTextForm)
{
    const NvtCase cases[] = {
        {"abc\n", false, "abc\r\n"},
        {"bare\r", false, std::string("bare\r\0", 6)},
        {"bare\r", true, "bare\r"},
        {"crlf\r\n", false, "crlf\r\n"},
        {"a\rb", false, std::string("a\r\0b", 4)},
        {"a\rb", true, "a\rb"},
        {"\r\r\n", false, std::string("\r\0\r\n", 4)},
        {"i\xffj", false, "i\xff\xffj"},
        {"\r\xff", false, std::string("\r\0\xff\xff", 4)},
    };
    inserver = 1;
    for (const auto &c : cases) {
        telopt_states[TELOPT_BINARY].me = c.binary ? 1 : 0;
        testing::internal::CaptureStdout();
        int n = qzxprintf("%s", c.text.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.wire) << c.text;
        EXPECT_EQ(n, (int)c.wire.size()) << c.text;
    }
    telopt_states[TELOPT_BINARY].me = 0;
    // Standard error goes to the client too; the result is the formatted length.
    testing::internal::CaptureStdout();
    EXPECT_EQ(qzxfprintf(stderr, "%d\n", 42), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "42\r\n");
    inserver = 0;
}

TEST(ServiceOutput, OutsideServiceModeTextIsUnchanged)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(qzxfprintf(stderr, "e\r\n%s\n", "x"), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "e\r\nx\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(qzxprintf("o\n"), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "o\n");
}

// A text longer than the 4095-character buffer goes out whole, in pieces, and the
// program goes on; a CR at the end of one piece still gets its NUL in the next.
TEST(ServiceOutput, OverlongTextGoesOutWhole)
{
    std::string big(5000, 'x');
    big[4092] = '\r';          // converted, it ends the first piece
    big += std::string(3000, '\n') + "\xff\r";
    std::string wire(4092, 'x');
    wire += std::string("\r\0", 2) + std::string(907, 'x');
    for (int i = 0; i < 3000; i++)
        wire += "\r\n";
    wire += std::string("\xff\xff\r\0", 4);
    inserver = 1;
    telopt_states[TELOPT_BINARY].me = 0;
    testing::internal::CaptureStdout();
    int n = qzxprintf("%s", big.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(qzxfprintf(stdout, "%s", big.c_str()), (int)big.size());
    std::string out2 = testing::internal::GetCapturedStdout();
    inserver = 0;
    EXPECT_EQ(out.size(), wire.size());
    EXPECT_TRUE(out == wire);
    EXPECT_EQ(n, (int)wire.size());
    EXPECT_TRUE(out2 == wire);
}

TEST(ServiceOutput, ErrorReport)
{
    testing::internal::CaptureStdout();
    errno = ENOENT;
    qzxperror("/var/lock");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/var/lock: No such file or directory\n");
}

}  // namespace
