// The test harness proven against the shell and cat before it drives the program.
#include "tests/support/harness.h"

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qztest;

namespace {

// Wraps a script text as "/bin/sh -c script" and leaves every other option at its default. Tests
// change the returned options before running them, and one even swaps the program while keeping
// these arguments.
RunOptions sh(const std::string &script)
{
    RunOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", script};
    return o;
}

}  // namespace

TEST(HarnessRun, CapturesOutputErrorAndStatus)
{
    RunResult r = run(sh("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(r.out, "out\n");
    EXPECT_EQ(r.err, "err\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(r.timed_out);
}

TEST(HarnessRun, CleanEnvironmentWithTempHomeAsWorkingDirectory)
{
    // ${USER-none} gives "none" only when USER is unset; an empty USER would print nothing. So the
    // expected "none" proves that the variable was removed, not just blanked.
    RunOptions o = sh("echo \"$HOME|$(pwd)|${USER-none}|$EXTRA|$TERM\"; [ -t 0 ] || echo notty");
    o.env = {{"EXTRA", "x y"}};
    RunResult r = run(o);
    ASSERT_EQ(r.status, 0);
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 2u);
    // Takes the text before the first '|' as the home directory, whose last part differs from run
    // to run. rfind with position 0 is a prefix test, and the same text is then required again as
    // the output of pwd.
    std::string home = l[0].substr(0, l[0].find('|'));
    EXPECT_EQ(home.rfind("/tmp/qztest.", 0), 0u) << l[0];
    EXPECT_EQ(l[0], home + "|" + home + "|none|x y|dumb");
    EXPECT_EQ(l[1], "notty");
}

TEST(HarnessRun, GivenHomeAndWorkingDirectory)
{
    TempDir home, work;
    home.write(".quezrc", "echo hi\n");
    RunOptions o = sh("cat \"$HOME/.quezrc\"; pwd");
    o.home = home.path;
    o.cwd = work.path;
    RunResult r = run(o);
    // The file is found through HOME while pwd names the other directory, so the two options work
    // independently of each other.
    EXPECT_EQ(r.out, "echo hi\n" + work.path + "\n");
}

TEST(HarnessRun, ScriptFileNamedFirst)
{
    RunOptions o;
    o.program = "/bin/sh";
    // One argument with a space in it. It must come back whole as $1, which shows that the
    // script's own path goes before the arguments and that no shell splits them again.
    o.args = {"a b"};
    o.input = "from input\n";
    RunResult r = run_script("echo \"$1\"; pwd; echo \"$HOME\"; cat\n", o);
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 4u) << r.out;
    EXPECT_EQ(l[0], "a b");
    EXPECT_EQ(l[1], l[2]);   // its directory is home and working directory
    EXPECT_EQ(l[3], "from input");
}

TEST(HarnessRun, LargeInputAndOutputDoNotDeadlock)
{
    RunOptions o;
    o.program = "/bin/cat";
    // One mebibyte is more than a pipe normally holds. cat stops reading once its own output pipe
    // is full, so run must drain output while it still feeds input, or both sides wait for ever.
    // The NULs catch any handling that stops at a terminator.
    o.input.assign(1 << 20, 'x');
    for (size_t i = 0; i < o.input.size(); i += 97)
        o.input[i] = '\0';
    RunResult r = run(o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, o.input);
}

TEST(HarnessRun, TimeOutKillsAndSignalGivesShellStatus)
{
    RunOptions o = sh("sleep 30");
    o.timeout_ms = 200;
    RunResult r = run(o);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(problems(r), "timed out");
    r = run(sh("kill -TERM $$"));
    // A death by signal is reported the way a shell does it, here 128 + 15 = 143, and the bare
    // number is kept apart in signal. That field is what separates it from a plain exit with a
    // high status.
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(problems(r), "ended by signal 15");
    r = run(sh("exit 200"));   // a high status is not a signal
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(problems(r), "");
    o = sh("exit 0");
    // Only the program is replaced; the arguments stay. A program that cannot be started gives
    // 127, the shell's status for a command not found.
    o.program = "/nonexistent/program";
    EXPECT_EQ(run(o).status, 127);
}

TEST(HarnessRun, PersonalityThroughSymlink)
{
    for (const char *name : {"telnet", "quenzo-sshsub"}) {
        RunOptions o = sh("echo \"$0\"");
        o.personality = name;
        RunResult r = run(o);
        ASSERT_EQ(r.status, 0);
        std::string want = std::string("/") + name + "\n";
        // The directory before the name is not fixed, so only the tail is compared, "/telnet\n"
        // for the first name. Output shorter than that would make the unsigned subtraction below
        // wrap and substr throw, hence the assertion.
        ASSERT_GE(r.out.size(), want.size());
        EXPECT_EQ(r.out.substr(r.out.size() - want.size()), want);
    }
}

TEST(HarnessRun, InheritedDescriptorAtChosenNumber)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    RunOptions o = sh("echo through >&5");
    // Each pair is the number in the child, then the descriptor here that it is made from.
    o.fds = {{5, p[1]}};
    RunResult r = run(o);
    // With the last write end closed, the read below meets end of input after the 8 bytes of
    // "through\n". Otherwise the pipe would stay open while 100 bytes are asked for.
    close(p[1]);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_bytes(p[0], 100, 2000), "through\n");
    close(p[0]);
}

