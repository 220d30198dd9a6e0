// The line on pseudo-terminals made here: opening with its lock file, bytes both ways
// with time limits, packet framing, writes that keep every byte, commands on a pty and
// on a pipe with their exit statuses, and an interrupt while waiting.
#include "sys/line.h"
#include "core/startup.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using qztest::PtyLine;
using qztest::TempDir;
using qztest::read_bytes;

std::string slurp(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<none>";
    std::string s;
    char b[256];
    ssize_t n;
    while ((n = read(fd, b, sizeof b)) > 0)
        s.append(b, (size_t)n);
    close(fd);
    return s;
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string base(const std::string &p)
{
    return p.substr(p.rfind('/') + 1);
}

// A pid that has ended and been reaped.
int deadpid()
{
    pid_t p = fork();
    if (p == 0)
        _exit(0);
    int st;
    waitpid(p, &st, 0);
    return (int)p;
}

// A pty pair, a lock directory of our own, and the line closed at the end.
class Line : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.open());
        ttglckdir();
        qzstrncpy_dir(locks.path);
        exithangup = 0;   // a pty has no modem signals to drop; spare the pause
        nopush = 0;
        quiet = 0;
        backgrd = 0;
    }
    void TearDown() override
    {
        ttxhold(0);
        ttclos(0);
        dblflag = 0;
        std::memset(dblt, 0, sizeof dblt);
        ttprty = 0;
        needpchk = 0;
        csave = -1;
        ttflui();
    }
    static void qzstrncpy_dir(const std::string &d)
    {
        std::snprintf(lockdir, sizeof lockdir, "%s", d.c_str());
    }
    int open_line(const std::string &name)
    {
        std::snprintf(nm, sizeof nm, "%s", name.c_str());
        int lcl = 1;
        return ttopen(nm, &lcl, 0, 0);
    }
    // The pty's slave opened here and adopted by the line by its number.
    void adopt_slave(int &slave)
    {
        slave = open(pty.slave_name.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        char num[16];
        std::snprintf(num, sizeof num, "%d", slave);
        int lcl = 1;
        ASSERT_EQ(ttopen(num, &lcl, 0, 0), 0);
    }
    std::string lockfile(const std::string &dev) const { return locks.file("LCK.." + base(dev)); }
    void feed(const std::string &s) const
    {
        ASSERT_EQ(write(pty.master, s.data(), s.size()), (ssize_t)s.size());
    }
    PtyLine pty;
    TempDir locks;
    char nm[4097];
};

TEST_F(Line, OpenTakesLockWithPidAndCloseRemovesIt)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    EXPECT_GE(ttyfd, 0);
    EXPECT_EQ(haslock, 1);
    char want[16];
    std::snprintf(want, sizeof want, "%10d\n", (int)getpid());
    EXPECT_EQ(slurp(lockfile(pty.slave_name)), want);
    EXPECT_EQ(open_line(pty.slave_name), 0) << "the same name again changes nothing";
    EXPECT_EQ(haslock, 1);
    ttclos(0);
    EXPECT_EQ(ttyfd, -1);
    EXPECT_EQ(wasclosed, 1);
    EXPECT_FALSE(exists(lockfile(pty.slave_name)));
}

TEST_F(Line, LockOfLiveProcessRefusesOpen)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", (int)getppid());
    locks.write("LCK.." + base(pty.slave_name), text);
    testing::internal::CaptureStdout();
    int r = open_line(pty.slave_name);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, -5);
    EXPECT_EQ(ttyfd, -1);
    EXPECT_NE(out.find("Locked by process " + std::to_string(getppid()) + "\n"), std::string::npos)
        << out;
    EXPECT_EQ(std::string(lockpid), std::to_string(getppid()));
    EXPECT_EQ(slurp(lockfile(pty.slave_name)), text) << "another's lock is never touched";
}

TEST_F(Line, UnreadableLockCountsAsLocked)
{
    locks.write("LCK.." + base(pty.slave_name), "abc");
    testing::internal::CaptureStdout();
    int r = open_line(pty.slave_name);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, -5);
    EXPECT_EQ(slurp(lockfile(pty.slave_name)), "abc");
}

