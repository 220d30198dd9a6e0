// File transfer between two copies over the other kinds of link: a socket pair each
// copy takes as its line by descriptor number, and loopback TCP with one copy
// listening; a 64 MB file; standard output and a command as the destination; a full
// disk; and a peer that dies in the middle.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <poll.h>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qztest;

namespace {

std::string randbytes(size_t n, unsigned seed)
{
    std::mt19937_64 g(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i += 8) {
        uint64_t v = g();
        memcpy(&s[i], &v, n - i < 8 ? n - i : 8);
    }
    return s;
}

RunOptions copy(const TempDir &dir, std::vector<std::string> args, int ms = 60000)
{
    RunOptions o;
    o.args = {"-Y"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.cwd = dir.path;
    o.timeout_ms = ms;
    return o;
}

// The received copy has the sender's content, size and date.
void same_file(const TempDir &from, const TempDir &to, const std::string &name, const std::string &data)
{
    EXPECT_TRUE(to.read(name) == data) << "the received " << name << " differs";
    struct stat s {}, r {};
    ASSERT_EQ(stat(from.file(name).c_str(), &s), 0);
    ASSERT_EQ(stat(to.file(name).c_str(), &r), 0) << name << " did not arrive";
    EXPECT_EQ(r.st_size, s.st_size);
    EXPECT_EQ(r.st_mtime, s.st_mtime);
}

struct LinkCase {
    const char *name;
    bool tcp;
    bool text;
};

class TransferOverLink : public testing::TestWithParam<LinkCase> {};

TEST_P(TransferOverLink, FileArrivesWithItsSizeAndDate)
{
    const LinkCase &c = GetParam();
    TempDir from, to;
    std::string data;
    if (c.text) {
        for (int i = 0; i < 4000; i++)
            data += "line " + std::to_string(i) + " of the text ~#&\n";
    } else {
        data = randbytes(300000, 11);
    }
    from.write("f.dat", data);
    std::string mode = c.text ? "/text" : "/binary";
    if (!c.tcp) {
        Linked l;
        ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-C", "receive, exit"}),
                            copy(from, {"-l", "3", "-C", "send " + mode + " f.dat, exit"})));
        EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
        EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
    } else {
        int port = free_port();
        ASSERT_GT(port, 0);
        std::string p = std::to_string(port);
        Proc rcv, snd;
        ASSERT_TRUE(rcv.start(copy(to, {"-C", "set host * " + p + ", receive, exit"})));
        ASSERT_TRUE(rcv.expect("Waiting to Accept", 10000)) << rcv.out() << rcv.err();
        ASSERT_TRUE(snd.start(copy(from, {"-C", "set host 127.0.0.1:" + p + ", send " + mode + " f.dat, exit"})));
        EXPECT_EQ(snd.wait_exit(60000), 0) << snd.out() << snd.err();
        EXPECT_EQ(rcv.wait_exit(60000), 0) << rcv.out() << rcv.err();
    }
    same_file(from, to, "f.dat", data);
}

INSTANTIATE_TEST_SUITE_P(Links, TransferOverLink,
                         testing::Values(LinkCase{"SocketPairBinary", false, false},
                                         LinkCase{"SocketPairText", false, true},
                                         LinkCase{"TcpBinary", true, false},
                                         LinkCase{"TcpText", true, true}),
                         [](const testing::TestParamInfo<LinkCase> &i) { return std::string(i.param.name); });

// Streamed files over TCP, several in one command: each arrives, and whichever no-delay
// setting the user has holds again after the transfer (packet mode forces it on only
// while the transfer runs).
TEST(TransferLinks, StreamedFilesOverTcpEndWithTheUsersNoDelay)
{
    for (const char *nodelay : {"off", "on"}) {
        SCOPED_TRACE(nodelay);
        TempDir from, to;
        std::string one = randbytes(500000, 21), two = randbytes(70000, 22);
        from.write("one.dat", one);
        from.write("two.dat", two);
        std::string p = std::to_string(free_port());
        std::string set = std::string("set streaming on, set tcp nodelay ") + nodelay + ", ";
        Proc rcv, snd;
        ASSERT_TRUE(rcv.start(copy(to, {"-C", "set host * " + p + " /raw-socket, " + set + "receive, exit"})));
        ASSERT_TRUE(rcv.expect("Waiting to Accept", 10000)) << rcv.out() << rcv.err();
        ASSERT_TRUE(snd.start(copy(from, {"-C", "set host 127.0.0.1 " + p + " /raw-socket, " + set +
                                                    "pause 1, send /binary *.dat, show tcp, exit"})));
        EXPECT_EQ(snd.wait_exit(60000), 0) << snd.out() << snd.err();
        EXPECT_EQ(rcv.wait_exit(60000), 0) << rcv.out() << rcv.err();
        EXPECT_NE(snd.out().find(std::string(" Nodelay: ") + nodelay + "\n"), std::string::npos) << snd.out();
        same_file(from, to, "one.dat", one);
        same_file(from, to, "two.dat", two);
    }
}

