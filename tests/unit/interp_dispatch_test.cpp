// The dispatcher's entry checks and shared guards: parser statuses passed on,
// row flags under nopush and nolocal, service permissions, the APC guard,
// locus routing and the command statistics.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "tests/unit/interp_fixture.h"
#include "core/service.h"
#include "core/startup.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "sys/line.h"
#include "xfercmd/xfer.h"
#include <gtest/gtest.h>
#include <functional>
#include "core/strings.h"
#include <string>

namespace {

// A command line already in the buffer, so that no handler waits for the keyboard.
void bufferedline()
{
    ASSERT_EQ(cmsetup(), 0);
    cmini(0);
    qzstrncpy(cmdbuf, "command\r", CMDBL + 1);
    cmres();
}

// The settings the guards read, put back as a program starts.
void defaults()
{
    nopush = nolocal = 0;
    inserver = 0;
    local = 0;
    tcp_incoming = 0;
    isguest = 0;
    apcactive = 0;
    apcstatus = 0;
    locus = 1;
    en_del = 2;
    en_cpy = 3;
    cmkwflgs = 0;
    success = 1;
    sstate = 0;   // a routed request leaves its start state for the command loop
}

struct GuardCase {
    const char *name;
    std::function<void()> setup;
    int code;
    int rowflags;        // flags of the row the loop matched
    int rc;              // what docmd returns
    std::string output;  // what it prints ("" nothing)
    int success_after;   // -1: not checked
};

void PrintTo(const GuardCase &c, std::ostream *os) { *os << c.name; }

class Guards : public ::testing::TestWithParam<GuardCase> {
protected:
    void SetUp() override
    {
        bufferedline();
        defaults();
    }
    void TearDown() override { defaults(); }
};

TEST_P(Guards, RefuseOrPassOn)
{
    const GuardCase &c = GetParam();
    c.setup();
    cmkwflgs = c.rowflags;
    testing::internal::CaptureStdout();
    int rc = docmd(c.code);
    std::string out = testing::internal::GetCapturedStdout();
    std::erase(out, '\r');   // service mode writes network line ends
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(out, c.output);
    if (c.success_after >= 0) {
        EXPECT_EQ(success, c.success_after);
    }
}

void none() {}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, Guards,
    ::testing::Values(
        GuardCase{"FailedIsPassedOn", none, CM_FAILED, 0, CM_FAILED, "", -1},
        GuardCase{"ReparseIsPassedOn", none, CM_REPARSE, 0, CM_REPARSE, "", -1},
        GuardCase{"EmptyCommandIsDone", none, CM_MISSING, 0, 0, "", -1},
        GuardCase{"HelpTopicIsNoCommand", none, XXSEXP, KW_HIDDEN | KW_TOPIC, CM_INVALID, "", -1},
        GuardCase{"TopicOnlyCode", none, XXFUNC, 0, CM_INVALID, "", -1},
        GuardCase{"OutOfRangeCode", none, CMDCODES, 0, CM_INVALID, "", -1},
        GuardCase{"SystemRowUnderNopush", [] { nopush = 1; }, XXSHE, KW_SYSTEM, CM_FAILED,
                  "?Access to system disabled\n", -1},
        GuardCase{"ConnectRowUnderNolocal", [] { nolocal = 1; }, XXCON, KW_CONNECT, CM_FAILED,
                  "?Connections disabled\n", -1},
        // EXEC carries no system flag: it passes the entry check and is refused quietly.
        GuardCase{"ExecUnderNopush", [] { nopush = 1; }, XXEXEC, KW_HIDDEN | KW_CONNECT, 0, "", 0},
        GuardCase{"RemoteUserWithoutDeleteBit",
                  [] { inserver = 1; en_del = 1; }, XXDEL, 0, CM_FAILED,
                  "?Sorry, DELETE is disabled\n", -1},
        GuardCase{"LocalUserWithDeleteBit",
                  [] { inserver = 1; local = 1; en_del = 1; }, XXDEL, 0, CM_FAILED,
                  "?File not found: command\n", 0},   // DELETE itself ran on the line
        GuardCase{"GuestNeverDeletes",
                  [] { inserver = 1; isguest = 1; en_del = 3; }, XXPURGE, 0, CM_FAILED,
                  "?Sorry, DELETE is disabled\n", -1},
        // COPY itself ran and parsed the line
        GuardCase{"PermissionsOnlyInService", [] { en_cpy = 0; }, XXCPY, 0, CM_FAILED,
                  "?Does not match filename or switch: \"command\"\n", -1},
        GuardCase{"SelfQueuedApcRefusedQuietly", [] { apcactive = 2; }, XXCPY, 0, 0, "", 0},
        GuardCase{"HostApcUnchecked", [] { apcactive = 1; apcstatus = 2; }, XXCPY, 0, CM_FAILED,
                  "?Does not match filename or switch: \"command\"\n", -1},
        // CD goes to the server as REMOTE CD: the request is built, nothing printed
        GuardCase{"LocusRemoteRoutesCd", [] { locus = 0; }, XXCWD, 0, 0, "", -1},
        // LCD parses its own directory field here (the line holds no directory by that name)
        GuardCase{"LocusRemoteLeavesLcdLocal", [] { locus = 0; }, XXLCWD, 0, CM_FAILED,
                  "?No directories match - command\n", -1}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

TEST(DispatchStats, ClearedOnFirstUseAndCountedBelow256)
{
    bufferedline();
    defaults();
    cmdstats[0] = -1;
    cmdstats[XXCOM] = 77;
    testing::internal::CaptureStdout();
    docmd(XXFUNC);   // a topic code: counted, then refused
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cmdstats[0], 0);
    EXPECT_EQ(cmdstats[XXCOM], 0);
    EXPECT_EQ(cmdstats[XXFUNC], 1);
    int before[256];
    std::copy(cmdstats, cmdstats + 256, before);
    docmd(XXLOCU);   // 267: above the counted range
    EXPECT_TRUE(std::equal(cmdstats, cmdstats + 256, before));
    EXPECT_EQ(activecmd, XXLOCU);
}

TEST(DispatchConnections, OpeningCommandsAreMarked)
{
    defaults();
    testing::internal::CaptureStdout();
    for (int cx : {XXCON, XXTEL, XXRLOG, XXPIPE, XXIQSD, XXPTY}) {
        bufferedline();
        docmd(cx);
        EXPECT_EQ(doconx, 1) << cx;
    }
    bufferedline();
    docmd(XXSHO);
    EXPECT_EQ(doconx, 0);
    testing::internal::GetCapturedStdout();
}

// A first word that names no command is tried as a macro name.
class ImplicitCall : public InterpStack {
protected:
    // Parses this text as the loop would and hands the unmatched word on.
    int unknown(const char *text)
    {
        cmini(0);
        qzstrncpy(cmdbuf, text, CMDBL + 1);
        cmres();
        cmkwflgs = 0;
        return docmd(CM_INVALID);
    }
};

TEST_F(ImplicitCall, UniqueAbbreviationOfAMacroRunsIt)
{
    ASSERT_GE(addmac("greeting", "echo hi"), 0);
    ASSERT_GE(addmac("other", "echo no"), 0);
    EXPECT_EQ(unknown("greet one two\r"), 1);
    ASSERT_EQ(maclvl, 0);
    EXPECT_STREQ(m_arg[0][0], "greeting");
    EXPECT_STREQ(m_arg[0][1], "one");
    EXPECT_STREQ(m_arg[0][2], "two");
}

TEST_F(ImplicitCall, UnknownWordAndTheHook)
{
    ASSERT_GE(addmac("other", "echo no"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(unknown("zork now\r"), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Not a command or macro name: \"zork\"\n");

    ASSERT_GE(addmac("on_unknown_command", "echo hooked"), 0);
    success = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(unknown("zork now\r"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hooked\n");
    EXPECT_EQ(maclvl, -1) << "the hook ran to its end";
}

TEST_F(ImplicitCall, BracedListBecomesATemporaryMacro)
{
    ASSERT_GE(addmac("other", "echo no"), 0);
    EXPECT_EQ(unknown("{echo a, echo b}\r"), 1);
    ASSERT_EQ(maclvl, 0);
    EXPECT_STREQ(m_arg[0][0], " ..tmp:000");
    EXPECT_GE(mxlook(mactab, " ..tmp:000", nmac), 0);
}

}  // namespace

// Checked host commands may not run programs, write files or change the connection.
TEST(DispatchHostGuard, RefusesQuietlyWhileChecked)
{
    const int guarded[] = {XXPIPE, XXPTY, XXSPA, XXWHO, XXPNG, XXMAN, XXEDIT, XXBROWS, XXPRI,
                           XXLOG, XXFILE, XXF_OP, XXF_WR, XXMKDIR, XXRMDIR, XXLMKD, XXLRMD,
                           XXTEL, XXRLOG, XXSSH, XXDIAL, XXRED, XXHAN, XXCPY, XXSHE, XXEXEC};
    for (int cx : guarded) {
        bufferedline();
        defaults();
        apcactive = 1;
        apcstatus = 0;
        success = 1;
        testing::internal::CaptureStdout();
        int rc = docmd(cx);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << cmdname(cx);
        EXPECT_EQ(rc, 0) << cmdname(cx);
        EXPECT_EQ(success, 0) << cmdname(cx);
    }
    defaults();
}
