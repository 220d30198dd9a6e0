// Telnet option negotiation as a peer sees it: the answers to each kind of request by
// the option modes, refused and unknown options, a REQUIRED option refused, the
// subnegotiations TERMINAL-TYPE, NAWS and NEW-ENVIRONMENT, IAC doubling, and a real
// Telnet server from the system on loopback.
#include "tests/support/harness.h"
#include "tests/support/telnet_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

constexpr int WILL = 251, WONT = 252, DO = 253, DONT = 254, AYT = 246, IAC = 255;

RunOptions in(const TempDir &dir, std::vector<std::pair<std::string, std::string>> env = {})
{
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    o.env = std::move(env);
    return o;
}

std::string host(const TelnetPeer &p) { return "set host 127.0.0.1 " + std::to_string(p.port()) + " /telnet\n"; }

int count(const std::vector<std::string> &v, const std::string &s) { return (int)std::count(v.begin(), v.end(), s); }

std::string hex(const std::string &s)
{
    std::string t;
    char h[4];
    for (unsigned char c : s) {
        std::snprintf(h, sizeof h, " %02x", c);
        t += h;
    }
    return t;
}

// What the program answers to one command of the peer, sent while the program still
// waits for its own start-up answers (the peer holds them back).
struct AnswerCase {
    const char *name;
    int verb, opt;
    const char *reply;     // the command the program must send, "" none
    const char *never;     // a command it must not send, "" none
};

class TelnetAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TelnetAnswers, ByTheOptionModes)
{
    const AnswerCase &c = GetParam();
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.hold = true;
    peer.greeting = TelnetPeer::iac(c.verb, c.opt);
    if (c.verb == WILL && c.opt == 1)   // already on: the second offer is not answered
        peer.greeting += TelnetPeer::iac(WILL, 1);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(peer) + "show telopt\necho DONE\nexit\n");
    ASSERT_TRUE(peer.wait_cmd("WILL 24")) << "no start-up requests";
    if (*c.reply) {
        EXPECT_TRUE(peer.wait_cmd(c.reply)) << ::testing::PrintToString(peer.commands());
    }
    // The program's start-up requests come after the greeting is handled only if it
    // reads in order; its answers must be there before the peer lets it go on.
    peer.release();
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.out().find("DONE"), std::string::npos) << p.out();
    auto cmds = peer.commands();
    if (*c.reply) {
        EXPECT_EQ(count(cmds, c.reply), 1) << ::testing::PrintToString(cmds);
    }
    if (*c.never) {
        EXPECT_EQ(count(cmds, c.never), 0) << ::testing::PrintToString(cmds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Telnet, TelnetAnswers,
    ::testing::Values(AnswerCase{"UnknownWillRefused", WILL, 60, "DONT 60", "DO 60"},
                      AnswerCase{"UnknownDoRefused", DO, 60, "WONT 60", "WILL 60"},
                      AnswerCase{"RefusedOptionWill", WILL, 5, "DONT 5", "DO 5"},
                      AnswerCase{"EchoAcceptedOnce", WILL, 1, "DO 1", ""},
                      AnswerCase{"EchoNotOurs", DO, 1, "WONT 1", "WILL 1"},
                      AnswerCase{"SuppressGoAheadAccepted", WILL, 3, "DO 3", "DONT 3"},
                      AnswerCase{"BinaryAcceptedNoDoBack", DO, 0, "WILL 0", "DO 0"},
                      AnswerCase{"WontForOffSideNotAnswered", WONT, 1, "", "DONT 1"},
                      AnswerCase{"DontForOffSideNotAnswered", DONT, 3, "", "WONT 3"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(Telnet, AreYouThereIsAnswered)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.hold = true;
    peer.greeting = TelnetPeer::iac(AYT, -1);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(peer) + "echo DONE\nexit\n");
    EXPECT_TRUE(peer.wait_data("[Yes]\r\n")) << hex(peer.data());
    peer.release();
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.out().find("DONE"), std::string::npos) << p.out();
    EXPECT_EQ(peer.data(), "[Yes]\r\n");
}

TEST(Telnet, RequiredOptionRefusedClosesTheConnection)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send("set telopt terminal-type required\n" + host(peer) + "echo [\\v(connection)]\nexit\n");
    EXPECT_TRUE(peer.wait_closed());
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.out().find("Peer refuses TELNET WILL TERMINAL-TYPE negotiations - terminating connection\n"),
              std::string::npos)
        << p.out();
    EXPECT_NE(p.out().find("[remote]"), std::string::npos) << p.out();
}