TEST(TransferLinks, A64MegabyteFileArrivesIdentical)
{
    TempDir from, to;
    std::string data = randbytes(64u << 20, 64);
    from.write("big.bin", data);
    Linked l;
    ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-r"}, 300000), copy(from, {"-l", "3", "-i", "-s", "big.bin"}, 300000)));
    EXPECT_EQ(l.b.wait_exit(300000), 0) << l.b.err();
    EXPECT_EQ(l.a.wait_exit(300000), 0) << l.a.err();
    same_file(from, to, "big.bin", data);
}

// The receiver's destination instead of a file: its standard output, or a command
// named by a locally typed as-name.
TEST(TransferLinks, StandardOutputAndACommandAsTheDestination)
{
    TempDir from, to;
    std::string data = randbytes(200000, 5);
    from.write("f.dat", data);
    {
        Linked l;
        ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-k"}), copy(from, {"-l", "3", "-i", "-s", "f.dat"})));
        // The receiver first: its output is collected while it is waited for.
        EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.err();
        EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.err();
        EXPECT_TRUE(l.a.out() == data) << "standard output is not the file";
        EXPECT_NE(access(to.file("f.dat").c_str(), F_OK), 0);
    }
    {
        Linked l;
        ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-C", "set transfer pipes on, receive !cat > piped.out, exit"}),
                            copy(from, {"-l", "3", "-i", "-s", "f.dat"})));
        EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.err();
        EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
        EXPECT_TRUE(to.read("piped.out") == data) << "the command did not get the file";
        EXPECT_NE(access(to.file("f.dat").c_str(), F_OK), 0);
    }
}

// The disk fills while the file comes, or only at the last write, made when the file is
// closed: either way the file fails with its message on both sides, the receiver logs
// it as incomplete and never as complete, and nothing like the whole file is left.
struct FullDiskCase {
    const char *name;
    const char *disk;    // size of the receiver's file system
    size_t size;         // of the file sent
    const char *failed;  // the reason both logs give
};

class TransferFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(TransferFullDisk, FailsTheFileWithItsMessage)
{
    const FullDiskCase &c = GetParam();
    SmallDisk disk(c.disk);
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    TempDir from, logs;
    std::string data = randbytes(c.size, 9);
    from.write("f.dat", data);
    Linked l;
    ASSERT_TRUE(l.start(copy(disk.dir, {"-l", "3", "-C", "log transactions " + logs.file("r.log") + ", receive, exit"}),
                        copy(from, {"-l", "3", "-C", "log transactions " + logs.file("s.log") + ", send /binary f.dat, exit"})));
    int sst = l.b.wait_exit(60000), rst = l.a.wait_exit(60000);
    EXPECT_GT(sst, 0) << "the sender hung or succeeded";
    EXPECT_GT(rst, 0) << "the receiver hung or succeeded";
    for (const char *log : {"r.log", "s.log"}) {
        std::string t = logs.read(log);
        EXPECT_NE(t.find(std::string(" failed: ") + c.failed), std::string::npos) << log << ":\n" << t;
    }
    std::string r = logs.read("r.log");
    EXPECT_EQ(r.find(" complete, size"), std::string::npos) << r;
    struct stat st {};
    if (stat(disk.dir.file("f.dat").c_str(), &st) == 0) {
        EXPECT_LT(st.st_size, static_cast<off_t>(data.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferFullDisk,
                         testing::Values(FullDiskCase{"WhileTheDataComes", "512k", 2u << 20, "Error writing data"},
                                         FullDiskCase{"AtTheClose", "32k", 40000, "Can't close file"}),
                         [](const testing::TestParamInfo<FullDiskCase> &i) { return std::string(i.param.name); });

// A pipe named as the destination is written to, never taken for a file that collides:
// under the default BACKUP it is neither renamed nor replaced by a file of that name.
TEST(TransferLinks, APipeAsTheDestinationIsWrittenTo)
{
    TempDir from, to;
    std::string data = randbytes(100000, 12);
    from.write("f.dat", data);
    std::string fifo = to.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened both ways, the reader's end never blocks nor reads an end of file.
    int rd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(rd, 0);
    std::string got;
    std::thread reader([&] {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char b[65536];
        while (got.size() < data.size() && std::chrono::steady_clock::now() < end) {
            pollfd p{rd, POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                ssize_t n = read(rd, b, sizeof b);
                if (n > 0)
                    got.append(b, (size_t)n);
            }
        }
    });
    Linked l;
    ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-C", "receive " + fifo + ", exit"}),
                        copy(from, {"-l", "3", "-C", "send /binary f.dat, exit"})));
    EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
    EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
    reader.join();
    close(rd);
    EXPECT_TRUE(got == data) << got.size() << " of " << data.size() << " bytes through the pipe";
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    EXPECT_NE(access(to.file("pipe.~1~").c_str(), F_OK), 0) << "the pipe was taken for a file to back up";
}

// The longest time-outs the settings take are turned into milliseconds and multiples
// without wrapping (a sanitizer report, or a time-out cut to a short or endless one).
TEST(TransferLinks, TheLongestTimeOutsDoNotWrap)
{
    TempDir from, to;
    std::string data = randbytes(50000, 13);
    from.write("f.dat", data);
    std::string set = "set send timeout 2147483647, ";
    for (const char *streaming : {"on", "off"}) {
        SCOPED_TRACE(streaming);
        std::string mode = set + "set streaming " + streaming + ", ";
        Linked l;
        ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-C", mode + "receive, exit"}),
                            copy(from, {"-l", "3", "-C", mode + "send /binary f.dat, exit"})));
        EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
        EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
        EXPECT_EQ(sanitizer_report(l.a.err() + l.b.err()), "");
        same_file(from, to, "f.dat", data);
    }
}

// The receiver dies in the middle: its end of the socket pair closes, and the sender
// ends with its message well within its time-out.
TEST(TransferLinks, APeerKilledMidTransferEndsTheTransfer)
{
    TempDir from, to;
    from.write("f.dat", randbytes(32u << 20, 3));
    Linked l;
    Fault end;
    end.pass_end = true;
    ASSERT_TRUE(l.start(copy(to, {"-l", "3", "-r"}), copy(from, {"-l", "3", "-i", "-s", "f.dat"}), 3, end));
    for (int i = 0; i < 6000 && l.relay.passed(1) < 200000; i++)
        usleep(5000);
    ASSERT_GE(l.relay.passed(1), 200000u) << "the transfer did not start";
    l.a.kill_now();
    int st = l.b.wait_exit(30000);
    EXPECT_GT(st, 0) << "the sender did not end, or ended as if it had succeeded";
}

// Several copies receive files of one name into one directory at once, each from its
// own sender. Whatever the order, every file is kept whole under a name of its own:
// the new name or the backup name is made in one step that fails when another copy
// took it.
class TransferCollidingCopies : public testing::TestWithParam<const char *> {};

