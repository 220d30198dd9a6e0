// Connections as a user makes them: SET HOST to a loopback peer with the raw protocol,
// the failures and their messages, command pipes and pseudo-terminals as the line,
// CLOSE, and one copy listening with SET HOST * while another calls it.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <string>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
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
    int port = 0;
    int ls = listen_local(&port);
    ASSERT_GE(ls, 0);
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
    // on a network line \v(line) names the peer
    EXPECT_TRUE(s.cmd("echo [\\fname2addr(\\v(line))] [\\v(connection)]",
                      "[127.0.0.1] [tcp/ip]"));
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    peer.join();
    close(ls);
    EXPECT_EQ(seen, "");   // the peer saw the close
    EXPECT_TRUE(s.cmd("close", "?Connection was not open"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

// Takes callers on 127.0.0.1 and closes each at once (or, holding, when the caller has
// closed), until it is destroyed.
struct Acceptor {
    int fd = -1, port = 0;
    std::thread th;
    explicit Acceptor(bool hold = false)
    {
        fd = listen_local(&port);
        th = std::thread([this, hold] {
            for (;;) {
                int s = accept(fd, nullptr, nullptr);
                if (s < 0)
                    return;
                if (hold)
                    read_bytes(s, 1, 20000);
                close(s);
            }
        });
    }
    ~Acceptor()
    {
        shutdown(fd, SHUT_RDWR);
        th.join();
        close(fd);
    }
};

// A raw socket opened by a URL with a user and password: the connection log gets the
// record with its fields and elapsed time, and the password shows in no output or record.
TEST(Connections, ConnectionLogRecordWithoutThePassword)
{
    Acceptor peer(true);   // holds each caller until the program closes
    int port = peer.port;
    Session s;
    ASSERT_TRUE(s.ready());
    std::string p = std::to_string(port);
    ASSERT_TRUE(s.cmd("log connections " + s.dir.file("cx.log"), kPrompt));
    ASSERT_TRUE(s.cmd("set host telnet://joe:s3cret@127.0.0.1:" + p + " /raw-socket", "(OK)"))
        << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    s.pty.mark();   // the typed command holds the password; nothing after it may
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "]")) << s.pty.since_mark();
    EXPECT_TRUE(s.cmd("show communications", kPrompt));
    poll(nullptr, 0, 1100);   // the record counts whole seconds: let one pass
    EXPECT_TRUE(s.cmd("if >= \\v(cx_time) 1 echo UP", "\nUP\n")) << s.pty.text();
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
    EXPECT_EQ(s.pty.since_mark().find("s3cret"), std::string::npos) << s.pty.since_mark();
    std::string log = s.dir.read("cx.log");
    EXPECT_TRUE(std::regex_match(log, std::regex("\\d{8} \\d\\d:\\d\\d:\\d\\d joe \\d+ T=TCP "
                                                 "N=127\\.0\\.0\\.1:" + p + " H=\\S+ P=" + p +
                                                 " E=00:00:\\d\\d\n")))
        << log;
}

// A host URL's user information ends at its last "@", and its escapes are decoded.
TEST(Connections, HostUrlWithAnAtInThePassword)
{
    Acceptor peer(true);
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host telnet://j%6Fe:s3c@ret@127.0.0.1:" + std::to_string(peer.port) +
                          " /raw-socket",
                      "(OK)"))
        << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(userid)]", "[joe]")) << s.pty.text();
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