TEST_F(Line, BinaryFourBytePidIsRead)
{
    int32_t pid = (int32_t)getppid();
    locks.write("LCK.." + base(pty.slave_name), std::string((const char *)&pid, 4));
    EXPECT_EQ(ttrpid(lockfile(pty.slave_name).c_str()), (int)pid);
    locks.write("LCK..x", "abc");
    EXPECT_EQ(ttrpid(locks.file("LCK..x").c_str()), -1) << "3 bytes are unreadable";
}

// A lock file is read with privileges, so a link planted in its place is not read
// through: the lock counts as unreadable, whatever the file it names holds.
TEST_F(Line, ALockThatIsALinkIsNotReadThrough)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", (int)getppid());
    locks.write("elsewhere", text);
    ASSERT_EQ(symlink(locks.file("elsewhere").c_str(), locks.file("LCK..x").c_str()), 0);
    EXPECT_EQ(ttrpid(locks.file("elsewhere").c_str()), (int)getppid());
    EXPECT_EQ(ttrpid(locks.file("LCK..x").c_str()), -1);
}

TEST_F(Line, StaleLockIsRemovedWithItsMessage)
{
    int dead = deadpid();
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", dead);
    locks.write("LCK.." + base(pty.slave_name), text);
    testing::internal::CaptureStdout();
    int r = open_line(pty.slave_name);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0) << out;
    EXPECT_NE(out.find("Removing stale lock " + lockfile(pty.slave_name) + " (pid " +
                       std::to_string(dead) + " terminated)"),
              std::string::npos)
        << out;
    EXPECT_EQ(ttrpid(lockfile(pty.slave_name).c_str()), (int)getpid());
}

TEST_F(Line, FileThatIsNotATerminalIsRefused)
{
    TempDir d;
    d.write("plain", "x");
    testing::internal::CaptureStderr();
    int r = open_line(d.file("plain"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(ttyfd, -1);
    EXPECT_EQ(err, d.file("plain") + " is not a terminal device\n");
    EXPECT_FALSE(exists(locks.file("LCK..plain"))) << "the lock goes with the failed open";
    EXPECT_EQ(open_line("/dev/null"), 0) << "the one non-terminal that opens";
}

TEST_F(Line, LinkIsLockedUnderItsOwnNameAndItsTarget)
{
    TempDir d;
    std::string link = d.file("modem");
    ASSERT_EQ(symlink(pty.slave_name.c_str(), link.c_str()), 0);
    ASSERT_EQ(open_line(link), 0);
    EXPECT_TRUE(exists(locks.file("LCK..modem")));
    EXPECT_TRUE(exists(lockfile(pty.slave_name)));
    // Another program locking by the link's name is kept out as well.
    EXPECT_EQ(ttrpid(locks.file("LCK..modem").c_str()), (int)getpid());
    ttclos(0);
    EXPECT_FALSE(exists(locks.file("LCK..modem")));
    EXPECT_FALSE(exists(lockfile(pty.slave_name)));
}

TEST_F(Line, LockPathLongerThanItsBufferFailsTheLockStep)
{
    TempDir d;
    std::string link = d.file(std::string(200, 'm'));
    ASSERT_EQ(symlink(pty.slave_name.c_str(), link.c_str()), 0);
    testing::internal::CaptureStdout();
    int r = open_line(link);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, -3);
    EXPECT_NE(out.find("?Lock file name too long"), std::string::npos) << out;
    EXPECT_EQ(haslock, 0);
}

TEST_F(Line, MissingLockDirectoryIsALockError)
{
    qzstrncpy_dir(locks.file("nowhere"));
    testing::internal::CaptureStdout();
    int r = open_line(pty.slave_name);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, -3);
    EXPECT_NE(out.find("UUCP not installed or Quenzo misconfigured\n"), std::string::npos) << out;
}

TEST_F(Line, UnlockOfSeizedLockWarnsAndLeavesIt)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    std::string lf = lockfile(pty.slave_name);
    unlink(lf.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", (int)getppid());
    locks.write("LCK.." + base(pty.slave_name), text);
    testing::internal::CaptureStdout();
    ttunlck();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Warning - Lockfile " + lf + " seized by pid " + std::to_string(getppid()) + "\n");
    EXPECT_TRUE(exists(lf));
    haslock = 0;
}

