// Connections as a user makes them: SET HOST to a loopback peer with the raw protocol,
// the failures and their messages, command pipes and pseudo-terminals as the line,
// CLOSE, and one copy listening with SET HOST * while another calls it.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

RunOptions in(const TempDir &dir)
{
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    return o;
}

// A session at the prompt, where connection messages are shown.
struct Session {
    TempDir dir;
    Pty pty{in(dir)};
    bool ready() { return pty.started() && pty.expect(kPrompt); }
    bool cmd(const std::string &c, std::string_view want, int ms = 10000)
    {
        pty.send(c + "\r");
        return pty.expect(want, ms);
    }
};

TEST(Connections, RawSocketOpensAndCloses)
{
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(ls, (sockaddr *)&a, sizeof a), 0);
    ASSERT_EQ(listen(ls, 1), 0);
    socklen_t l = sizeof a;
    getsockname(ls, (sockaddr *)&a, &l);
    int port = ntohs(a.sin_port);
    std::string seen;
    std::thread peer([&] {
        int s = accept(ls, nullptr, nullptr);
        if (s >= 0) {
            seen = read_bytes(s, 1, 10000);   // ends when the program closes
            close(s);
        }
    });
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host 127.0.0.1 " + std::to_string(port) + " /raw-socket", "(OK)"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[127.0.0.1:" + std::to_string(port) + "]"));
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    peer.join();
    close(ls);
    EXPECT_EQ(seen, "");   // the peer saw the close
    EXPECT_TRUE(s.cmd("close", "?Connection was not open"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

struct FailCase {
    std::string name, command, message;
};
class ConnectionFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(ConnectionFailures, MessageAndNoHalfSetConnection)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd(GetParam().command, GetParam().message)) << s.pty.since_mark();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[/dev/tty]"));
    EXPECT_TRUE(s.cmd("close", "?Connection was not open"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

std::string refused()
{
    static std::string c = "set host 127.0.0.1 " + std::to_string(free_port()) + " /raw-socket";
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionFailures,
    ::testing::Values(
        FailCase{"refused", refused(), "Can't connect to 127.0.0.1:"},
        FailCase{"unknownhost", "set host no-such-host.invalid 23",
                 "Can't get address for no-such-host.invalid"},
        FailCase{"unknownservice", "set host 127.0.0.1 no-such-service",
                 "Can't find port for service no-such-service"},
        FailCase{"longuserid",
                 "set host /userid:" + std::string(64, 'u') + " 127.0.0.1 23",
                 "?Sorry, too long - max = 63"}),
    [](const auto &i) { return i.param.name; });

TEST(Connections, PipeAndPtyAsTheLine)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[cat]"));
    // a new connection closes the old one first, asking since it may be active
    s.pty.send("set host /pty sh -c \"sleep 30\"\r");
    ASSERT_TRUE(s.pty.expect("OK to close? ")) << s.pty.text();
    s.pty.send("no\r");
    ASSERT_TRUE(s.pty.expect("?Error closing previous connection"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    s.pty.send(key::CtrlU);   // the failed command stays for editing
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[cat]")) << s.pty.text();
    s.pty.send("set host /pty sh -c \"sleep 30\"\r");
    ASSERT_TRUE(s.pty.expect("OK to close? "));
    s.pty.send("yes\r");
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[sh -c \"sleep 30\"]"));
    EXPECT_TRUE(s.cmd("set exit warning off", kPrompt));
    EXPECT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[cat]"));
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

TEST(Connections, OneCopyListensAnotherCalls)
{
    int port = free_port();
    TempDir d1;
    Proc server;
    ASSERT_TRUE(server.start(in(d1)));
    server.send("set tcp address 127.0.0.1\nset tcp reverse-dns-lookup off\nset host * " +
                std::to_string(port) + "\necho [\\v(line)]\nclose\nexit\n");
    ASSERT_TRUE(server.expect("Waiting to Accept a TCP/IP connection on port " +
                              std::to_string(port)))
        << server.out() << server.err();
    Session c;
    ASSERT_TRUE(c.ready());
    ASSERT_TRUE(c.cmd("set host 127.0.0.1 " + std::to_string(port) + " /raw-socket", "(OK)"));
    EXPECT_TRUE(server.expect("connected on port")) << server.out();
    EXPECT_TRUE(server.expect("[127.0.0.1:")) << server.out();
    EXPECT_EQ(server.wait_exit(), 0) << server.out() << server.err();
    EXPECT_TRUE(c.cmd("close", " Closing connection"));
    c.pty.send("exit\r");
    EXPECT_EQ(c.pty.wait_exit(), 0);
}

}  // namespace
