// Remote serial-port control against the system's access server (ser2net) whose serial
// device is a pseudo-terminal made here: the settings the program asks for show up in
// the device's modes, and SHOW COMMUNICATIONS gives what the server reports.
#include "tests/support/harness.h"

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

}  // namespace