TEST_F(Line, BytesBothWaysWithTimeLimits)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    feed("hello");
    EXPECT_EQ(ttwait(ttyfd, 2), 1);
    for (int i = 0; i < 200 && ttchk() < 5; i++)
        usleep(10000);   // the pty hands the bytes over in its own time
    EXPECT_EQ(ttchk(), 5);
    unsigned char buf[16];
    EXPECT_EQ(ttxin(5, buf), 5);
    EXPECT_EQ(std::string((char *)buf), "hello");
    const unsigned char out[] = "back";
    EXPECT_EQ(ttol(out, 4), 4);
    EXPECT_EQ(read_bytes(pty.master, 4, 2000), "back");
    feed("Zabcdefghi");
    EXPECT_EQ(ttwait(ttyfd, 2), 1);
    for (int i = 0; i < 200 && ttchk() < 10; i++)
        usleep(10000);
    EXPECT_EQ(ttinc(2), 'Z');
    EXPECT_EQ(ttpeek(), 9) << "one read took the whole block into the buffer";
    ttflui();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ttinc(1), -1);
    EXPECT_EQ(ttinctimo, 1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(ttoc('!'), 0);
    EXPECT_EQ(read_bytes(pty.master, 1, 2000), "!");
}

// A time limit beyond an int of milliseconds (a server time-out a client may set) waits
// as long as it says, never the few hundred milliseconds its cut value would give.
TEST_F(Line, ALongTimeLimitIsNotCutShort)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    std::thread later([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        feed("q");
    });
    int c = ttinc(4294968);   // 4,294,968,000 ms: 704 ms when cut to 32 bits
    later.join();
    EXPECT_EQ(c, 'q');
}

TEST_F(Line, HeldInputComesFirstUnmasked)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    feed("\xC1");
    ASSERT_EQ(le_puts((const unsigned char *)"\xC2", 1), 0);
    ttpmsk = 127;
    EXPECT_EQ(ttinc(2), 0xC2);
    EXPECT_EQ(ttinc(2), 0x41);
}

TEST_F(Line, WritesKeepEveryByteAlsoWhenDoubling)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    const unsigned char pkt[] = {1, '%', ' ', 'D', 0, 'x', 0, '5'};
    EXPECT_EQ(ttol(pkt, 8), 8);
    EXPECT_EQ(read_bytes(pty.master, 8, 2000), std::string((const char *)pkt, 8));
    dblflag = 1;
    dblt[13] = 2;
    const unsigned char acrb[] = {'A', 13, 0, 'B'};
    EXPECT_EQ(ttol(acrb, 4), 5) << "a NUL does not end the bytes to send";
    EXPECT_EQ(read_bytes(pty.master, 5, 2000), std::string("A\r\r\0B", 5));
}

struct PacketCase {
    const char *name;
    std::string input;
    int max;
    int turn;
    int result;
    std::string packet;
};

class Packets : public Line, public testing::WithParamInterface<PacketCase> {};

TEST_P(Packets, Framing)
{
    const PacketCase &c = GetParam();
    ASSERT_EQ(open_line(pty.slave_name), 0);
    feed(c.input);
    std::vector<unsigned char> buf((size_t)c.max + 8, 0xEE);
    int r = ttinl(buf.data(), c.max, 2, 13, 1, c.turn);
    EXPECT_EQ(r, c.result);
    if (r > 0) {
        EXPECT_EQ(std::string((char *)buf.data(), (size_t)r), c.packet);
        EXPECT_EQ(buf[(size_t)r], 0);
    }
    for (size_t i = (size_t)c.max; i < buf.size(); i++)
        ASSERT_EQ(buf[i], 0xEE) << "written past the buffer at " << i;
}

const std::string ext = "\x01 !D!  0123456789" + std::string(90, 'x') + "E";

INSTANTIATE_TEST_SUITE_P(
    Line, Packets,
    testing::Values(
        PacketCase{"Length3NoEol", "\x01# Yk", 100, 0, 5, "\x01# Yk"},
        PacketCase{"SkipsBeforeStart", "junk\r\n\x01# Yk", 100, 0, 5, "\x01# Yk"},
        PacketCase{"Extended", ext, 200, 0, 102, ext.substr(0, 102)},
        PacketCase{"BadSequence", "\x01#\x7fYk", 100, 0, -1, ""},
        PacketCase{"Turnaround", "\x01# Ykab\x11", 100, 0x11, 8, "\x01# Ykab\x11"},
        PacketCase{"TooLongForBufferResyncs",
                   "\x01~ D" + std::string(40, 'z') + "\x01# Yk", 20, 0, 5, "\x01# Yk"},
        PacketCase{"SilentLineTimesOut", "", 100, 0, -1, ""}),
    [](const testing::TestParamInfo<PacketCase> &i) { return std::string(i.param.name); });