// The program's connected socket, taken into this process (pidfd_getfd) to read its
// options; -1 when the system does not allow it.
int program_socket(pid_t pid, int port)
{
    int pfd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (pfd < 0)
        return -1;
    int found = -1;
    for (int fd = 3; fd < 256 && found < 0; fd++) {
        int mine = (int)syscall(SYS_pidfd_getfd, pfd, fd, 0);
        if (mine < 0)
            continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (getpeername(mine, (sockaddr *)&peer, &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            found = mine;
        else
            close(mine);
    }
    close(pfd);
    return found;
}

int sockopt(int fd, int level, int name)
{
    int v = -1;
    socklen_t len = sizeof v;
    return getsockopt(fd, level, name, &v, &len) == 0 ? v : -1;
}

// SET TCP before a connection is recorded and applied when it opens; during it, the
// option changes on the open socket.
TEST(Connections, SocketOptionsBeforeAndDuring)
{
    Acceptor peer(true);   // holds each caller until the program closes
    int port = peer.port;
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set tcp keepalive off", kPrompt));
    ASSERT_TRUE(s.cmd("set tcp nodelay on", kPrompt));
    ASSERT_TRUE(s.cmd("set host 127.0.0.1 " + std::to_string(port) + " /raw-socket", "(OK)"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    int fd = program_socket(s.pty.pid(), port);
    if (fd >= 0) {
        EXPECT_EQ(sockopt(fd, SOL_SOCKET, SO_KEEPALIVE), 0);
        EXPECT_EQ(sockopt(fd, IPPROTO_TCP, TCP_NODELAY) != 0, true);
        EXPECT_TRUE(s.cmd("set tcp keepalive on", kPrompt));
        EXPECT_TRUE(s.cmd("set tcp nodelay off", kPrompt));
        EXPECT_EQ(sockopt(fd, SOL_SOCKET, SO_KEEPALIVE) != 0, true);
        EXPECT_EQ(sockopt(fd, IPPROTO_TCP, TCP_NODELAY), 0);
        close(fd);
    }
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
    if (fd < 0)
        GTEST_SKIP() << "the program's socket cannot be taken here (pidfd_getfd)";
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
    s.pty.send(key::CtrlU);   // a refused command may stay for editing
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
        FailCase{"serviceonly", "set host :23", "Can't get address for :23"},
        FailCase{"ipv6loopback", "set host ::1", "Can't get address for ::1"},
        FailCase{"unknownservice", "set host 127.0.0.1 no-such-service",
                 "Can't find port for service no-such-service"},
        FailCase{"longhost", "set host " + std::string(600, 'h') + " 23",
                 "?Host name too long"},
        FailCase{"longuserid",
                 "set host /userid:" + std::string(64, 'u') + " 127.0.0.1 23",
                 "?Sorry, too long - max = 63"},
        // nothing listens on the rlogin port here; the address fails before the call
        FailCase{"rloginunreadableaddress",
                 "set tcp address 127.0.0.l\rset host 127.0.0.1 513 /rlogin",
                 "rlogin bind: Cannot assign requested address"}),
    [](const auto &i) { return i.param.name; });

// A name with a service and no host fails; only SET HOST with no name at all means the
// default line.
TEST(Connections, ANameWithoutAHostFails)
{
    TempDir dir;
    RunOptions o = in(dir);
    o.args = {"-C", "set host ::1, echo [\\v(status)] [\\v(line)], set host :telnet /raw-socket, "
                    "echo [\\v(status)] [\\v(line)], exit"};
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[1] [/dev/tty]\n[1] [/dev/tty]\n") << r.err;
    EXPECT_EQ(r.err, "Can't get address for ::1\nCan't get address for :telnet\n");
}

// Closing a command pipe ends the command's input first, so that it takes in everything
// written to it; only a command still running afterwards is hung up. The command here
// neither ignores the hang-up nor reads at once.
TEST(Connections, ClosingAPipeDeliversWhatWasWritten)
{
    TempDir dir;
    RunOptions o = in(dir);
    o.input = "set host /pipe sleep 0.3; cat > out.txt\n"
              "output first line\\13\\10\noutput second line\\13\\10\nclose\n"
              "echo [\\v(pexitstat)]\nexit\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("[0]"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(dir.read("out.txt"), "first line\r\nsecond line\r\n");
}

TEST(Connections, PipeAndPtyAsTheLine)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)] [\\v(connection)]", "[cat] [pipe]"));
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
    EXPECT_TRUE(s.cmd("echo [\\v(line)] [\\v(connection)]",
                      "[sh -c \"sleep 30\"] [pseudoterminal]"));
    EXPECT_TRUE(s.cmd("set exit warning off", kPrompt));
    EXPECT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[cat]"));
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

// The listening socket outlives the connection: a second SET HOST * on the same port
// takes the next caller without binding again.
TEST(Connections, OneCopyListensAnotherCalls)
{
    int port = free_port();
    std::string p = std::to_string(port);
    TempDir d1;
    Proc server;
    ASSERT_TRUE(server.start(in(d1)));
    server.send("set tcp address 127.0.0.1\nset tcp reverse-dns-lookup off\nset host * " + p +
                "\necho [\\fname2addr(\\v(line))]\nclose\nset host * " + p +
                "\necho SECOND \\v(status)\nclose\nexit\n");
    ASSERT_TRUE(server.expect("Waiting to Accept a TCP/IP connection on port " + p))
        << server.out() << server.err();
    Session c;
    ASSERT_TRUE(c.ready());
    ASSERT_TRUE(c.cmd("set host 127.0.0.1 " + p + " /raw-socket", "(OK)"));
    EXPECT_TRUE(server.expect("connected on port")) << server.out();
    EXPECT_TRUE(server.expect("[127.0.0.1]")) << server.out();
    EXPECT_TRUE(c.cmd("close", " Closing connection"));
    ASSERT_TRUE(server.expect("Waiting to Accept a TCP/IP connection on port " + p))
        << server.out() << server.err();
    ASSERT_TRUE(c.cmd("set host 127.0.0.1 " + p + " /raw-socket", "(OK)"));
    EXPECT_TRUE(server.expect("SECOND 0")) << server.out();
    EXPECT_EQ(server.wait_exit(), 0) << server.out() << server.err();
    size_t bind = server.out().find("Binding socket to port " + p);
    EXPECT_NE(bind, std::string::npos) << server.out();
    EXPECT_EQ(server.out().find("Binding socket", bind + 1), std::string::npos) << server.out();
    EXPECT_TRUE(c.cmd("close", " Closing connection"));
    c.pty.send("exit\r");
    EXPECT_EQ(c.pty.wait_exit(), 0);
}

// A listener kept to one address never opens on every address because the address
// set cannot be read: the bind fails and nothing listens.
TEST(Connections, ListenerWithAnUnreadableAddressFailsTheBind)
{
    for (const char *addr : {"::1", "127.0.0.l", "localhost"}) {
        SCOPED_TRACE(addr);
        int port = free_port();
        std::string p = std::to_string(port);
        TempDir dir;
        Proc server;
        ASSERT_TRUE(server.start(in(dir)));
        server.send(std::string("set tcp address ") + addr + "\nset host * " + p +
                    " /raw-socket\necho [\\v(status)]\nexit\n");
        EXPECT_TRUE(server.expect("?Unable to bind to socket (errno = 99)", 5000))
            << server.out() << server.err();
        int c = connect_local(port);
        EXPECT_LT(c, 0) << "a caller was accepted on 127.0.0.1:" << p;
        if (c >= 0)
            close(c);
        EXPECT_TRUE(server.expect("[1]")) << server.out();
        EXPECT_EQ(server.wait_exit(), 0) << server.out() << server.err();
    }
}

TEST(Connections, NetworkDirectoryEntriesTriedInTurn)
{
    Acceptor good;
    std::string refused = std::to_string(free_port()), port = std::to_string(good.port);
    TempDir dir;
    dir.write("hosts", "; vax tcp/ip 127.0.0.2\n"
                       "vax tcp/ip 127.0.0.1:" + refused + "\n"
                       "vax tcp/ip 127.0.0.1 " + port + " joe\n"
                       "alpha tcp/ip 127.0.0.1 " + port + "\n"
                       "alphabet tcp/ip 127.0.0.1:" + refused + "\n"
                       "x.invalid1 tcp/ip 127.0.0.1:" + refused + "\n"
                       "x.invalid2 tcp/ip 127.0.0.1:" + refused + "\n");
    RunOptions o = in(dir);
    o.env.push_back({"Q_NET_DIRECTORY", dir.file("missing") + " " + dir.file("hosts")});
    Pty pty(o);
    ASSERT_TRUE(pty.started() && pty.expect(kPrompt));
    pty.send("set host vax\r");
    EXPECT_TRUE(pty.expect("No such file or directory"));
    EXPECT_TRUE(pty.expect("2 entries found for \"vax\":")) << pty.text();
    EXPECT_TRUE(pty.expect("  1. vax          => tcp/ip    127.0.0.1:" + refused));
    EXPECT_TRUE(pty.expect("  2. vax          => tcp/ip    127.0.0.1 " + port + " joe"));
    EXPECT_TRUE(pty.expect("Can't connect to 127.0.0.1:" + refused));
    EXPECT_TRUE(pty.expect("(OK)"));
    ASSERT_TRUE(pty.expect(kPrompt));
    pty.send("echo [\\fname2addr(\\v(line))]\r");
    EXPECT_TRUE(pty.expect("[127.0.0.1]")) << pty.text();
    pty.send("set exit warning off\r");
    pty.send("set host x.invalid\r");   // then taken as a host name, in a reserved domain
    EXPECT_TRUE(pty.expect("?\"x.invalid\" - ambiguous in network directory")) << pty.text();
    ASSERT_TRUE(pty.expect(kPrompt));
    pty.send(key::CtrlU);
    pty.send("set host alpha\r");   // exact, although it abbreviates alphabet
    EXPECT_TRUE(pty.expect("(OK)")) << pty.since_mark();
    ASSERT_TRUE(pty.expect(kPrompt));
    pty.send("exit\r");
    EXPECT_EQ(pty.wait_exit(), 0);
}

TEST(Connections, SerialLineOnAPtyWithOpenAndCloseMacros)
{
    PtyLine line;
    ASSERT_TRUE(line.open());
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("define on_open echo OPENED \\%1", kPrompt));
    ASSERT_TRUE(s.cmd("define on_close echo CLOSED \\%1", kPrompt));
    ASSERT_TRUE(s.cmd("set line " + line.slave_name, "OPENED " + line.slave_name)) << s.pty.text();
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[" + line.slave_name + "]"));
    EXPECT_TRUE(s.cmd("close", "CLOSED 1"));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[/dev/tty]"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

// The line's output speed as the other side of its pty sees it.
speed_t line_speed(int master)
{
    termios t;
    return tcgetattr(master, &t) == 0 ? cfgetospeed(&t) : (speed_t)-1;
}

// Whether the line's speed becomes want within ms (looked at every millisecond).
bool speed_becomes(int master, speed_t want, int ms)
{
    for (int i = 0; i < ms; i++) {
        if (line_speed(master) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// HANGUP, and the close at the end, hold DTR down (the speed at 0) for long enough
// that a modem hangs up, then HANGUP puts the speed back.
TEST(Connections, HangUpHoldsDtrDownAWhile)
{
    TempDir d;
    PtyLine line;
    ASSERT_TRUE(line.open());
    Proc p;
    ASSERT_TRUE(p.start(in(d)));
    p.send("set exit warning off\nset carrier-watch off\nset line " + line.slave_name +
           "\nif fail exit 3\nset speed 38400\necho SET \\v(status)\n");
    ASSERT_TRUE(speed_becomes(line.master, B38400, 10000)) << p.out() << p.err();
    ASSERT_TRUE(wait_for_next_command(p.pid()));
    for (const char *step : {"hangup\necho HUNG \\v(status)\n", "exit 0\n"}) {
        SCOPED_TRACE(step);
        p.send(step);
        ASSERT_TRUE(speed_becomes(line.master, B0, 10000)) << "DTR never dropped";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(line_speed(line.master), B0) << "DTR came back at once";
        if (step[0] == 'h') {
            ASSERT_TRUE(wait_for_next_command(p.pid()));
            EXPECT_EQ(line_speed(line.master), B38400) << "the speed is put back";
        }
    }
    EXPECT_EQ(p.wait_exit(), 0) << p.out() << p.err();
    EXPECT_EQ(p.out(), "SET 0\nHUNG 0\n");
}

// A receive on a pty line that fails, and what the receiver says about it: the cause
// of the failure, never a carrier it cannot see (a pty has no modem signals).
struct LostLineCase {
    const char *name;
    const char *watch;   // SET CARRIER-WATCH
    bool full_disk;      // the receiving disk fills, else the sender dies mid-file
    const char *cause;   // what the transfer's display says
    const char *why;     // and \v(xfermsg)
};
void PrintTo(const LostLineCase &c, std::ostream *os) { *os << c.name; }

class LostLine : public testing::TestWithParam<LostLineCase> {};

TEST_P(LostLine, TheCauseIsToldNotTheCarrier)
{
    const LostLineCase &c = GetParam();
    SmallDisk disk;
    if (c.full_disk && !disk.mounted)
        GTEST_SKIP() << disk.why;
    TempDir from, plain;
    const TempDir &to = c.full_disk ? disk.dir : plain;
    from.write("big.bin", random_bytes(2u << 20, 7));
    PtyLine line;
    ASSERT_TRUE(line.open());
    RunOptions ro = in(to);
    ro.args = {"-Y"};
    Pty rcv(ro);
    ASSERT_TRUE(rcv.expect(kPrompt)) << rcv.text();
    rcv.send(std::string("set exit warning off\rset transfer display brief\rset carrier-watch ") + c.watch +
             "\rset line " + line.slave_name + "\rset receive timeout 2\rreceive\r");
    ASSERT_TRUE(rcv.expect(std::string(kPrompt) + "receive")) << rcv.text();
    RunOptions so = in(from);
    so.args = {"-Y", "-l", "3", "-s", "big.bin"};
    so.fds = {{3, line.master}};
    Proc snd;
    ASSERT_TRUE(snd.start(so));
    close(line.master);   // the sender's end of the line is its own: it goes with the sender
    line.master = -1;
    if (!c.full_disk) {
        struct stat st {};
        for (int i = 0; i < 2000 && !(stat(to.file("big.bin").c_str(), &st) == 0 && st.st_size > 100000); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT(st.st_size, 100000) << "the transfer did not start";
        snd.kill_now();
    }
    ASSERT_TRUE(rcv.expect(kPrompt, 30000)) << rcv.text();
    rcv.send("echo RCV \\v(status) [\\v(xfermsg)]\rexit 0\r");
    EXPECT_TRUE(rcv.expect(std::string("RCV 1 [") + c.why + "]")) << rcv.text();
    EXPECT_EQ(rcv.wait_exit(), 0) << rcv.text();
    const std::string &t = rcv.text();
    size_t from_here = t.find(std::string(kPrompt) + "receive");
    std::string said = t.substr(from_here, t.find(kPrompt, from_here + 1) - from_here);
    EXPECT_NE(said.find(c.cause), std::string::npos) << said;
    EXPECT_EQ(said.find("carrier"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Receive, LostLine,
    testing::Values(LostLineCase{"SenderDiesWatchOff", "off", false, "(2097152 bytes): INCOMPLETE", "Connection lost"},
                    LostLineCase{"SenderDiesWatchOn", "on", false, "(2097152 bytes): INCOMPLETE", "Connection lost"},
                    LostLineCase{"DiskFillsWatchOff", "off", true, "(2097152 bytes) ERROR: Error writing data",
                                  "Error writing data"}),
    [](const testing::TestParamInfo<LostLineCase> &i) { return std::string(i.param.name); });

// A copy listening with SET HOST * on a free port receives a file from a copy that
// connects with the commands given (the port and the raw protocol follow them): the file
// arrives whole, so bytes went both ways.
void carry_file(const std::string &connect)
{
    int port = free_port();
    TempDir rdir, sdir;
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); i++)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    sdir.write("data.bin", data);
    Proc server;
    ASSERT_TRUE(server.start(in(rdir)));
    server.send("set tcp address 127.0.0.1\nset host * " + std::to_string(port) +
                "\nreceive\nclose\nexit\n");
    ASSERT_TRUE(server.expect("Waiting to Accept")) << server.out() << server.err();
    Proc client;
    ASSERT_TRUE(client.start(in(sdir)));
    client.send(connect + std::to_string(port) +
                " /raw-socket\nsend data.bin\necho SENT \\v(status)\nclose connection\nexit\n");
    EXPECT_TRUE(client.expect("SENT 0", 30000)) << client.out() << client.err();
    EXPECT_EQ(client.wait_exit(), 0);
    EXPECT_EQ(server.wait_exit(), 0) << server.out() << server.err();
    EXPECT_TRUE(rdir.read("data.bin") == data);
}

TEST(Connections, OpenHostToAListeningCopyCarriesAFile)
{
    carry_file("open host 127.0.0.1 ");
}

// OPEN LINE and OPEN PORT open a device as SET LINE does; a failed OPEN HOST leaves
// no connection and counts as a connection command all the same.
TEST(Connections, OpenLineAndPortAndAFailedOpenHost)
{
    PtyLine line;
    ASSERT_TRUE(line.open());
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("open line " + line.slave_name, kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)] \\v(status)", "[" + line.slave_name + "] 0"));
    EXPECT_TRUE(s.cmd("set exit warning off", kPrompt));
    ASSERT_TRUE(s.cmd("open port " + line.slave_name, kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)] \\v(status)", "[" + line.slave_name + "] 0"));
    EXPECT_TRUE(s.cmd("close connection", kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(line)]", "[/dev/tty]"));
    s.pty.send("open host 127.0.0.1 " + std::to_string(free_port()) + " /raw-socket\r");
    EXPECT_TRUE(s.pty.expect("Can't connect to 127.0.0.1:"));
    EXPECT_TRUE(s.cmd("echo [\\v(line)] \\v(status)", "[/dev/tty] 1"));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
}

// A loopback peer from socat: a second OPEN HOST asks before it drops the first, and a
// "no" keeps it.
TEST(Connections, OpenHostAsksBeforeDroppingTheOpenOne)
{
    int port = free_port();
    TempDir dir;
    RunOptions o = in(dir);
    o.program = "/usr/bin/socat";
    o.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
              "EXEC:sleep 30"};
    Proc peer;
    if (access(o.program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(peer.start(o));
    ASSERT_TRUE(wait_listening(port));
    Session s;
    ASSERT_TRUE(s.ready());
    std::string open = "open host 127.0.0.1 " + std::to_string(port) + " /raw-socket";
    ASSERT_TRUE(s.cmd(open, "(OK)"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    s.pty.send(open + "\r");
    ASSERT_TRUE(s.pty.expect("might still be active.")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect("OK to close? "));
    s.pty.send("no\r");
    ASSERT_TRUE(s.pty.expect("?Error closing previous connection"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    s.pty.send(key::CtrlU);
    EXPECT_TRUE(s.cmd("echo [\\fname2addr(\\v(line))]", "[127.0.0.1]"));
    s.pty.send(open + "\r");
    ASSERT_TRUE(s.pty.expect("OK to close? "));
    s.pty.send("yes\r");
    EXPECT_TRUE(s.pty.expect("(OK)"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("set exit warning off", kPrompt));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
    peer.signal(SIGTERM);
    peer.wait_exit();
}

// Debian's tinyproxy on 127.0.0.1 asking for Basic authentication, in its own directory.
struct Proxy {
    TempDir dir;
    Proc proc;
    int port = free_port();
    bool have() const { return access("/usr/bin/tinyproxy", X_OK) == 0; }
    bool start()
    {
        dir.write("tinyproxy.conf", "Port " + std::to_string(port) +
                                        "\nListen 127.0.0.1\nTimeout 30\nMaxClients 4\n"
                                        "Allow 127.0.0.1\nBasicAuth joe s3cret\n");
        RunOptions o = in(dir);
        o.program = "/usr/bin/tinyproxy";
        o.args = {"-d", "-c", dir.file("tinyproxy.conf")};
        return proc.start(o) && wait_listening(port);
    }
    ~Proxy()
    {
        proc.signal(SIGTERM);
        if (proc.wait_exit(5000) < 0)
            proc.kill_now();
    }
};

// Through the proxy: its refusal is answered with the user name and passphrase asked for,
// and the tunnel reaches the host; the passphrase shows neither on the screen nor in the
// debug log, nor in its Basic encoding.
TEST(Connections, ThroughAnHttpProxyWithTheCredentialsAskedFor)
{
    Proxy proxy;
    if (!proxy.have())
        GTEST_SKIP() << "tinyproxy is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(proxy.start()) << proxy.proc.err();
    Acceptor target(true);
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("log debug " + s.dir.file("debug.log"), kPrompt));
    ASSERT_TRUE(s.cmd("set tcp http-proxy 127.0.0.1:" + std::to_string(proxy.port), kPrompt));
    s.pty.send("set host 127.0.0.1 " + std::to_string(target.port) + " /raw-socket\r");
    ASSERT_TRUE(s.pty.expect("Failure: Server reports 40")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect("Proxy Server Authentication Required"));
    ASSERT_TRUE(s.pty.expect("Proxy Userid: "));
    s.pty.send("joe\r");
    ASSERT_TRUE(s.pty.expect("Proxy Passphrase: "));
    s.pty.send("wrong\r");
    ASSERT_TRUE(s.pty.expect("Proxy Userid: ")) << s.pty.text();   // asked again
    s.pty.send("joe\r");
    ASSERT_TRUE(s.pty.expect("Proxy Passphrase: "));
    s.pty.send("s3cret\r");
    EXPECT_TRUE(s.pty.expect("(OK)")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_TRUE(s.cmd("echo [\\v(status)]", "[0]"));
    EXPECT_TRUE(s.cmd("close", " Closing connection"));
    // a refusal answered with nothing ends the dialogue with the failure
    s.pty.send("set host 127.0.0.1 " + std::to_string(target.port) + " /raw-socket\r");
    ASSERT_TRUE(s.pty.expect("Proxy Userid: "));
    s.pty.send("\r");
    EXPECT_TRUE(s.pty.expect("Can't open connection to 127.0.0.1:")) << s.pty.text();
    EXPECT_TRUE(s.cmd("echo [\\v(line)] \\v(status)", "[/dev/tty] 1"));
    EXPECT_TRUE(s.cmd("close debug-log", kPrompt));
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
    std::string log = s.dir.read("debug.log");
    EXPECT_NE(log, "");
    for (std::string secret : {"s3cret", "am9lOnMzY3JldA", "wrong"}) {
        EXPECT_EQ(s.pty.text().find(secret), std::string::npos) << secret;
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

// Credentials from SET TCP HTTP-PROXY go to the proxy without a question, and the
// tunnel carries a file to a listening copy.
TEST(Connections, ThroughAnHttpProxyWithTheCredentialsSet)
{
    Proxy proxy;
    if (!proxy.have())
        GTEST_SKIP() << "tinyproxy is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(proxy.start()) << proxy.proc.err();
    carry_file("set tcp http-proxy /user:joe /password:s3cret 127.0.0.1:" +
               std::to_string(proxy.port) + "\nset host 127.0.0.1 ");
}

// DNS SRV: Debian's dnsmasq serves one record for a service no table knows, inside private
// mount, network and process namespaces where it is the resolver on 127.0.0.1 and a
// socat peer listens on the record's port; everything there ends with the namespace.
TEST(Connections, ServiceRecordGivesTheHostAndPort)
{
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "private namespaces need root and unshare";
    if (access("/usr/sbin/dnsmasq", X_OK) != 0 || access("/usr/bin/socat", X_OK) != 0)
        GTEST_SKIP() << "dnsmasq or socat is not installed (scripts/deps.sh installs them)";
    TempDir dir;
    dir.write("srv.sh", R"(D=$1; P=$2
/usr/sbin/ip link set lo up || exit 77
echo "nameserver 127.0.0.1" > "$D/resolv.conf"
mount --bind "$D/resolv.conf" /etc/resolv.conf || exit 77
/usr/sbin/dnsmasq -C /dev/null -u root --no-resolv --no-hosts --listen-address=127.0.0.1 \
  --bind-interfaces --pid-file="$D/dnsmasq.pid" \
  --srv-host=_qztest._tcp.example.test,target.example.test,$P,0,0 \
  --host-record=target.example.test,127.0.0.1 || exit 78
/usr/bin/socat TCP-LISTEN:$P,bind=127.0.0.1,reuseaddr,fork EXEC:"sleep 10" &
for i in $(seq 200); do
  /usr/bin/socat -u OPEN:/dev/null TCP:127.0.0.1:$P 2>/dev/null && break; sleep 0.05
done
shift 2; "$@"
)");
    dir.write("cmds", "set host example.test qztest /raw-socket\n"
                      "set tcp dns-service-records on\n"
                      "set host example.test qztest /raw-socket\n"
                      "echo [\\fname2addr(\\v(line))] \\v(status)\n"
                      "set exit warning off\nexit\n");
    RunOptions o = in(dir);
    o.program = "/usr/bin/unshare";
    o.args = {"-m", "-n", "-p", "-f", "--mount-proc", "/bin/sh", dir.file("srv.sh"), dir.path,
              std::to_string(free_port()), QZ_BINARY, dir.file("cmds")};
    RunResult r = run(o);
    if (r.status == 77 || (r.status == 1 && r.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "private namespaces cannot be made here: " << r.err;
    ASSERT_NE(r.status, 78) << "dnsmasq did not start: " << r.err;
    // without the records the service is unknown; with them the record's target answers
    EXPECT_NE(r.err.find("Can't find port for service qztest"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(" DNS SRV Lookup... "), std::string::npos) << r.out;
    EXPECT_TRUE(has_line(all_lines(r), "[127.0.0.1] 0")) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// A connection that times out: in a private network namespace SYNs are retried once,
// and a listener whose queue is full drops them, so the kernel gives up in seconds.
TEST(Connections, TimedOutConnectGivesItsMessageAndNoConnection)
{
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "private namespaces need root and unshare";
    TempDir dir;
    dir.write("full.py", R"(import socket, subprocess, sys
l = socket.socket()
l.bind(("127.0.0.1", 0))
l.listen(0)
port = l.getsockname()[1]
held = []
for i in range(3):
    c = socket.socket()
    c.setblocking(False)
    try:
        c.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    held.append(c)
open(sys.argv[2], "w").write("set host 127.0.0.1 %d /raw-socket\n"
                             "echo [\\v(line)] \\v(status)\nexit\n" % port)
sys.exit(subprocess.call([sys.argv[1], sys.argv[2]]))
)");
    dir.write("to.sh", "/usr/sbin/ip link set lo up || exit 77\n"
                       "echo 1 > /proc/sys/net/ipv4/tcp_syn_retries || exit 77\n"
                       "exec python3 \"$@\"\n");
    RunOptions o = in(dir);
    o.program = "/usr/bin/unshare";
    o.args = {"-n", "/bin/sh", dir.file("to.sh"), dir.file("full.py"), QZ_BINARY,
              dir.file("cmds")};
    o.timeout_ms = 30000;
    RunResult r = run(o);
    if (r.status == 77 || (r.status == 1 && r.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "private namespaces cannot be made here: " << r.err;
    EXPECT_NE((r.out + r.err).find("Failed: Connection timed out"), std::string::npos)
        << r.out << r.err;
    EXPECT_TRUE(has_line(all_lines(r), "[/dev/tty] 1")) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// An rlogin server on 127.0.0.1: reads the handshake, gives its answer byte and, after a
// good answer, asks out of band for the window size, twice, and reads what comes.
struct RloginServer {
    int fd = -1, port = 0;
    std::string handshake, window;
    std::atomic<bool> asked{false};   // both window-size requests made and answered
    std::thread th;
    explicit RloginServer(char answer)
    {
        fd = listen_local(&port);
        th = std::thread([this, answer] {
            int s = accept(fd, nullptr, nullptr);
            if (s < 0)
                return;
            for (int nuls = 0; nuls < 4;) {
                std::string b = read_bytes(s, 1, 10000);
                if (b.empty())
                    break;
                handshake += b;
                nuls += b[0] == '\0';
            }
            if (write(s, &answer, 1) == 1 && answer == 0) {
                char ask = (char)0x80;
                send(s, &ask, 1, MSG_OOB);
                window = read_bytes(s, 12, 10000);
                send(s, &ask, 1, MSG_OOB);   // asked again: not answered again
                window += read_bytes(s, 1, 1000);
                asked = true;
            }
            read_bytes(s, 1, 10000);   // until the program closes
            close(s);
        });
    }
    void join()
    {
        if (th.joinable())
            th.join();
    }
    ~RloginServer()
    {
        shutdown(fd, SHUT_RDWR);
        join();
        close(fd);
    }
};

RunOptions rlogin_env(const TempDir &dir)
{
    RunOptions o = in(dir);
    o.env.push_back({"USER", "alice"});
    o.env.push_back({"TERM", "VT100"});
    return o;
}

TEST(Connections, RloginHandshakeAndWindowSize)
{
    RloginServer srv(0);
    TempDir dir;
    Pty pty(rlogin_env(dir));   // 24 rows, 80 columns
    ASSERT_TRUE(pty.started() && pty.expect(kPrompt));
    pty.send("set host /userid:joe 127.0.0.1 " + std::to_string(srv.port) + " /rlogin\r");
    ASSERT_TRUE(pty.expect("(OK)")) << pty.text();
    ASSERT_TRUE(pty.expect(kPrompt));
    // the server's control bytes are handled while the prompt waits
    for (int i = 0; i < 1500 && !srv.asked; i++)
        poll(nullptr, 0, 10);
    pty.send("close\r");
    ASSERT_TRUE(pty.expect(" Closing connection"));
    pty.send("exit\r");
    EXPECT_EQ(pty.wait_exit(), 0);
    srv.join();
    // local user, remote user, then the lower-cased terminal type and a speed
    ASSERT_GE(srv.handshake.size(), 18u) << visible(srv.handshake);
    EXPECT_EQ(srv.handshake.substr(0, 17), std::string("\0alice\0joe\0vt100/", 17))
        << visible(srv.handshake);
    EXPECT_EQ(srv.handshake.back(), '\0');
    EXPECT_EQ(srv.window, std::string("\xff\xff" "ss\0\x18\0\x50\0\0\0\0", 12))
        << visible(srv.window);
}

TEST(Connections, RloginServerAnswerOtherThanZeroFailsTheOpen)
{
    RloginServer srv(1);
    TempDir dir;
    Pty pty(rlogin_env(dir));
    ASSERT_TRUE(pty.started() && pty.expect(kPrompt));
    pty.send("set host 127.0.0.1 " + std::to_string(srv.port) + " /rlogin\r");
    EXPECT_TRUE(pty.expect("Rlogin protocol error - 0x1 received instead of 0x00"))
        << pty.text();
    ASSERT_TRUE(pty.expect(kPrompt));
    pty.send("echo [\\v(line)] \\v(status)\r");
    EXPECT_TRUE(pty.expect("[/dev/tty] 1"));
    pty.send("exit\r");
    EXPECT_EQ(pty.wait_exit(), 0);
    srv.join();
    EXPECT_EQ(srv.handshake.substr(0, 13), std::string("\0alice\0alice\0", 13));
}

}  // namespace