TEST(Telnet, SubnegotiationsAskedDuringStartUpAreAnsweredAfterIt)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.on_will(24, TelnetPeer::Agree);
    peer.on_will(39, TelnetPeer::Agree);
    peer.on_will(47, TelnetPeer::Silent);   // the program keeps waiting for these
    peer.on_do(47, TelnetPeer::Silent);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir, {{"TERM", "vt100"}})));
    p.send("set telnet environment user joe\nset telnet environment job build7\n"
           "set telnet environment uservar CITY Oslo\nset telnet environment systemtype QZOS\n" + host(peer) + "exit\n");
    ASSERT_TRUE(peer.wait_cmd("DO 47")) << ::testing::PrintToString(peer.commands());
    ASSERT_TRUE(peer.wait_cmd("WILL 47"));
    peer.send(TelnetPeer::sbmsg(24, std::string(1, '\1')) + TelnetPeer::sbmsg(39, std::string(1, '\1')) +
              TelnetPeer::iac(WONT, 47) + TelnetPeer::iac(DONT, 47));
    EXPECT_TRUE(peer.wait_cmd("SB 24 00" + hex("VT100"))) << ::testing::PrintToString(peer.commands());
    // An empty SEND list: every set well-known variable, then the user variables.
    EXPECT_TRUE(peer.wait_cmd("SB 39 00 00" + hex("USER") + " 01" + hex("joe") + " 00" + hex("JOB") +
                              " 01" + hex("build7") + " 00" + hex("SYSTEMTYPE") + " 01" + hex("QZOS") + " 03" + hex("CITY") + " 01" + hex("Oslo")))
        << ::testing::PrintToString(peer.commands());
    EXPECT_EQ(p.wait_exit(), 0);
}

TEST(Telnet, WindowSizeWithItsByte255Doubled)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.on_will(31, TelnetPeer::Agree);
    TempDir dir;
    Pty pty(in(dir), 24, 255);
    ASSERT_TRUE(pty.started() && pty.expect(kPrompt));
    pty.send("set host 127.0.0.1 " + std::to_string(peer.port()) + " /telnet\r");
    // The peer's parser undoes the doubling; the raw bytes are checked by its count.
    EXPECT_TRUE(peer.wait_cmd("SB 31 00 ff 00 18")) << ::testing::PrintToString(peer.commands());
    EXPECT_TRUE(pty.expect(kPrompt));
    pty.send("close\r");
    EXPECT_TRUE(pty.expect(kPrompt));
    pty.send("exit\r");
    EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(Telnet, NoTelnetInitSendsNothingUnlessThePeerNegotiates)
{
    for (bool negotiates : {false, true}) {
        TelnetPeer peer;
        ASSERT_GT(peer.port(), 0);
        if (negotiates)
            peer.greeting = TelnetPeer::iac(DO, 24);
        TempDir dir;
        Proc p;
        ASSERT_TRUE(p.start(in(dir)));
        p.send("set host 127.0.0.1 " + std::to_string(peer.port()) + " /no-telnet-init\nexit\n");
        if (negotiates) {
            // The answer first, then the program's own requests.
            EXPECT_TRUE(peer.wait_cmd("WILL 39")) << ::testing::PrintToString(peer.commands());
            auto cmds = peer.commands();
            ASSERT_FALSE(cmds.empty());
            EXPECT_EQ(cmds[0], "WILL 24");
        } else {
            EXPECT_EQ(p.wait_exit(), 0);
            // Nothing but the close: the logout request of a Telnet line.
            for (auto &c : peer.commands())
                EXPECT_EQ(c, "DO 18");
        }
        EXPECT_EQ(p.wait_exit(), 0);
    }
}

TEST(Telnet, TwoCopiesServerTakesTheClientsTerminalType)
{
    TempDir sdir, cdir;
    int port = free_port();
    Proc server, client;
    ASSERT_TRUE(server.start(in(sdir)));
    server.send("set tcp reverse-dns-lookup off\nset host * " + std::to_string(port) +
                " /telnet\necho [\\$(TERM)]\nclose\nexit\n");
    ASSERT_TRUE(server.expect("Waiting to Accept a TCP/IP connection on port")) << server.out();
    ASSERT_TRUE(client.start(in(cdir, {{"TERM", "xterm"}})));
    client.send("set host 127.0.0.1 " + std::to_string(port) +
                " /telnet\nclose\nexit\n");
    EXPECT_EQ(client.wait_exit(20000), 0);
    EXPECT_EQ(server.wait_exit(20000), 0);
    // The client sends its type in capitals; the server keeps it in lower case.
    EXPECT_NE(server.out().find("[xterm]"), std::string::npos) << server.out();
}