TEST_F(Line, ThreeCancelCharactersInRemoteModeCancel)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    int saved[] = {xfrcan, xfrchr, xfrnum};
    xfrcan = 1;
    xfrchr = 3;
    xfrnum = 3;
    xlocal = 0;   // as when the program is the far end of someone's connection
    // Before a packet, and inside one whose length is already known (its body is
    // otherwise taken as one block).
    for (const char *in : {"ab\x03\x03\x03", "\x01+ Dx\x03\x03\x03yzzzz"}) {
        feed(in);
        unsigned char buf[32];
        testing::internal::CaptureStdout();
        int r = ttinl(buf, sizeof buf, 2, 13, 1, 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, -2) << in;
        EXPECT_EQ(out, "^C...\r\n");
        ttflui();
    }
    xlocal = 1;
    xfrcan = saved[0];
    xfrchr = saved[1];
    xfrnum = saved[2];
}

TEST_F(Line, SensedParityClearsTheEighthBit)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    needpchk = 1;
    feed("\x81\xA3\xA0\xD9\xEB");   // mark parity: the eighth bit always set
    unsigned char buf[32];
    int r = ttinl(buf, sizeof buf, 2, 13, 1, 0);
    ASSERT_EQ(r, 5);
    EXPECT_EQ(ttprty, 'm');
    EXPECT_EQ(ttpmsk, 127);
    for (int i = 0; i < r; i++)
        EXPECT_LT(buf[i], 128);
    EXPECT_EQ(needpchk, 0);
}

TEST_F(Line, CtrlCWhileWaitingLeavesTheLineUsable)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    static qzjmpbuf jb = {"test", 0};
    qzhandler old = qzsignal(SIGINT, [](int) { qzlongjmp(&jb, 1); });
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGINT);
    });
    static int got;
    got = 0;
    int r = cc_execute(&jb, [](void *) { got = ttinc(0); }, nullptr);
    t.join();
    qzsignal(SIGINT, old);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(got, 0);
    EXPECT_GE(ttyfd, 0);
    feed("k");
    EXPECT_EQ(ttinc(2), 'k');
}

TEST_F(Line, SpeedsAndModes)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    EXPECT_EQ(ttsspd(960), 1);
    EXPECT_EQ(ttgspd(), 9600);
    EXPECT_EQ(ttsspd(888), 1) << "75/1200 (a pty keeps one speed, so only the call shows)";
    EXPECT_EQ(ttsspd(1920), 1);
    EXPECT_EQ(ttsspd(1440), -1) << "14400 bit/s is not a speed of the table";
    EXPECT_EQ(ttgspd(), 19200) << "a refused speed leaves the line's speed alone";
    termios t;
    EXPECT_EQ(ttpkt(9600, 0, 'e'), 0);
    EXPECT_EQ(ttpmsk, 127);
    EXPECT_EQ(needpchk, 0);
    ASSERT_EQ(tcgetattr(ttyfd, &t), 0);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(ttpkt(9600, 0, 0), 0);
    EXPECT_EQ(needpchk, 1);
    EXPECT_EQ(ttvt(9600, 0), 0);
    EXPECT_EQ(tvtflg, 1);
    EXPECT_EQ(ttres(), 0);
    EXPECT_EQ(tvtflg, 0);
    int *list = ttspdlist();
    EXPECT_EQ(list[0], 20);
    EXPECT_EQ(list[1], 50);
    EXPECT_EQ(list[20], 921600);
    EXPECT_EQ(list[21], -1);
}

TEST_F(Line, CommandWithTheLineAsItsTerminal)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    char ok[] = "echo out";
    EXPECT_EQ(ttruncmd(ok), 1);
    EXPECT_EQ(read_bytes(pty.master, 4, 2000), "out\n");
    EXPECT_EQ(pexitstat, 0);
    char bad[] = "exit 2";
    EXPECT_EQ(ttruncmd(bad), 0);
    EXPECT_EQ(pexitstat, 2);
    ttclos(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ttruncmd(ok), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Sorry, device is not open\n");
}

