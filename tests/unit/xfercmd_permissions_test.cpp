// ENABLE and DISABLE change only the side they name, "all" spares what service mode
// and shell access keep, and DISABLE ENABLE cannot be undone.
#include <gtest/gtest.h>
#include <string>
#include "core/service.h"
#include "core/startup.h"
#include "interp/commands.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "tests/support/harness.h"
#include "xfercmd/xfer.h"

namespace {

// Checks how doenable changes the en_ permission words and how en_tcpguard limits them for a
// network peer. Each word holds two bits, 1 for the local side and 2 for the remote side, so 3
// means both. The words are globals shared by the process: SetUp saves them and clears service
// mode, the shell restriction and the guest flag, and TearDown restores them all. The last tests
// run whole commands through the harness and look at the output instead.
struct PermFixture : ::testing::Test {
    int s_del, s_hos, s_pri, s_ena, s_who, s_get, s_inserver, s_nopush, s_guest;
    void SetUp() override
    {
        s_del = en_del, s_hos = en_hos, s_pri = en_pri, s_ena = en_ena, s_who = en_who, s_get = en_get;
        s_inserver = inserver, s_nopush = nopush, s_guest = isguest;
        inserver = 0, nopush = 0, isguest = 0;
    }
    void TearDown() override
    {
        en_del = s_del, en_hos = s_hos, en_pri = s_pri, en_ena = s_ena, en_who = s_who, en_get = s_get;
        inserver = s_inserver, nopush = s_nopush, isguest = s_guest;
    }
};

// before and after are values of en_del; on is 1 to enable and 0 to disable, and side is the mask
// of bits to change.
struct SideCase {
    const char *name;
    int before, on, side, after;
};

// Disabling clears the side's bits and enabling adds them: 3 without side 2 leaves 1, and 2 with
// side 1 added gives 3. Disabling a side that is already off stays at 0.
const SideCase side_cases[] = {
    {"disable_both", 3, 0, 3, 0},         {"disable_remote_keeps_local_off", 0, 0, 2, 0},
    {"disable_remote", 3, 0, 2, 1},       {"disable_local", 3, 0, 1, 2},
    {"enable_local_keeps_remote", 2, 1, 1, 3}, {"enable_remote", 0, 1, 2, 2},
    {"enable_both", 0, 1, 3, 3},
};

class Sides : public PermFixture, public ::testing::WithParamInterface<SideCase> {};

TEST_P(Sides, OnlyTheNamedSideChanges)
{
    en_del = GetParam().before;
    EXPECT_EQ(doenable(GetParam().on, GetParam().side, EN_DEL), 1);
    EXPECT_EQ(en_del, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Delete, Sides, ::testing::ValuesIn(side_cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(PermFixture, AllSparesServiceAndShellWords)
{
    // Starting from 0 makes a word that EN_ALL skips stand out, since one that it reaches becomes
    // 3.
    en_pri = en_who = en_hos = 0;
    inserver = 1;
    EXPECT_EQ(doenable(1, 3, EN_ALL), 1);
    EXPECT_EQ(en_pri, 0);
    EXPECT_EQ(en_who, 0);
    EXPECT_EQ(en_hos, 0);
    EXPECT_EQ(en_get, 3);
    // Outside service mode EN_ALL reaches en_pri again, but without shell access en_hos stays 0,
    // even when it is named directly.
    inserver = 0, nopush = 1;
    EXPECT_EQ(doenable(1, 3, EN_ALL), 1);
    EXPECT_EQ(en_pri, 3);
    EXPECT_EQ(en_hos, 0);
    EXPECT_EQ(doenable(1, 3, EN_HOS), 1);   // ignored without shell access
    EXPECT_EQ(en_hos, 0);
    // A guest's request returns 0 and changes nothing, so en_get keeps the 3 it got from EN_ALL
    // above.
    isguest = 1;
    EXPECT_EQ(doenable(0, 3, EN_GET), 0);
    EXPECT_EQ(en_get, 3);
}

TEST_F(PermFixture, DisableEnableCannotBeUndone)
{
    EXPECT_EQ(doenable(0, 2, EN_ENA), 1);
    // The remote bit is gone and the local one remains. This counts on the local bit being on
    // beforehand, as SetUp saves en_ena without setting it.
    EXPECT_EQ(en_ena, 1);
    testing::internal::CaptureStdout();
    // Side 3 includes the remote bit that is now off, so the whole request is refused.
    EXPECT_EQ(doenable(1, 3, EN_ENA), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Sorry, DISABLE ENABLE can not be undone\n");
    EXPECT_EQ(doenable(1, 1, EN_ENA), 1);   // the side still on may be named
    EXPECT_EQ(doenable(1, 3, EN_GET), 1);
}

TEST(EnableCommand, MissingFunctionAndRetrieveSynonym)
{
    qztest::RunResult r = qztest::run_input("enable\n");
    EXPECT_NE(r.out.find("?Name of server function required"), std::string::npos) << r.out;
    // The final echo shows that the session went on past both commands, the synonym and the one
    // for the local side.
    r = qztest::run_input("disable retrieve remote\nenable host local\necho ok\n");
    EXPECT_NE(r.out.find("ok"), std::string::npos) << r.out;
}

TEST(SupportCommand, EndsWithTheShowFeaturesHint)
{
    qztest::RunResult r = qztest::run_input("support\n");
    EXPECT_NE(r.out.find("Before reporting problems, please use the SHOW FEATURES command\n"
                         "to get detailed program version and configuration information.\n\n"),
              std::string::npos)
        << r.out;
}

}  // namespace

namespace {

// A peer of our own TCP server that has not logged in: the harmful functions need
// the user's own ENABLE, whatever their defaults say.
TEST_F(PermFixture, TcpPeerWithoutLoginNeedsNamedEnable)
{
    int s_tcp = tcp_incoming, s_login = x_login, s_logged = x_logged;
    tcp_incoming = 1;
    x_login = 0;
    ASSERT_EQ(doenable(0, 3, EN_HOS), 1);   // what an earlier ENABLE named is taken back
    ASSERT_EQ(doenable(0, 3, EN_DEL), 1);
    // Assigning the words directly turns the functions on without naming them through doenable.
    // The guard must therefore still answer 1, which shows that it does not go by the value alone.
    en_hos = en_del = 2;                     // the defaults: on for the remote side
    EXPECT_EQ(en_tcpguard(EN_HOS), 1);
    EXPECT_EQ(en_tcpguard(EN_DEL), 1);
    EXPECT_EQ(en_tcpguard(EN_DIR), 0) << "listing is not guarded";
    EXPECT_EQ(doenable(1, 2, EN_HOS), 1);
    EXPECT_EQ(en_tcpguard(EN_HOS), 0);
    EXPECT_EQ(doenable(0, 3, EN_HOS), 1);
    EXPECT_EQ(en_tcpguard(EN_HOS), 1) << "DISABLE takes the naming back";
    x_login = x_logged = 1;
    // EN_DEL was never named by an ENABLE here, so the login alone lifts the guard.
    EXPECT_EQ(en_tcpguard(EN_DEL), 0) << "a logged-in user gets what is enabled";
    tcp_incoming = 0;
    x_login = x_logged = 0;
    EXPECT_EQ(en_tcpguard(EN_DEL), 0) << "not a peer of our server";
    tcp_incoming = s_tcp, x_login = s_login, x_logged = s_logged;
}

}  // namespace
