// The SSH form of the connection commands: the configured ssh command with the rest of
// the line runs on a pseudo-terminal; the refusals without external commands or a host;
// the remote user field of the rlogin form.
#include "conn/connections.h"
#include "cmd/parser.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/line.h"
#include "tests/unit/interp_fixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

struct SshCase {
    const char *name;
    const char *line;   // what follows SSH on the command line
    int nopush;
    int rc;             // what setlin returns; 1: the line is open as an ssh connection
    const char *output;
    const char *ttname;   // the line's name when it opened
};
void PrintTo(const SshCase &c, std::ostream *os) { *os << c.name; }

class SshForm : public InterpStack, public ::testing::WithParamInterface<SshCase> {};

TEST_P(SshForm, CommandLineAndRefusals)
{
    const SshCase &c = GetParam();
    cmini(0);
    std::string text = std::string(c.line) + "\r";
    qzstrncpy(cmdbuf, text.c_str(), CMDBL + 1);
    cmres();
    makestr(&sshcmd, "/bin/echo -e none");
    nopush = c.nopush;
    testing::internal::CaptureStdout();
    int rc = setlin(XXSSH, 0, 1);
    std::string out = testing::internal::GetCapturedStdout();
    if (c.rc == 1) {   // what the terminal session that follows returns is its own
        EXPECT_STREQ(ttname, c.ttname);
        EXPECT_EQ(haveline, 1);
        EXPECT_STREQ(cxname[cxtype], "ssh");
    } else {
        EXPECT_EQ(rc, c.rc) << out;
        EXPECT_EQ(haveline, 0);
    }
    EXPECT_NE(out.find(c.output), std::string::npos) << out;
    clsconnx(0);
    nopush = 0;
    makestr(&sshcmd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SshForm,
    ::testing::Values(
        SshCase{"Runs", "-p 2222 example.test", 0, 1, "", "/bin/echo -e none -p 2222 example.test"},
        SshCase{"NoHost", "", 0, -9, "?SSH to where?", nullptr},
        SshCase{"NoExternalCommands", "example.test", 1, -9,
                "?Sorry, access to external commands is disabled", nullptr}),
    [](const auto &i) { return std::string(i.param.name); });

class RloginForm : public InterpStack {};

TEST_F(RloginForm, RemoteUserLongerThan63IsRefused)
{
    cmini(0);
    std::string text = "127.0.0.1:1 " + std::string(64, 'u') + "\r";
    qzstrncpy(cmdbuf, text.c_str(), CMDBL + 1);
    cmres();
    int was = ttnproto, net = nettype;
    ttnproto = 6;   // as the direct RLOGIN command sets it
    nettype = 1;
    testing::internal::CaptureStdout();
    int rc = setlin(XYHOST, 0, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, -9);
    EXPECT_NE(out.find("Sorry, too long"), std::string::npos) << out;
    EXPECT_STREQ(slmsg, "Internal error");
    ttnproto = was;
    nettype = net;
}

}  // namespace