// The line holds its descriptor non-blocking for its time-limited writes, but none that
// another program shares may be left so: a descriptor adopted by number is put back after
// each read and write, and a command run on the line (reading the line as its standard
// input) finds it blocking, with the line working as before afterwards.
TEST_F(Line, OthersNeverFindTheLineNonBlocking)
{
    const unsigned char s[] = "abc";
    unsigned char buf[8];
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(adopt_slave(slave));
    EXPECT_EQ(ttol(s, 3), 3);
    EXPECT_FALSE(fcntl(slave, F_GETFL) & O_NONBLOCK) << "after a write";
    feed("x");
    EXPECT_EQ(ttinc(2), 'x');
    EXPECT_FALSE(fcntl(slave, F_GETFL) & O_NONBLOCK) << "after a read";
    ttyfd = -1;
    ttfdflg = 0;
    close(slave);
    EXPECT_EQ(read_bytes(pty.master, 3, 2000), "abc");

    ASSERT_EQ(open_line(pty.slave_name), 0);
    EXPECT_EQ(ttol(s, 3), 3);
    EXPECT_EQ(read_bytes(pty.master, 3, 2000), "abc");
    char blocking[] = "! grep -qE '^flags:[[:space:]]*[0-7]*[4-7][0-7]{3}$' /proc/self/fdinfo/0";
    EXPECT_EQ(ttruncmd(blocking), 1) << "the command found its standard input non-blocking";
    EXPECT_EQ(ttol(s, 3), 3);
    EXPECT_EQ(read_bytes(pty.master, 3, 2000), "abc");
    feed("z");
    EXPECT_EQ(ttxin(1, buf), 1);
    EXPECT_EQ(buf[0], 'z');
}

// While a transfer runs on a line adopted by number, no one else uses it: it is held
// non-blocking then, and given back as it was when the transfer ends.
TEST_F(Line, AdoptedLineIsHeldNonBlockingOnlyWhileATransferRuns)
{
    const unsigned char s[] = "abc";
    int slave = -1;
    ASSERT_NO_FATAL_FAILURE(adopt_slave(slave));
    ttxhold(1);
    EXPECT_EQ(ttol(s, 3), 3);
    EXPECT_TRUE(fcntl(slave, F_GETFL) & O_NONBLOCK) << "during the transfer";
    ttxhold(0);
    EXPECT_FALSE(fcntl(slave, F_GETFL) & O_NONBLOCK) << "after the transfer";
    EXPECT_EQ(ttol(s, 3), 3);
    EXPECT_FALSE(fcntl(slave, F_GETFL) & O_NONBLOCK) << "a write outside a transfer";
    EXPECT_EQ(read_bytes(pty.master, 6, 2000), "abcabc");
    ttyfd = -1;
    ttfdflg = 0;
    close(slave);
}

// Streamed packets are gathered and written several at a time, as many as the line
// takes at once: none is on the line until the gathering is full or something else
// uses the line, and then every byte goes in the order given. What an abandoned
// transfer leaves is dropped, never sent later.
TEST_F(Line, GatheredPacketsGoOutWholeAndInOrder)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    auto onmaster = [&] {
        pollfd p{pty.master, POLLIN, 0};
        return poll(&p, 1, 100) > 0;
    };
    const unsigned char a[] = "\1Apacket", b[] = "\1Bpacket", z[] = "Z";
    EXPECT_EQ(ttolq(a, 8), 8);
    EXPECT_EQ(ttolq(b, 8), 8);
    EXPECT_FALSE(onmaster()) << "gathered, not written yet";
    EXPECT_EQ(ttol(z, 1), 1);
    EXPECT_EQ(read_bytes(pty.master, 17, 2000), "\1Apacket\1BpacketZ");

    // More than the gathering holds, and more than the pty holds: the writes wait for
    // room while the other side reads.
    std::string want;
    std::vector<std::string> pkts;
    for (int i = 0; i < 9; i++) {
        pkts.push_back(std::string(5000, (char)('a' + i)));
        want += pkts.back();
    }
    std::string got;
    std::thread reader([&] { got = read_bytes(pty.master, want.size(), 10000); });
    for (auto &p : pkts)
        EXPECT_EQ(ttolq((const unsigned char *)p.data(), (int)p.size()), 5000);
    feed("y");
    EXPECT_EQ(ttinc(2), 'y') << "a read writes out what is gathered";
    reader.join();
    EXPECT_TRUE(got == want) << "bytes lost or out of order: " << got.size();

    // The pty took only part of a write: now two packets this long would not go in
    // one, so each goes out at once.
    std::string one(9000, 'q');
    EXPECT_EQ(ttolq((const unsigned char *)one.data(), 9000), 9000);
    EXPECT_TRUE(onmaster()) << "written at once";
    EXPECT_TRUE(read_bytes(pty.master, 9000, 2000) == one);

    EXPECT_EQ(ttolq(a, 8), 8);
    ttxhold(0);   // the transfer is abandoned
    EXPECT_EQ(ttol(z, 1), 1);
    EXPECT_EQ(read_bytes(pty.master, 1, 2000), "Z");
    EXPECT_FALSE(onmaster());
}