TEST(HarnessRun, SanitizerReportFound)
{
    EXPECT_EQ(sanitizer_report("fine\n"), "");
    // Only the line with the report comes back, without its newline or its neighbours. The next
    // case has no newline at all and is still found.
    EXPECT_EQ(sanitizer_report("a\n==12==ERROR: AddressSanitizer: heap-buffer-overflow on x\nmore\n"),
              "==12==ERROR: AddressSanitizer: heap-buffer-overflow on x");
    EXPECT_EQ(sanitizer_report("f.cpp:3:5: runtime error: signed integer overflow"),
              "f.cpp:3:5: runtime error: signed integer overflow");
}

TEST(HarnessProc, ConversationOverPipes)
{
    Proc p;
    RunOptions o = sh("while read l; do echo \"got $l\"; done; exit 4");
    ASSERT_TRUE(p.start(o));
    p.send("one\n");
    EXPECT_TRUE(p.expect("got one\n"));
    p.send("two\n");
    EXPECT_TRUE(p.expect("got two\n"));
    EXPECT_FALSE(p.expect("got one", 100));   // the mark moved past it
    // End of input makes read fail, which ends the while loop and lets the script reach exit 4.
    p.close_input();
    EXPECT_EQ(p.wait_exit(), 4);
    EXPECT_FALSE(p.expect("never", 5000));    // ended: no wait for the full time
}

// Raw program output, the screen width it is drawn at, and the rows expected, with blanks at the
// end of a row dropped.
struct RenderCase {
    const char *raw;
    int cols;
    std::vector<std::string> screen;
};

