// Keys typed during a transfer, fed through a pseudo-terminal on standard input: each
// key's flags, result and message, and the key list shown before the first file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"
#include "sys/timers.h"
#include "xfercmd/display.h"

namespace {

// Feeds keystrokes to chkint through a pseudo-terminal that takes the place of descriptor 0, then
// checks the flags, the result and the printed text. SetUp makes the swap and gives the transfer
// globals known values; TearDown puts back the descriptor and the globals it saved. press is the
// usual path: type writes the key to the master side and waits until conchk reports it, then
// chkint runs with standard output captured. The state is process-wide, so a test that changes a
// global the fixture does not handle has to reset it itself.
struct KeyFixture : ::testing::Test {
    int master = -1, saved_in = -1;
    int s_local, s_displa, s_fdispla, s_what, s_bgset, s_xfrint, s_wslots, s_inserver;
    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        struct termios t {};
        tcgetattr(slave, &t);
        // Raw mode passes every byte on at once and unchanged. With the default line settings a
        // key would wait for a line end, CR would arrive as LF, and Ctrl-C would be taken as an
        // interrupt character instead of reaching chkint.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        // The duplicate keeps the real standard input open while the slave occupies descriptor 0;
        // TearDown needs it to undo the swap.
        saved_in = dup(0);
        dup2(slave, 0);
        close(slave);
        s_local = local, s_displa = displa, s_fdispla = fdispla, s_what = what, s_bgset = bgset;
        s_xfrint = xfrint, s_wslots = wslots, s_inserver = inserver;
        // The display's one-time set-up runs first, outside service mode, where it
        // would turn the display off.
        inserver = 0, local = 1, fdispla = 1;
        qzscreen(11, 0, 0, "");
        // Captured output is no terminal, which would count as the background; service
        // mode keeps the console in the foreground.
        inserver = 1;
        local = 1, displa = 1, fdispla = 1, what = 2, bgset = 0, xfrint = 1, backgrd = 0;
        wslots = 1, streaming = 0, cxseen = czseen = 0, repaint = 0;
        interrupted = 0;
        dest = 0, server = 0, quiet = 0, binary = 1, fsize = 0, ffc = 0;
    }
    void TearDown() override
    {
        dup2(saved_in, 0);
        close(saved_in);
        close(master);
        local = s_local, displa = s_displa, fdispla = s_fdispla, what = s_what, bgset = s_bgset;
        xfrint = s_xfrint, wslots = s_wslots, inserver = s_inserver;
        cxseen = czseen = 0;
        interrupted = 0;
    }
    // Types the key and waits (bounded) until the console sees it.
    void type(char k)
    {
        ASSERT_EQ(write(master, &k, 1), 1);
        // Waits at most 2000 times 5 ms, about 10 seconds. If the key never shows up the loop just
        // ends, and the caller's own checks have to notice.
        for (int i = 0; i < 2000 && conchk() == 0; i++)
            usleep(5000);
    }
    // The key is typed before the capture begins, so the returned text holds what chkint prints.
    // Its result goes out through rc because the text is the return value.
    std::string press(char k, int *rc)
    {
        type(k);
        testing::internal::CaptureStdout();
        *rc = chkint();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

// what and wslots are set before the key is pressed. rc, cx, cz and intr are the expected result,
// cxseen, czseen and interrupted afterwards; a null message means that nothing may be printed.
struct KeyCase {
    const char *name;
    char key;
    int what, wslots, rc, cx, cz, intr;
    const char *message;
};

// Upper and lower case, control codes and a set eighth bit lead to the same actions: 'F' & 0x1f is
// 6 and cancels the file as X does, and 'x' | 0x80 is 0xF8, which must count as plain 0x78. The
// wording adds "wait" in the rows where what is 4. Abandoning returns -1 and leaves both cancel
// flags at 0.
const KeyCase key_cases[] = {
    {"x_sending_two_slots", 'X', 2, 2, 0, 1, 0, 1, "Canceling file... "},
    {"ctrl_f_receiving_window", 'F' & 0x1f, 4, 4, 0, 1, 0, 1, "Canceling file, wait... "},
    {"z_group", 'z', 2, 1, 0, 0, 1, 1, "Canceling batch... "},
    {"ctrl_b_receiving_window", 'B' & 0x1f, 4, 2, 0, 0, 1, 1, "Canceling batch, wait... "},
    {"eighth_bit_x", static_cast<char>('x' | 0x80), 2, 1, 0, 1, 0, 1, "Canceling file... "},
    {"e_abandons", 'E', 2, 1, -1, 0, 0, 1, nullptr},
    {"ctrl_c_abandons", 3, 2, 1, -1, 0, 0, 1, nullptr},
};

class Keys : public KeyFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, FlagsResultAndMessage)
{
    const KeyCase &k = GetParam();
    what = k.what, wslots = k.wslots;
    int rc = 9;
    std::string out = press(k.key, &rc);
    EXPECT_EQ(rc, k.rc);
    EXPECT_EQ(cxseen, k.cx);
    EXPECT_EQ(czseen, k.cz);
    EXPECT_EQ(interrupted, k.intr);
    if (k.message)
        EXPECT_EQ(out, std::string("\r\nMessage: ") + k.message + "\r\n");
    else
        EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Transfer, Keys, ::testing::ValuesIn(key_cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(KeyFixture, NothingReadWhenDisabled)
{
    xfrint = 0;
    type('X');
    EXPECT_EQ(chkint(), 0);
    EXPECT_EQ(cxseen, 0);
    EXPECT_GT(conchk(), 0);   // the key stays queued
    xfrint = 1;
    testing::internal::CaptureStdout();
    // No second key is typed: this call must find the X that the disabled call left in the queue.
    EXPECT_EQ(chkint(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\nMessage: Canceling file... \r\n");
    EXPECT_EQ(cxseen, 1);
}

TEST_F(KeyFixture, RepaintAndResendWhileStreaming)
{
    int rc;
    press('L', &rc);
    EXPECT_EQ(repaint, 1);
    streaming = 1;
    // While streaming, CR must neither print anything nor count as an error, so numerrs is
    // compared with its value from just before the key.
    int before = numerrs;
    EXPECT_EQ(press('\r', &rc), "");
    EXPECT_EQ(numerrs, before);
    streaming = 0;
}

TEST_F(KeyFixture, StatusReportOnlyInLineStyles)
{
    int rc;
    // With display style 2 the report key prints nothing; the same request in style 0 below gives
    // the full report.
    fdispla = 2;
    EXPECT_EQ(press('A', &rc), "");
    // The percentage includes the starting offset: (250 + 250) of 1000 bytes gives the 50 expected
    // below, while "characters so far" shows ffc alone, 250.
    fdispla = 0, filcnt = 3, fsize = 1000, ffc = 250, sendstart = 250, bctu = 4;
    rptflg = 1, ebqflg = 0, lscapu = 0, spsiz = 90, wslots = 1;
    std::string out = press('S', &rc);
    EXPECT_EQ(fdispla, 0);
    EXPECT_NE(out.find("Status report:\r\n file type: binary\r\n file number: 3\r\n size: 1000\r\n"
                       " characters so far: 250\r\n percent done: 50\r\n block check: blank-free-2\r\n"
                       " compression: 1\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" packet length: 90\r\n window slots: 1\r\n"), std::string::npos) << out;
    // Neither SetUp nor TearDown touches sendstart, so the offset would carry over into later
    // tests.
    sendstart = 0;
}

TEST_F(KeyFixture, OtherKeyShowsTheKeyList)
{
    int rc;
    std::string out = press('?', &rc);
    EXPECT_EQ(out, "\r\nX to cancel file,  CR to resend current packet\r\nZ to cancel group, A for status report"
                   "\r\nE to send Error packet, Ctrl-C to quit immediately: ");
    // Both intmsg calls fall into one capture, so the expected text is their output joined in call
    // order, the second made with interruption disabled.
    testing::internal::CaptureStdout();
    intmsg(2);
    xfrint = 0;
    intmsg(1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \r\nTransfer interruption disabled. ");
}

// "D" opens debug.log when it is closed; "d" only stops the records, the log stays open.
TEST_F(KeyFixture, DebugLogKeys)
{
    char dir[] = "/tmp/qzkeysXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The D key opens debug.log by a relative name, so the test moves into its own directory to
    // keep the log out of the caller's.
    ASSERT_EQ(chdir(dir), 0);
    int rc;
    EXPECT_EQ(press('D', &rc), "\r\nMessage: debug.log open... \r\n");
    EXPECT_TRUE(deblog);
    EXPECT_EQ(debok, 1);
    EXPECT_EQ(press('d', &rc), "\r\nMessage: Debug log Off... \r\n");
    EXPECT_EQ(debok, 0);
    EXPECT_TRUE(deblog);
    // The same key now gives another message, because the log is still open and only the records
    // have to be resumed.
    EXPECT_EQ(press('D', &rc), "\r\nMessage: Debug log On... \r\n");
    EXPECT_EQ(press('T', &rc), "\r\nMessage: Debug timestamps On... \r\n");
    EXPECT_EQ(debtim, 1);
    press('t', &rc);
    EXPECT_EQ(debtim, 0);
    debopn("", 0);
    zclose(ZDFILE);
    deblog = 0;
    debok = 1;
    // The process leaves the directory before it is removed, so later tests do not run in one that
    // no longer exists.
    EXPECT_EQ(chdir(cwd), 0);
    std::string rm = std::string("rm -rf ") + dir;
    EXPECT_EQ(system(rm.c_str()), 0);
}

}  // namespace