// What came back is asked of the kernel only when the line was written since the last
// look; meanwhile what was read ahead is all there can be. A line is lost when closed.
TEST_F(Line, WhatCameBackIsAskedAfterEachWrite)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    const unsigned char ping[] = "ping";
    ASSERT_EQ(ttol(ping, 4), 4);
    EXPECT_EQ(ttchkback(), 0);
    EXPECT_EQ(read_bytes(pty.master, 4, 2000), "ping");
    feed("pong");
    for (int i = 0; i < 200 && ttchk() < 4; i++)
        usleep(10000);
    ASSERT_EQ(ttchk(), 4);
    EXPECT_EQ(ttchkback(), 0) << "nothing written since the last look";
    ASSERT_EQ(ttol(ping, 4), 4);
    EXPECT_EQ(ttchkback(), 4);
    EXPECT_EQ(ttinc(2), 'p');
    EXPECT_EQ(ttchkback(), 3) << "read ahead";
    EXPECT_EQ(ttlost(), 0);
    ttclos(0);
    EXPECT_EQ(ttlost(), 1);
}

TEST_F(Line, DescriptorByNumber)
{
    int lcl = 1;
    char five[] = "5";
    ASSERT_EQ(ttopen(five, &lcl, 0, 0), 0);
    EXPECT_EQ(ttyfd, 5);
    EXPECT_EQ(lcl, 1);
    EXPECT_EQ(ttfdflg, 1);
    char two[] = "2";
    ASSERT_EQ(ttopen(two, &lcl, 0, 0), 0);
    EXPECT_EQ(ttyfd, 2);
    EXPECT_EQ(lcl, 0);
    ttclos(0);
    EXPECT_EQ(ttyfd, 2) << "an adopted descriptor is never closed here";
    EXPECT_NE(fcntl(2, F_GETFD), -1);
    ttyfd = -1;
    ttfdflg = 0;
}

// A pty opened by name has no modem signals: asking says so every time (it is asked
// once per open), and a hang-up puts the speed back and leaves CLOCAL set, the line
// usable.
TEST_F(Line, NoModemSignalsOnAPtyAndAHangUpThatKeepsTheLine)
{
    ASSERT_EQ(open_line(pty.slave_name), 0);
    EXPECT_EQ(ttsspd(1920), 1);
    EXPECT_EQ(ttgmdm(), -1);
    EXPECT_EQ(ttgmdm(), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(tthang(), 1);
    EXPECT_EQ(ttgspd(), 19200);
    termios t;
    ASSERT_EQ(tcgetattr(ttyfd, &t), 0);
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    feed("after");
    for (int i = 0; i < 200 && ttchk() < 5; i++)
        usleep(10000);
    ASSERT_EQ(ttchk(), 5);
    unsigned char buf[8];
    EXPECT_EQ(ttxin(5, buf), 5);
    EXPECT_EQ(std::string((char *)buf), "after");
    ttclos(0);
    ASSERT_EQ(open_line(pty.slave_name), 0);
    EXPECT_EQ(nosigs, 0) << "a new open asks again";
}

// A line adopted by number that is a socket or a pipe: blocks of every size arrive
// whole and in order, whether read straight into the caller's buffer or through the
// line's own, while the writer is still writing; the end of input is a failure.
class AdoptedLine : public Line, public testing::WithParamInterface<bool> {};

TEST_P(AdoptedLine, BlocksArriveWholeAndInOrder)
{
    int fds[2];
    if (GetParam())
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    else
        ASSERT_EQ(pipe(fds), 0);
    std::string sent(600000, '\0');
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = (char)((i * 7 + i / 251) & 255);
    std::thread writer([&] {
        for (size_t at = 0, k = 1; at < sent.size(); k = k * 3 % 70001 + 1) {
            size_t n = std::min(k, sent.size() - at);
            ssize_t w = write(fds[1], sent.data() + at, n);
            if (w <= 0)
                break;
            at += (size_t)w;
            if (k % 5 == 0)
                usleep(200);   // now and then nothing waits on the line
        }
        close(fds[1]);
    });
    char num[16];
    std::snprintf(num, sizeof num, "%d", fds[0]);
    int lcl = 1;
    ASSERT_EQ(ttopen(num, &lcl, 0, 0), 0);
    std::string got;
    std::vector<unsigned char> buf(100001);
    const int sizes[] = {7, 100000, 1, 4096, 33000, 5000};
    for (int i = 0; got.size() < sent.size(); i++) {
        int want = (int)std::min<size_t>((size_t)sizes[i % 6], sent.size() - got.size());
        int n = ttxin(want, buf.data());
        ASSERT_EQ(n, want) << "after " << got.size() << " bytes";
        got.append((const char *)buf.data(), (size_t)n);
    }
    writer.join();
    EXPECT_TRUE(got == sent) << "bytes lost or out of order";
    EXPECT_EQ(ttxin(10, buf.data()), -1) << "the writer has gone";
    ttyfd = -1;
    ttfdflg = 0;
    close(fds[0]);
}

INSTANTIATE_TEST_SUITE_P(Line, AdoptedLine, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "Socket" : "Pipe"; });

