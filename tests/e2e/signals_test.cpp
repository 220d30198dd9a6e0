// Signals as a user meets them on a terminal: Ctrl-C at the prompt and during a wait,
// an interrupt while the initialization file runs, hang-up and termination ending the
// program with the console restored, suspend and resume, and a window-size change.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace qztest;

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

RunOptions in(const TempDir &dir, std::vector<std::string> args = {})
{
    RunOptions o;
    o.args = std::move(args);
    o.cwd = dir.path;
    o.home = dir.path;
    return o;
}

// The state letter of a process in /proc ('T' stopped), or 0 when it cannot be read.
char procstate(pid_t pid)
{
    std::string s = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = s.rfind(')');
    return paren == std::string::npos || paren + 2 >= s.size() ? 0 : s[paren + 2];
}

// Polls until the process is in the given state, for at most ms milliseconds.
bool waitstate(pid_t pid, char want, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (procstate(pid) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return procstate(pid) == want;
}


}  // namespace

TEST(SignalsInterrupt, CtrlCAtThePromptShowsTextAndPromptReturns)
{
    TempDir d;
    Pty t(in(d));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo half typed");
    ASSERT_TRUE(t.expect("half typed"));
    t.send(key::CtrlC);
    EXPECT_TRUE(t.expect("^C...")) << t.text();
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo after\r");
    EXPECT_TRUE(t.expect("after"));
    EXPECT_EQ(t.since_mark().find("half typed"), std::string::npos);   // the old line is gone
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));
}

TEST(SignalsInterrupt, CtrlCEndsALongWaitAndThePromptReturns)
{
    TempDir d;
    Pty t(in(d));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("pause 60\r");
    ASSERT_TRUE(t.expect("pause 60"));
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send(key::CtrlC);
    EXPECT_TRUE(t.expect("^C...")) << t.text();
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo still alive\r");
    EXPECT_TRUE(t.expect("still alive"));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(SignalsInterrupt, DuringTheInitFileEndsTheProgram)
{
    TempDir d;
    d.write(".quezrc", "pause 60\necho after the pause\n");
    Pty t(in(d));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send(key::CtrlC);
    EXPECT_EQ(t.wait_exit(5000), 1);
    EXPECT_NE(t.text().find("Interrupted during initialization or command-line processing."),
              std::string::npos) << t.text();
    EXPECT_NE(t.text().find("C-Quenzo quitting..."), std::string::npos) << t.text();
    EXPECT_EQ(t.text().find("after the pause"), std::string::npos);
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));
}

// Hang-up and termination end the program through its exit, with status 1 and the
// terminal back in the modes it had.
class SignalsEnd : public ::testing::TestWithParam<int> {};

TEST_P(SignalsEnd, AtThePromptExitsOneAndRestoresTheTerminal)
{
    TempDir d;
    Pty t(in(d, {"-d"}));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_FALSE(same_modes(t.modes(), t.initial_modes()));   // the prompt reads in cbreak
    t.signal(GetParam());
    EXPECT_EQ(t.wait_exit(5000), 1) << t.text();
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));
    EXPECT_NE(slurp(d.file("debug.log")).find("C-Quenzo EXIT status=1"), std::string::npos);
}

TEST_P(SignalsEnd, DuringAWaitExitsOne)
{
    TempDir d;
    Pty t(in(d));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("pause 60\r");
    ASSERT_TRUE(t.expect("pause 60"));
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.signal(GetParam());
    EXPECT_EQ(t.wait_exit(5000), 1) << t.text();
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));
}

INSTANTIATE_TEST_SUITE_P(HangupAndTerminate, SignalsEnd, ::testing::Values(SIGHUP, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param == SIGHUP ? "SIGHUP" : "SIGTERM");
                         });

TEST(SignalsSuspend, SuspendKeyStopsAndContinueShowsThePromptAgain)
{
    TempDir d;
    Pty t(in(d));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo part");
    ASSERT_TRUE(t.expect("echo part"));
    t.send("\x1a");   // the suspend key
    ASSERT_TRUE(waitstate(t.pid(), 'T', 10000)) << procstate(t.pid());
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));   // console restored while stopped
    t.signal(SIGCONT);
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_TRUE(t.expect("echo part")) << t.text();   // the partial command again
    t.send("ial\r");
    EXPECT_TRUE(t.expect("partial"));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(SignalsWindow, SizeChangeIsSeen)
{
    TempDir d;
    Pty t(in(d, {"-d"}), 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.resize(30, 100);
    // The change is noted in the debug log as soon as the program sees it.
    bool seen = false;
    for (int waited = 0; !seen && waited < 10000; waited += 20) {
        seen = slurp(d.file("debug.log")).find("winchh rows=30") != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
    t.send("echo resized\r");
    ASSERT_TRUE(t.expect("resized"));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    std::string log = slurp(d.file("debug.log"));
    EXPECT_NE(log.find("winchh rows=30"), std::string::npos) << log;
    EXPECT_NE(log.find("winchh cols=100"), std::string::npos);
}

TEST(SignalsInterrupt, DuringAScriptEndsItQuietly)
{
    // A script named after "+" runs as a program of its own: an interrupt ends it with
    // status 1 and without the start-up messages.
    TempDir d;
    d.write("job.qz", "echo job started\npause 60\necho job after the pause\n");
    Pty t(in(d, {"+", d.file("job.qz")}));
    ASSERT_TRUE(t.expect("job started")) << t.text();
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send(key::CtrlC);
    EXPECT_EQ(t.wait_exit(5000), 1);
    EXPECT_EQ(t.text().find("job after the pause"), std::string::npos) << t.text();
    EXPECT_EQ(t.text().find("Interrupted during initialization"), std::string::npos) << t.text();
    EXPECT_TRUE(same_modes(t.modes(), t.initial_modes()));
}

// Termination in the middle of a transfer in remote mode, where the console's interrupts
// are off: the receiver ends at once with status 1, its partial file discarded as SET
// FILE INCOMPLETE says, and its transaction log tells so.
TEST(SignalsTransfer, TerminationDuringARemoteTransferEndsIt)
{
    TransferPair p;
    p.sdir.write("big.bin", random_bytes(8u << 20, 6));
    ASSERT_TRUE(p.start());
    for (const char *cmd : {"log transactions tx.log", "set file incomplete discard",
                            "set receive packet-length 94"}) {
        p.rcv->send(std::string(cmd) + "\r");
        ASSERT_TRUE(p.rcv->expect(kPrompt)) << p.rcv->text();
    }
    p.rcv->send("receive\r");
    ASSERT_TRUE(p.rcv->expect("READY TO")) << p.rcv->text();
    p.snd->send("send /binary big.bin\r");
    ASSERT_TRUE(p.snd->expect("READY TO")) << p.snd->text();
    p.relay().start(p.snd->master_fd(), p.rcv->master_fd());
    const std::string part = p.rdir.file("big.bin");
    struct stat st {};
    for (int waited = 0; waited < 20000 && (stat(part.c_str(), &st) != 0 || st.st_size < 4096);
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(st.st_size, 4096) << "the transfer did not begin";
    ASSERT_LT(st.st_size, 8 << 20) << "the transfer ended before the signal";
    p.rcv->signal(SIGTERM);
    EXPECT_EQ(p.rcv->wait_exit(10000), 1);
    p.relay().stop();
    EXPECT_NE(access(part.c_str(), F_OK), 0) << "the partial file was kept";
    EXPECT_NE(slurp(p.rdir.file("tx.log")).find(" incomplete: discarded"), std::string::npos)
        << slurp(p.rdir.file("tx.log"));
}
