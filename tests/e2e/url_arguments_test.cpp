// A URL as the first command-line argument: the schemes refused, a telnet URL opening
// its connection, and a service URL that cannot log in.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qztest;

namespace {

// socat on a free loopback port that runs a shell command for each connection.
struct Acceptor {
    Proc proc;
    int port = free_port();
    bool start(const std::string &cmd)
    {
        if (access("/usr/bin/socat", X_OK) != 0)
            return false;
        RunOptions o;
        o.program = "/usr/bin/socat";
        o.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                  "SYSTEM:" + cmd};
        return proc.start(o) && wait_listening(port);
    }
    ~Acceptor() { proc.kill_now(); }
};

}  // namespace

struct UrlCase {
    const char *name, *url, *message;
};
class UrlRefused : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlRefused, EndsWithStatusOne)
{
    TempDir d;
    RunOptions o;
    o.cwd = d.path;
    o.args = {GetParam().url, "-Y"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlRefused,
    ::testing::Values(UrlCase{"Ssh", "ssh://127.0.0.1", "?Sorry, ssh URLs not supported\n"},
                      UrlCase{"Telnets", "telnets://127.0.0.1", "?Sorry, telnets URLs not supported\n"},
                      UrlCase{"Ftps", "ftps://127.0.0.1", "?Sorry, ftps URLs not supported\n"},
                      UrlCase{"IqsdWithoutHost", "iqsd://", "?Incomplete IQSD URL\n"}),
    [](const ::testing::TestParamInfo<UrlCase> &i) { return std::string(i.param.name); });

// telnet://host:port reaches the host on that port.
TEST(UrlArguments, TelnetUrlOpensTheConnection)
{
    TempDir d;
    Acceptor a;
    if (!a.start("echo x >> " + d.file("accepted")))   // the readiness probe counts one
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.args = {"telnet://127.0.0.1:" + std::to_string(a.port)};
    o.timeout_ms = 15000;
    RunResult r = run(o);
    // socat runs the command for each connection in its own time, on a busy machine too.
    for (int i = 0; i < 500 && d.read("accepted") != "x\nx\n"; i++)
        usleep(20000);
    EXPECT_EQ(d.read("accepted"), "x\nx\n") << r.out << r.err;
}

// SET HOST and TELNET take the same URLs: a secure scheme is refused before anything is
// sent, however the rest of the URL names the port.
TEST(UrlArguments, SecureSchemesAreRefusedBySetHost)
{
    TempDir d;
    Acceptor a;
    if (!a.start("echo x >> " + d.file("accepted")))
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    std::string port = std::to_string(a.port), cmds;
    for (const char *s : {"telnets", "https", "ftps", "ssh"})
        cmds += std::string("set host ") + s + "://127.0.0.1:" + port + ", echo " + s + "=\\v(status), " +
                "telnet " + s + "://u:pw@127.0.0.1:" + port + "/x, echo " + s + "=\\v(status), ";
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.args = {"-Y", "-C", cmds + "exit"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    for (const char *s : {"telnets", "https", "ftps", "ssh"}) {
        std::string m = std::string("?Sorry, ") + s + " URLs not supported\n", st = std::string(s) + "=1\n";
        size_t first = r.err.find(m);
        EXPECT_NE(first, std::string::npos) << r.err;
        EXPECT_NE(r.err.find(m, first + 1), std::string::npos) << r.err;   // SET HOST and TELNET
        EXPECT_NE(r.out.find(st + st), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find("Trying"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("accepted"), "x\n");   // the readiness probe only
}

// A service URL connects, and a login that cannot succeed ends the program with status 1.
TEST(UrlArguments, ServiceUrlLoginFailureEnds)
{
    TempDir d;
    Acceptor a;
    if (!a.start("exit 0"))
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.args = {"iqsd://us,er{x}:pw@127.0.0.1:" + std::to_string(a.port) + "/", "-Y"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
    // the peer leaves during the Telnet start or at the login, as it happens to be timed
    EXPECT_TRUE(r.out.find("IQSD login failed") != std::string::npos ||
                r.out.find("?Connection failed: iqsd://us,er{x}@127.0.0.1:") != std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find(":pw"), std::string::npos);
}

// A connection that cannot be made is reported without the URL's password.
TEST(UrlArguments, ServiceUrlConnectionFailureHidesThePassword)
{
    TempDir d;
    for (const char *pw : {"secret", "sec@ret"}) {   // an "@" in it belongs to it
        RunOptions o;
        o.cwd = d.path;
        o.args = {std::string("iqsd://joe:") + pw + "@127.0.0.1:" + std::to_string(free_port()) +
                      "/x",
                  "-Y"};
        RunResult r = run(o);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("?Connection failed: iqsd://joe@127.0.0.1:"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("ret"), std::string::npos) << r.out;
    }
}