// Commands as the line.
class CommandLine : public Line {
protected:
    int open_cmd(const std::string &cmd, int type)
    {
        std::snprintf(nm, sizeof nm, "%s", cmd.c_str());
        int lcl = 1;
        return ttopen(nm, &lcl, type, 0);
    }
    std::string readall(int ms = 5000)
    {
        std::string s;
        for (;;) {
            int c = ttinc(ms / 1000);
            if (c < 0)
                return s;
            s += (char)c;
        }
    }
};

TEST_F(CommandLine, PtyCommandSeesATerminal)
{
    for (const char *cmd : {"sh -c \"echo hi\"", "sh -c 'echo hi'"}) {
        ASSERT_EQ(open_cmd(cmd, -15), 0) << cmd;
        EXPECT_EQ(ttpty, 1);
        EXPECT_GT(pty_fork_pid, 0);
        EXPECT_EQ(readall(), "hi\r\n") << cmd;
        ttclos(0);
        EXPECT_EQ(pexitstat, 0);
        EXPECT_EQ(pty_fork_pid, -1);
    }
}

TEST_F(CommandLine, PtyCommandThatCannotRun)
{
    ASSERT_EQ(open_cmd("/nonexistent/program", -15), 0);
    EXPECT_EQ(readall(), "");
    ttclos(0);
    EXPECT_EQ(pexitstat, 127);
}

TEST_F(CommandLine, PipeCarriesBothWays)
{
    ASSERT_EQ(open_cmd("tr a-z A-Z", -11), 0);
    EXPECT_EQ(ttpipe, 1);
    const unsigned char s[] = "abc\n";
    EXPECT_EQ(ttol(s, 4), 4);
    close(fdout);   // the command sees the end of its input
    fdout = -1;
    EXPECT_EQ(readall(), "ABC\n");
    ttclos(0);
    EXPECT_EQ(pexitstat, 0);
}

struct StatusCase {
    const char *name;
    const char *cmd;
    int status;
};
class PipeStatus : public CommandLine, public testing::WithParamInterface<StatusCase> {};
TEST_P(PipeStatus, RecordedTruthfully)
{
    ASSERT_EQ(open_cmd(GetParam().cmd, -11), 0);
    (void)readall(1000);
    ttclos(0);
    EXPECT_EQ(pexitstat, GetParam().status);
}
INSTANTIATE_TEST_SUITE_P(Line, PipeStatus,
                         testing::Values(StatusCase{"Exit3", "exit 3", 3},
                                         StatusCase{"NotFound", "/nonexistent/program", 127},
                                         StatusCase{"Killed", "kill -9 $$", 9},
                                         StatusCase{"IgnoresHangup", "trap '' HUP; exec sleep 30", 9}),
                         [](const testing::TestParamInfo<StatusCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(CommandLine, NoShellAccessStartsNothing)
{
    nopush = 1;
    EXPECT_EQ(open_cmd("echo hi", -11), -1);
    EXPECT_EQ(open_cmd("echo hi", -15), -1);
    EXPECT_EQ(ttyfd, -1);
    nopush = 0;
}

}  // namespace