// A subnegotiation of an option the program did not agree is ignored: a request for
// its terminal type or environment after it was refused gets no answer.
TEST(Telnet, SubnegotiationOfARefusedOptionIsIgnored)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir, {{"TERM", "vt100"}})));
    p.send("set telnet environment user joe\n" + host(peer) + "input 10 ZZZ\nexit\n");
    ASSERT_TRUE(peer.wait_cmd("WILL 24")) << ::testing::PrintToString(peer.commands());
    ASSERT_TRUE(peer.wait_cmd("WILL 39")) << ::testing::PrintToString(peer.commands());
    // Both were refused (DONT) as they came; the requests follow, then a question the
    // program answers, so that its answer shows the requests were read.
    peer.send(TelnetPeer::sbmsg(24, std::string(1, '\1')) + TelnetPeer::sbmsg(39, std::string(1, '\1')) +
              TelnetPeer::iac(AYT, -1));
    EXPECT_TRUE(peer.wait_data("[Yes]\r\n")) << hex(peer.data());
    peer.send("ZZZ");
    EXPECT_EQ(p.wait_exit(), 0);
    for (const std::string &c : peer.commands()) {
        EXPECT_NE(c.rfind("SB 24", 0), 0u) << c;
        EXPECT_NE(c.rfind("SB 39", 0), 0u) << c;
    }
}

// As a server, the program keeps its terminal type when a client that refused the option
// sends one anyway.
TEST(Telnet, ServerIgnoresTerminalTypeOfARefusedOption)
{
    TempDir sdir;
    int port = free_port();
    Proc server;
    ASSERT_TRUE(server.start(in(sdir, {{"TERM", "vt100"}})));
    server.send("set tcp reverse-dns-lookup off\nset host * " + std::to_string(port) +
                " /telnet\ninput 10 GO\necho [\\$(TERM)]\nclose\nexit\n");
    ASSERT_TRUE(server.expect("Waiting to Accept a TCP/IP connection on port")) << server.out();
    int cl = connect_local(port);
    ASSERT_GE(cl, 0);
    std::string got;
    for (int waited = 0; got.find("\xff\xfd\x18") == std::string::npos && waited < 10000; waited += 50)
        got += read_bytes(cl, 4096, 50);
    ASSERT_NE(got.find("\xff\xfd\x18"), std::string::npos) << hex(got);
    std::string refusals;
    telnet_data(got, &refusals);
    refusals += TelnetPeer::sbmsg(24, std::string("\0../../etc/x", 12)) + "GO\r\n";
    ASSERT_EQ(write(cl, refusals.data(), refusals.size()), (ssize_t)refusals.size());
    int status = -1;
    for (int waited = 0; waited < 20000 && (status = server.wait_exit(50)) < 0; waited += 100) {
        refusals.clear();
        telnet_data(read_bytes(cl, 4096, 50), &refusals);   // what the server asks later
        if (!refusals.empty())
            (void)!write(cl, refusals.data(), refusals.size());
    }
    EXPECT_EQ(status, 0) << server.out();
    close(cl);
    EXPECT_NE(server.out().find("[vt100]"), std::string::npos) << server.out();
}

// The system's Telnet server, run by socat for one connection.
TEST(Telnet, RealServerNegotiatesAndShowTeloptReadsTheState)
{
    Telnetd d;
    if (!d.start())
        GTEST_SKIP() << "no telnetd";
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir, {{"TERM", "vt100"}})));
    p.send("log debug " + dir.file("debug.log") + "\nset host 127.0.0.1 " + std::to_string(d.port) +
           " /telnet\nshow telopt\nclose\nexit\n");
    ASSERT_EQ(p.wait_exit(20000), 0) << p.out();
    // The server asked for the terminal type and we agreed.
    auto out = p.out();
    auto at = out.find("024 TERMINAL-TYPE");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.substr(at, 140).find("WILL"), std::string::npos) << out.substr(at, 140);
    std::string log = dir.read("debug.log");
    EXPECT_NE(log.find("TELNET SENT WILL TERMINAL-TYPE"), std::string::npos);
    EXPECT_NE(log.find("TELNET RCVD DO TERMINAL-TYPE"), std::string::npos) << log;
}

