// Remote serial-port control against the system's access server (ser2net) whose serial
// device is a pseudo-terminal made here: the settings the program asks for show up in
// the device's modes, and SHOW COMMUNICATIONS gives what the server reports. A scripted
// server stands in for the answers ser2net cannot be made to give.
#include "tests/support/harness.h"
#include "tests/support/telnet_peer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

struct Ser2net {
    PtyLine dev;
    int port = 0;
    Proc proc;
    bool start()
    {
        if (access("/usr/sbin/ser2net", X_OK) != 0 || !dev.open())
            return false;
        port = free_port();
        RunOptions o;
        o.program = "/usr/sbin/ser2net";
        o.args = {"-n", "-u", "-Y",
                  "connection: &c1#  accepter: telnet(rfc2217),tcp,127.0.0.1," + std::to_string(port) +
                      "#  connector: serialdev," + dev.slave_name + ",9600n81,local#  options:#    mdns: false"};
        return proc.start(o) && wait_listening(port);
    }
};

// Polls the device's modes until pred holds; false after ms.
template <class P> bool modes_become(int fd, P pred, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        termios t{};
        if (tcgetattr(fd, &t) == 0 && pred(t))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

RunOptions in(const TempDir &dir)
{
    RunOptions o;
    o.cwd = o.home = dir.path;
    return o;
}

std::string host(int port) { return "set host 127.0.0.1 " + std::to_string(port) + " /telnet\n"; }

// How a scripted server answers the questions for the DTR and RTS states: with the
// state, with the question's own value (as ser2net does), or not at all.
enum class Ask { State, Echo, Silent };

// A scripted access server: it takes the com-port option and answers each request as
// RFC 2217 has it (the server's code is the request's plus 100, a question gets the
// state in force, a setting is taken and echoed), the DTR and RTS questions as told.
struct ScriptedPort {
    TelnetPeer peer;
    Ask ask;
    int baud = 9600, size = 8, parity = 1, stop = 1, oflow = 1, iflow = 14, dtr = 8, rts = 11;
    int modem = 0xB0;   // carrier, DSR and CTS on
    explicit ScriptedPort(Ask a = Ask::State) : ask(a)
    {
        peer.on_will(44, TelnetPeer::Agree);
        peer.answer_sb([this](int opt, const std::string &b) { return opt == 44 ? reply(b) : ""; });
    }
    std::string reply(const std::string &b)
    {
        if (b.empty())
            return "";
        int cmd = (unsigned char)b[0], v = b.size() > 1 ? (unsigned char)b[1] : 0;
        auto ans = [&](const std::string &body) { return TelnetPeer::sbmsg(44, std::string(1, (char)(cmd + 100)) + body); };
        auto one = [&](int x) { return ans(std::string(1, (char)x)); };
        auto set = [&](int &field) {
            if (v)
                field = v;
            return one(field);
        };
        switch (cmd) {
        case 0: return b.size() == 1 ? ans("scripted port") : "";
        case 1: {
            static const int rates[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400, 460800};
            int asked = b.size() == 5 ? (unsigned char)b[1] << 24 | (unsigned char)b[2] << 16 |
                                            (unsigned char)b[3] << 8 | (unsigned char)b[4]
                                      : 0;
            if (asked)
                baud = asked;
            else if (v >= 3 && v <= 16)
                baud = rates[v - 3];
            std::string r;
            for (int sh : {24, 16, 8, 0})
                r += (char)((baud >> sh) & 0xff);
            return ans(r);
        }
        case 2: return set(size);
        case 3: return set(parity);
        case 4: return set(stop);
        case 5:
            switch (v) {
            case 0: return one(oflow);
            case 13: return one(iflow);
            case 4: return one(6);
            case 7:
            case 10:
                return ask == Ask::Silent ? "" : one(ask == Ask::Echo ? v : v == 7 ? dtr : rts);
            case 1: case 2: case 3: case 17: case 19: oflow = v; return one(v);
            case 14: case 15: case 16: case 18: iflow = v; return one(v);
            case 8: case 9: dtr = v; return one(v);
            case 11: case 12: rts = v; return one(v);
            default: return one(v);
            }
        case 10:   // the client's masks set at start-up: the modem state follows
            return one(v) + TelnetPeer::sbmsg(44, std::string{(char)107, (char)modem});
        case 11: case 12: return one(v);
        default: return "";
        }
    }
};

struct ShowCase {
    const char *name;
    Ask ask;
    const char *signals;   // the DTR and RTS lines shown
};
void PrintTo(const ShowCase &c, std::ostream *os) { *os << c.name; }

class ComPortShow : public ::testing::TestWithParam<ShowCase> {};

// The display asks the server for every value; what it does not state shows as unknown,
// the whole display comes at once, and the connection stays up.
TEST_P(ComPortShow, AnswersAtOnceAndKeepsTheLine)
{
    ScriptedPort s(GetParam().ask);
    ASSERT_GT(s.peer.port(), 0);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(s.peer.port()) + "show communications\necho [\\v(connection)]\noutput alive\nexit\n");
    EXPECT_TRUE(p.expect("[tcp/ip_telnet]", 20000)) << p.out();
    EXPECT_EQ(p.wait_exit(10000), 0);
    EXPECT_TRUE(s.peer.wait_data("alive", 5000)) << ::testing::PrintToString(s.peer.commands()) << s.peer.data();
    std::string out = p.out();
    EXPECT_NE(out.find("  Signature            : scripted port\n  Speed                : 9600\n"), std::string::npos) << out;
    EXPECT_NE(out.find(GetParam().signals), std::string::npos) << out;
    EXPECT_EQ(out.find("Telnet Protocol Timeout"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    ComPort, ComPortShow,
    ::testing::Values(ShowCase{"Stated", Ask::State, "  DTR Signal           : 1\n  RTS Signal           : 1\n"},
                      ShowCase{"Echoed", Ask::Echo, "  DTR Signal           : (unknown)\n  RTS Signal           : (unknown)\n"},
                      ShowCase{"Silent", Ask::Silent, "  DTR Signal           : (unknown)\n  RTS Signal           : (unknown)\n"}),
    [](const auto &i) { return std::string(i.param.name); });

// SET PARITY holds through the OUTPUT and INPUT that follow: the port runs as set, and
// the server's values and the program's own agree in SHOW COMMUNICATIONS.
struct ParityCase {
    const char *name;
    const char *setting;
    const char *port;    // the server's parity and data size as shown
    const char *local;   // the program's own parity as shown
};
void PrintTo(const ParityCase &c, std::ostream *os) { *os << c.name; }

class ComPortParity : public ::testing::TestWithParam<ParityCase> {
protected:
    void check(int port)
    {
        TempDir dir;
        Proc p;
        ASSERT_TRUE(p.start(in(dir)));
        p.send(host(port) + "set parity " + GetParam().setting +
               "\noutput x\ninput 1 nothing\nshow communications\necho [done]\nexit\n");
        EXPECT_TRUE(p.expect("[done]", 30000)) << p.out();
        EXPECT_EQ(p.wait_exit(10000), 0);
        std::string out = p.out();
        EXPECT_NE(out.find(GetParam().port), std::string::npos) << out;
        EXPECT_NE(out.find(GetParam().local), std::string::npos) << out;
    }
};

TEST_P(ComPortParity, ScriptedServer)
{
    ScriptedPort s;
    ASSERT_GT(s.peer.port(), 0);
    check(s.peer.port());
}

TEST_P(ComPortParity, Ser2net)
{
    Ser2net s;
    if (!s.start())
        GTEST_SKIP() << "no ser2net";
    check(s.port);
}

INSTANTIATE_TEST_SUITE_P(
    ComPort, ComPortParity,
    ::testing::Values(
        ParityCase{"Even", "even", "  Parity               : even\n  Data Size            : 7\n", " Parity: even,"},
        ParityCase{"Odd", "odd", "  Parity               : odd\n  Data Size            : 7\n", " Parity: odd,"},
        ParityCase{"HardwareEven", "hardware even", "  Parity               : even\n  Data Size            : 8\n",
                   " Parity: hardware even,"},
        ParityCase{"None", "none", "  Parity               : none\n  Data Size            : 8\n", " Parity: none,"}),
    [](const auto &i) { return std::string(i.param.name); });

// A modem behind the scripted server: OK to each AT command, CONNECT to a dial. The
// server reports the carrier only when the test says so.
struct PortModem {
    ScriptedPort s;
    std::string line;
    PortModem()
    {
        s.modem = 0x30;   // DSR and CTS, no carrier yet
        s.peer.answer_data([this](const std::string &d) {
            std::string out;
            for (char c : d) {
                if (c != '\r') {
                    line += c;
                    continue;
                }
                bool at = line.find("AT") != std::string::npos || line.find("at") != std::string::npos;
                bool dial = line.find("ATD") != std::string::npos;
                line.clear();
                if (at)
                    out += dial ? "\r\nCONNECT 9600\r\n" : "\r\nOK\r\n";
            }
            return out;
        });
    }
    void carrier() { s.peer.send(TelnetPeer::sbmsg(44, std::string{(char)107, (char)0xB8})); }
};

struct CarrierCase {
    const char *name;
    int report_after_ms;   // when the server reports the carrier after the dial, -1 never
    const char *timeout;   // SET DIAL TIMEOUT
    bool warned;           // "Carrier seems to have dropped"
};
void PrintTo(const CarrierCase &c, std::ostream *os) { *os << c.name; }

class ComPortCarrier : public ::testing::TestWithParam<CarrierCase> {};

// After CONNECT the dialer waits for the server's report of the carrier (not a few polls
// of what it knew), up to the dial time-out, and the connection stays up either way.
TEST_P(ComPortCarrier, DialWaitsForTheServersReport)
{
    const CarrierCase &c = GetParam();
    PortModem m;
    ASSERT_GT(m.s.peer.port(), 0);
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(m.s.peer.port()) + "set speed 9600\nset modem type hayes-2400\nset carrier-watch on\nset dial hangup off\n"
           "set dial retries 1\nset dial timeout " + c.timeout + "\ndial 5551234\n"
           "echo [\\v(dialstatus)] [\\v(connection)]\nexit\n");
    if (!m.s.peer.wait_data("ATD", 20000)) {
        p.expect("]", 20000);
        FAIL() << p.out() << ::testing::PrintToString(m.s.peer.commands()) << m.s.peer.data();
    }
    if (c.report_after_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.report_after_ms));
        m.carrier();
    }
    EXPECT_TRUE(p.expect("[0] [tcp/ip_telnet]", 60000)) << p.out();
    EXPECT_EQ(p.wait_exit(10000), 0);
    std::string out = p.out();
    EXPECT_EQ(out.find("WARNING: Carrier seems to have dropped...") != std::string::npos, c.warned) << out;
    EXPECT_EQ(out.find("Telnet Protocol Timeout"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(ComPort, ComPortCarrier,
                         ::testing::Values(CarrierCase{"ReportedLate", 6000, "40", false},
                                           CarrierCase{"NeverReported", -1, "1", true}),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(ComPort, SettingsReachTheServersDevice)
{
    Ser2net s;
    if (!s.start())
        GTEST_SKIP() << "no ser2net";
    TempDir dir;
    RunOptions o;
    o.cwd = o.home = dir.path;
    Proc p;
    ASSERT_TRUE(p.start(o));
    p.send("log debug " + dir.file("debug.log") + "\nset host 127.0.0.1 " + std::to_string(s.port) +
           " /telnet\nset speed 19200\nset parity even\nset stop-bits 2\n"
           "echo [\\v(m_sig_cts)\\v(m_sig_dsr)\\v(m_sig_cd)]\npause 3\nexit\n");
    EXPECT_TRUE(modes_become(s.dev.slave, [](const termios &t) {
        return cfgetospeed(&t) == B19200 && (t.c_cflag & CSTOPB) != 0;
    }));
    EXPECT_EQ(p.wait_exit(30000), 0);
    // Parity and data size as the server answered them (this device does not show them).
    std::string log = dir.read("debug.log");
    EXPECT_NE(log.find("TELNET SENT SB COM-PORT-CONTROL SET-PARITY 3 IAC SE"), std::string::npos);
    EXPECT_NE(log.find("TELNET SENT SB COM-PORT-CONTROL SET-DATASIZE 7 IAC SE"), std::string::npos);
    EXPECT_NE(log.find("tnc_tn_sb value=3"), std::string::npos);
    // The modem signals are the server's notified state: readable, each 0 or 1.
    std::string out = p.out();
    auto at = out.find('[');
    ASSERT_NE(at, std::string::npos) << out;
    std::string sig = out.substr(at + 1, 3);
    EXPECT_EQ(sig.find_first_not_of("01"), std::string::npos) << out;
}

// ser2net answers the DTR and RTS questions with the questions' values: the display
// still comes whole and the connection stays up.
TEST(ComPort, ShowCommunicationsOnTheServerKeepsTheLine)
{
    Ser2net s;
    if (!s.start())
        GTEST_SKIP() << "no ser2net";
    TempDir dir;
    Proc p;
    ASSERT_TRUE(p.start(in(dir)));
    p.send(host(s.port) + "show communications\necho [\\v(connection)]\nexit\n");
    EXPECT_TRUE(p.expect("[tcp/ip_telnet]", 20000)) << p.out();
    EXPECT_EQ(p.wait_exit(10000), 0);
    std::string out = p.out();
    EXPECT_NE(out.find("  Speed                : 9600\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    RLSD (CD) Signal "), std::string::npos) << out;
    EXPECT_EQ(out.find("Telnet Protocol Timeout"), std::string::npos) << out;
}

}  // namespace