TEST(HarnessText, RenderAppliesTerminalControls)
{
    // In the fourth case the cursor goes from column 5 back to 3, the rest is erased and x lands
    // there: "helx". A backspace alone only moves, so "abc" needs the space to lose its c.
    // Clearing the screen keeps the cursor's column, which is why y stands after a blank.
    const RenderCase cases[] = {
        {"abc\bd", 80, {"abd"}},
        {"abc\b \b", 80, {"ab"}},
        {"prompt> xyz\r\x1b[Kprompt> ", 80, {"prompt>"}},
        {"hello\x1b[2D\x1b[Kx", 80, {"helx"}},
        {"abcdef", 4, {"abcd", "ef"}},
        {"one\r\ntwo\n\rthree", 80, {"one", "two", "three"}},
        {"a\tb", 80, {"a       b"}},
        {"x\x1b[2Jy", 80, {" y"}},
        {"\x1b[1mbold\x1b[0m \x1b]0;title\a!", 80, {"bold !"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(render(c.raw, c.cols), c.screen) << c.raw;
}

TEST(HarnessText, StripAndSplit)
{
    EXPECT_EQ(strip_escapes("\x1b[1mbold\x1b[0m\r\n\a"), "bold\n");
    EXPECT_EQ(strip_escapes("ab\x1b["), "ab");   // unfinished sequence waits
    // A CR on either side of an LF belongs to the line end, an empty line is kept, and a last line
    // without an LF still counts.
    EXPECT_EQ(lines("a\n\rb\r\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(HarnessPty, TerminalSizeResizeAndSigwinch)
{
    // "ready" is printed after the trap is set, so a resize sent after it cannot be missed. A
    // shell runs a trap only between foreground commands, and the short sleeps keep that delay
    // small.
    Pty t(sh("[ -t 0 ] && echo tty; stty size; trap 'stty size' WINCH; echo ready; "
             "while :; do sleep 0.05; done"),
          24, 80);
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.expect("tty\n"));
    EXPECT_TRUE(t.expect("24 80\n"));
    EXPECT_TRUE(t.expect("ready\n"));
    t.resize(30, 100);
    EXPECT_TRUE(t.expect("30 100\n"));
    t.signal(SIGTERM);
    EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
}

TEST(HarnessPty, KeysReachTheLineDiscipline)
{
    // Echo is turned off first, so the expected texts can come only from the script and not from
    // the terminal repeating the keys.
    Pty t(sh("stty -echo; echo ready; read a; echo \"[$a]\"; read b; echo \"[$b]\"; "
             "trap 'exit 7' INT; echo armed; while :; do sleep 0.05; done"));
    ASSERT_TRUE(t.expect("ready"));
    t.send("abx");
    t.send(key::Backspace);
    t.send("c");
    t.send(key::Return);
    EXPECT_TRUE(t.expect("[abc]"));
    t.send("junk words");
    // Ctrl-U erases the whole pending line and Ctrl-W the last word, so "one two" becomes "one "
    // and then "one three". The script sees only the finished line.
    t.send(key::CtrlU);
    t.send("one two");
    t.send(key::CtrlW);
    t.send("three");
    t.send(key::Return);
    EXPECT_TRUE(t.expect("[one three]"));
    // Before the trap is in place, SIGINT would end the shell by default and the status would not
    // be 7.
    ASSERT_TRUE(t.expect("armed"));
    t.send(key::CtrlC);   // the interrupt character becomes SIGINT
    EXPECT_EQ(t.wait_exit(), 7);
}

TEST(HarnessPty, HangupReachesTheChild)
{
    Pty t(sh("trap 'exit 9' HUP; echo ready; while :; do sleep 0.05; done"));
    ASSERT_TRUE(t.expect("ready"));
    t.hangup();
    EXPECT_EQ(t.wait_exit(), 9);
}

TEST(HarnessPty, ModesReadableAfterExit)
{
    {
        Pty t(sh("echo done"));
        // Waiting before expecting shows that output and terminal modes can both still be read
        // once the child is gone.
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_TRUE(t.expect("done"));
        EXPECT_TRUE(same_modes(t.initial_modes(), t.modes()));
    }
    {
        Pty t(sh("stty raw -echo; echo changed"));
        EXPECT_EQ(t.wait_exit(), 0);
        EXPECT_FALSE(same_modes(t.initial_modes(), t.modes()));
        EXPECT_EQ(t.modes().c_lflag & ECHO, 0u);
    }
}

TEST(HarnessRelay, PassesDropsAndFlipsBytes)
{
    // The relay holds the inner ends, left.b and right.a; the test writes and reads at the outer
    // ends, left.a and right.b.
    FdPair left, right;
    ASSERT_TRUE(socket_pair(left));
    ASSERT_TRUE(socket_pair(right));
    Relay r;
    Fault drop;
    // The first 10 bytes pass untouched, then every tenth of the other 100 is dropped: 110 go in,
    // 10 are lost, 100 arrive.
    drop.after = 10;
    drop.drop_every = 10;
    Fault flip;
    flip.flip_every = 5;
    flip.max_faults = 2;
    ASSERT_TRUE(r.start(left.b, right.a, drop, flip));

    std::string data(110, 'a');
    ASSERT_EQ(write(left.a, data.data(), data.size()), (ssize_t)data.size());
    EXPECT_EQ(read_bytes(right.b, 100, 5000), std::string(100, 'a'));

    std::string back = "0123456789abcdef";
    ASSERT_EQ(write(right.b, back.data(), back.size()), (ssize_t)back.size());
    std::string want = back;
    // A flip inverts the lowest bit, so '4' becomes '5' and '9' becomes '8'. The fifteenth byte
    // would be next, but max_faults stops at 2.
    want[4] ^= 1;
    want[9] ^= 1;
    EXPECT_EQ(read_bytes(left.a, back.size(), 5000), want);
    EXPECT_EQ(r.faults(0), 10u);
    EXPECT_EQ(r.faults(1), 2u);
    r.stop();
}

TEST(HarnessRelay, JoinsTwoPtyLines)
{
    PtyLine a, b;
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    EXPECT_NE(a.slave_name, b.slave_name);
    Relay r;
    ASSERT_TRUE(r.start(a.master, b.master));
    int fa = open(a.slave_name.c_str(), O_RDWR | O_NOCTTY);
    int fb = open(b.slave_name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    // The length is given because the text starts with a NUL. The other bytes include ones that a
    // terminal in its usual mode would translate or take as editing keys.
    std::string bin("\x00\x01\r\n\x7f\xff", 6);
    ASSERT_EQ(write(fa, bin.data(), bin.size()), 6);
    EXPECT_EQ(read_bytes(fb, 6, 5000), bin);   // raw: no translation either way
    ASSERT_EQ(write(fb, "ok", 2), 2);
    EXPECT_EQ(read_bytes(fa, 2, 5000), "ok");
    close(fa);
    close(fb);
}

TEST(HarnessRelay, LinkedCopiesTalkThroughTheirDescriptor)
{
    Linked l;
    Fault flip;
    flip.after = 2;
    flip.flip_every = 1;
    flip.max_faults = 1;   // "pong" arrives as "poog"
    // Both scripts use descriptor 3. The empty fault is for the way from a to b and the flip for
    // the way back, so b reads "ping" intact.
    ASSERT_TRUE(l.start(sh("echo ping >&3; read x <&3; echo \"$x\""),
                        sh("read x <&3; echo \"got $x\"; echo pong >&3"), 3, {}, flip));
    EXPECT_EQ(l.b.wait_exit(), 0);
    EXPECT_EQ(l.a.wait_exit(), 0);
    EXPECT_EQ(l.b.out(), "got ping\n");
    EXPECT_EQ(l.a.out(), "poog\n");
    EXPECT_EQ(l.relay.passed(0), 5u);
    EXPECT_EQ(l.relay.faults(1), 1u);
}

TEST(HarnessRelay, LinkedCopiesTalkOverTwoPtys)
{
    Linked l;
    Fault drop;
    drop.drop_every = 2;
    drop.max_faults = 1;   // "ping" arrives as "png"
    // Each script names its line by {line}, which must become a terminal path before the shell
    // runs it. Only the way from a to b has a fault; without the limit of 1, the g would be
    // dropped as well as the i.
    ASSERT_TRUE(l.start_over_ptys(sh("echo ping > {line}; read x < {line}; echo \"$x\""),
                                  sh("read x < {line}; echo \"got $x\"; echo pong > {line}"), drop));
    EXPECT_EQ(l.b.wait_exit(), 0);
    EXPECT_EQ(l.a.wait_exit(), 0);
    EXPECT_EQ(l.b.out(), "got png\n");
    EXPECT_EQ(l.a.out(), "pong\n");
}

TEST(HarnessNet, FreePortListenAndConnect)
{
    int port = free_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(connect_local(port), -1);
    EXPECT_FALSE(wait_listening(port, 100));
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, (sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(s, 4), 0);
    EXPECT_TRUE(wait_listening(port, 2000));
    // Nothing calls accept; the kernel completes the connection from the listen queue.
    int c = connect_local(port);
    ASSERT_GE(c, 0);
    close(c);
    close(s);
}