TEST_P(TransferCollidingCopies, EveryFileIsKeptWhole)
{
    constexpr int kCopies = 5, kFiles = 16;
    TempDir rx;
    std::vector<std::unique_ptr<TempDir>> from;
    std::vector<std::string> sent;
    std::vector<std::unique_ptr<Linked>> pairs;
    for (int c = 0; c < kCopies; c++) {
        from.push_back(std::make_unique<TempDir>());
        std::string cmds;
        for (int f = 0; f < kFiles; f++) {
            std::string name = "f" + std::to_string(f);
            sent.push_back(randbytes(3000 + 101 * f, 1000 * c + f));
            from.back()->write(name, sent.back());
            cmds += "send /binary " + name + " same.bin, ";
        }
        pairs.push_back(std::make_unique<Linked>());
        ASSERT_TRUE(pairs.back()->start(
            copy(rx, {"-l", "3", "-C", std::string("set file collision ") + GetParam() + ", server, exit"}),
            copy(*from.back(), {"-l", "3", "-C", cmds + "finish, exit"})));
    }
    for (auto &l : pairs) {
        EXPECT_EQ(l->b.wait_exit(60000), 0) << l->b.out() << l->b.err();
        EXPECT_EQ(l->a.wait_exit(60000), 0) << l->a.out() << l->a.err();
    }
    std::multiset<std::string> kept;
    for (const auto &e : std::filesystem::directory_iterator(rx.path)) {
        std::string name = e.path().filename().string();
        if (name.rfind("same.bin", 0) == 0)
            kept.insert(rx.read(name));
    }
    std::multiset<std::string> want(sent.begin(), sent.end());
    EXPECT_EQ(kept.size(), want.size());
    int lost = 0;
    for (const auto &d : want)
        lost += kept.count(d) == 1 ? 0 : 1;
    EXPECT_EQ(lost, 0) << "files lost, doubled or mixed";
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferCollidingCopies, testing::Values("rename", "backup"),
                         [](const testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

// A received name that is a symbolic link in the receiving directory: the new name and
// the backup name are made beside the link, never beside what it points to, which is
// left alone.
TEST(TransferLinks, ANameThatIsALinkIsVersionedBesideTheLink)
{
    for (const char *action : {"rename", "backup"}) {
        SCOPED_TRACE(action);
        TempDir from, rx, out;
        out.write("victim", "victim\n");
        ASSERT_EQ(symlink(out.file("victim").c_str(), rx.file("lnk").c_str()), 0);
        from.write("lnk", "incoming\n");
        Linked l;
        ASSERT_TRUE(l.start(copy(rx, {"-l", "3", "-C", std::string("set file collision ") + action + ", receive, exit"}),
                            copy(from, {"-l", "3", "-C", "send /binary lnk, exit"})));
        EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
        EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
        EXPECT_EQ(out.read("victim"), "victim\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out.file("victim.~1~"))));
        char target[4096] = "";
        if (std::string(action) == "rename") {
            EXPECT_EQ(rx.read("lnk.~1~"), "incoming\n");
            EXPECT_TRUE(std::filesystem::is_symlink(rx.file("lnk")));
        } else {
            EXPECT_EQ(rx.read("lnk"), "incoming\n");
            ssize_t n = readlink(rx.file("lnk.~1~").c_str(), target, sizeof target - 1);
            EXPECT_EQ(std::string(target, n > 0 ? n : 0), out.file("victim")) << "the link itself is the backup";
        }
    }
}

// A copy whose transfer fails removes its incomplete file only while the name is still
// its own: the file another copy received there meanwhile (backing up the first) stays.
TEST(TransferLinks, AFailedCopyRemovesOnlyItsOwnIncompleteFile)
{
    TempDir rx, from1, from2;
    from1.write("big", randbytes(2u << 20, 5));
    std::string small = randbytes(5000, 6);
    from2.write("small", small);
    Linked slow;
    Fault end;
    end.pass_end = true;
    end.rate = 50000;
    ASSERT_TRUE(slow.start(copy(rx, {"-l", "3", "-C", "set file incomplete discard, receive, exit"}),
                           copy(from1, {"-l", "3", "-C", "send /binary big same.bin, exit"}), 3, {}, end));
    for (int i = 0; i < 2000 && slow.relay.passed(1) < 20000; i++)
        usleep(5000);
    ASSERT_GE(slow.relay.passed(1), 20000u) << "the slow transfer did not start";
    {
        Linked fast;
        ASSERT_TRUE(fast.start(copy(rx, {"-l", "3", "-C", "receive, exit"}),
                               copy(from2, {"-l", "3", "-C", "send /binary small same.bin, exit"})));
        EXPECT_EQ(fast.b.wait_exit(60000), 0) << fast.b.out() << fast.b.err();
        EXPECT_EQ(fast.a.wait_exit(60000), 0) << fast.a.out() << fast.a.err();
    }
    slow.b.kill_now();
    EXPECT_GT(slow.a.wait_exit(60000), 0) << "the slow copy's transfer failed";
    EXPECT_TRUE(rx.read("same.bin") == small) << "the file the other copy received is gone";
}

// The receiver is stopped, not dead: it reads no more, its line fills, and the sender's
// writes find no room. The sender ends the transfer with its time-out message instead of
// waiting in write() for ever.
TEST(TransferLinks, AStoppedReaderEndsTheSendAtItsTimeOut)
{
    TempDir from, to;
    from.write("f.dat", randbytes(8u << 20, 4));
    Linked l;
    // Long packets in a full window hold more than the pty can, so the sender's writes
    // are usually what stop. When the stop falls where the window is full first, the
    // sender waits for answers that do not come and resends, up to its retry limit
    // (which the window raises to 31): a longer end, but the same one.
    ASSERT_TRUE(l.start_over_ptys(copy(to, {"-l", "{line}", "-b", "115200", "-e", "9024", "-r"}),
                                  copy(from, {"-l", "{line}", "-b", "115200"})));
    l.b.send("set send timeout 2\nset receive timeout 2\nsend f.dat\necho STATUS=\\v(status)\nexit\n");
    for (int i = 0; i < 6000 && l.relay.passed(1) < 200000; i++)
        usleep(5000);
    ASSERT_GE(l.relay.passed(1), 200000u) << "the transfer did not start";
    l.a.signal(SIGSTOP);
    // Reading commands from a pipe, the program ends on a protocol error of its own
    // ("Protocol error"); otherwise the command fails and the next one runs.
    if (l.b.expect("STATUS=1", 200000)) {
        EXPECT_EQ(l.b.out().find(" Timeouts: 0\n"), std::string::npos) << l.b.out();
        EXPECT_NE(l.b.out().find(" Timeouts: "), std::string::npos) << l.b.out();
        // As for a peer that stops answering on this link (no streaming on a pty).
        EXPECT_NE(l.b.out().find("Error: Too many retries\n"), std::string::npos) << l.b.out();
    } else {
        EXPECT_GT(l.b.wait_exit(1000), 0) << "the sender hung\n" << l.b.out() << l.b.err();
        EXPECT_NE(l.b.out().find("Protocol error"), std::string::npos) << l.b.out();
    }
    l.a.signal(SIGCONT);
    l.a.kill_now();
    EXPECT_GE(l.b.wait_exit(10000), 0) << l.b.out();
}

// Ctrl-C in the middle of a send with a one-time file type (a client on its own
// terminal, a server copy on a slow line): the user's own type holds again for the
// next command, as after a transfer that failed.
TEST(TransferLinks, AnInterruptedSendPutsTheOneTimeTypeBack)
{
    struct {
        const char *set, *once, *after;
    } cases[] = {
        {"text", "/binary", "text"},
        {"binary", "/text", "binary"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.once);
        TempDir srv, cli;
        cli.write("big", std::string(4u << 20, 'q'));
        PtyLine sline, cline;
        ASSERT_TRUE(sline.open() && cline.open());
        Relay relay;
        Fault slow;
        slow.rate = 20000;
        ASSERT_TRUE(relay.start(cline.master, sline.master, slow, slow));
        Proc server;
        ASSERT_TRUE(server.start(copy(srv, {"-l", sline.slave_name, "-b", "115200", "-x"})));
        RunOptions o = copy(cli, {"-l", cline.slave_name, "-b", "115200"});
        o.home = cli.path;
        Pty t(o);
        ASSERT_TRUE(t.started() && t.expect(kPrompt));
        t.send(std::string("set transfer mode manual\rset transfer display none\rset file type ") + c.set + "\r");
        ASSERT_TRUE(t.expect(kPrompt) && t.expect(kPrompt) && t.expect(kPrompt)) << t.text();
        t.send(std::string("send ") + c.once + " /as-name:zz big\r");
        for (int i = 0; i < 2000 && relay.passed(0) < 20000; i++)
            usleep(5000);
        ASSERT_GE(relay.passed(0), 20000u) << "the transfer did not start\n" << t.text();
        t.send(key::CtrlC);
        ASSERT_TRUE(t.expect("^C...", 20000)) << t.text();
        ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
        t.send("echo [\\v(ftype)]\r");
        EXPECT_TRUE(t.expect(std::string("[") + c.after + "]")) << t.text();
        t.kill_now();
        server.kill_now();
    }
}

} // namespace