// TELOPT by hand: in remote mode the bytes are shown in hex; on a connection the
// command or request goes out and the request's answer is awaited.
TEST(Telnet, TeloptSendsOneCommandOrRequest)
{
    RunResult r = run_input("telopt ayt\necho [\\v(status)]\ntelopt will echo\n"
                            "echo [\\v(status)]\ntelopt sb naws\necho [\\v(status)]\n");
    EXPECT_EQ(r.out, "fff6\n[0]\nfffb01\n[0]\n[1]\n");

    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.on_do(31, TelnetPeer::Agree);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(peer) + "telopt ayt\necho A[\\v(status)]\ntelopt do naws\n"
           "echo B[\\v(status)]\nexit\n");
    EXPECT_TRUE(peer.wait_cmd("AYT"));
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.out().find("A[0]"), std::string::npos) << p.out();
    EXPECT_NE(p.out().find("B[0]"), std::string::npos) << p.out();
    EXPECT_GE(count(peer.commands(), "DO 31"), 1) << ::testing::PrintToString(peer.commands());
}

}  // namespace

namespace {

// A data byte 255 on each path that writes data: doubled on a Telnet connection (the
// peer's parser undoes the doubling, and a bare 255 would eat the byte after it as a
// command), sent as it is on a raw socket.
struct ByteCase {
    const char *name;
    const char *cmd;    // "{f}" is a file holding x 255 y and a line end
    const char *want;   // in the data the peer gets
};

void PrintTo(const ByteCase &c, std::ostream *os) { *os << c.name; }

class DataByte255 : public ::testing::TestWithParam<ByteCase> {
protected:
    std::string commands(const TempDir &dir)
    {
        dir.write("f", "x\xffy\n");
        std::string c = GetParam().cmd;
        if (auto at = c.find("{f}"); at != std::string::npos)
            c.replace(at, 3, dir.file("f"));
        return c + "\nclose\nexit\n";
    }
};

TEST_P(DataByte255, DoubledOnTelnet)
{
    TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(peer) + commands(dir));
    EXPECT_EQ(p.wait_exit(20000), 0) << p.out();
    EXPECT_NE(peer.data().find(GetParam().want), std::string::npos) << hex(peer.data());
    for (auto &c : peer.commands())
        EXPECT_EQ(c.find("CMD"), std::string::npos) << c << hex(peer.data());
}

TEST_P(DataByte255, AsItIsOnARawSocket)
{
    int port = 0;
    int ls = listen_local(&port);
    ASSERT_GE(ls, 0);
    std::string seen;
    std::thread th([&] {
        int s = accept(ls, nullptr, nullptr);
        if (s >= 0) {
            seen = read_bytes(s, 1 << 16, 20000);   // ends when the program closes
            close(s);
        }
    });
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send("set host 127.0.0.1 " + std::to_string(port) + " /raw-socket\n" + commands(dir));
    EXPECT_EQ(p.wait_exit(20000), 0) << p.out();
    th.join();
    close(ls);
    EXPECT_NE(seen.find(GetParam().want), std::string::npos) << hex(seen);
    EXPECT_EQ(seen.find("\xff\xff"), std::string::npos) << hex(seen);
}

INSTANTIATE_TEST_SUITE_P(
    Telnet, DataByte255,
    ::testing::Values(ByteCase{"Output", "output x\\255y", "x\xffy"},
                      ByteCase{"OutputUnquoted", "set command quoting off\noutput x\xffy", "x\xffy"},
                      ByteCase{"Lineout", "lineout x\\255y", "x\xffy\r"},
                      ByteCase{"TransmitText", "set transmit prompt 0\nset transmit echo off\ntransmit /transparent {f}", "x\xffy\r"},
                      ByteCase{"TransmitTextEcho", "set transmit prompt 0\ntransmit /transparent {f}", "x\xffy\r"},
                      ByteCase{"TransmitBinary", "set transmit echo off\ntransmit /binary {f}", "x\xffy\n"},
                      ByteCase{"TransmitBinaryEcho", "transmit /binary {f}", "x\xffy\n"},
                      ByteCase{"TransmitBinarySpaceParity", "set parity space\ntransmit /binary {f}", "x\x7fy\n"},
                      ByteCase{"TransmitEof", "set transmit prompt 0\nset transmit eof \\255z\ntransmit /transparent {f}", "\xffz"}),
    [](const auto &i) { return std::string(i.param.name); });

}  // namespace
