// FTP file receive and send with a real server: binary and text byte for byte in
// passive and active mode, restart and resume after a partial transfer, character-set
// translation, modification times from MDTM, and a server that goes away in the
// middle (its message, no complete-looking file).
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/ftp_server.h"
#include "tests/support/harness.h"
#include "tests/unit/ftp_fixture.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>
#include <unistd.h>

namespace {

// Sends a local file as the FTP PUT commands do: ftpsndret, or below 0 when it failed
// before the data.
int sendfile(const std::string &path, const std::string &remote, int type, const char *cmd,
             int restart)
{
    ftp_typ = type;
    changetype(type, 0);
    fsize = zchki(path.c_str());
    if (zopeni(ZIFILE, path.c_str()) <= 0)
        return -2;
    sendstart = 0;
    ftpsnd = {};
    ftpsnd.cmd = cmd;
    ftpsnd.local = path.c_str();
    ftpsnd.remote = remote.c_str();
    ftpsnd.incs = ftpsnd.outcs = -1;
    ftpsnd.restart = restart;
    ftpsnd.oldintr = qzsignal(SIGINT, cancelsend);
    ftpsnd.oldintp = qzgetsignal(SIGPIPE);
    if (cc_execute(&ftpsndjb, doftpsend, failftpsend) < 0 || ftpsndret < 0)
        return -1;
    if (cc_execute(&ftpsndjb, doftpsend2, failftpsend2) < 0)
        return -1;
    return ftpsndret;
}

// A logged-in session with a real server whose files live in srv.root().
class FtpTransfer : public FtpLoggedIn {
protected:
    qztest::TempDir here;
    std::string serverconf() const override
    {
        return "ascii_download_enable=YES\nascii_upload_enable=YES\n";
    }
    void TearDown() override
    {
        FtpLoggedIn::TearDown();
        keep = 2;
    }
    void put_remote(const std::string &name, const std::string &data)
    {
        srv.dir.write("root/" + name, data);
        chmod(srv.file(name).c_str(), 0666);   // the server's user may write it too
    }
    int put(const std::string &local, const std::string &remote, int type,
            const char *cmd = "STOR", int restart = 0)
    {
        return sendfile(here.file(local), remote, type, cmd, restart);
    }
    int get(const std::string &remote, const std::string &local, int type, int recover = 0)
    {
        ftp_typ = type;
        return recvrequest("RETR", here.file(local).c_str(), remote.c_str(), "wb", 0, recover,
                           nullptr, 0, -1, -1);
    }
};

class FtpModes : public FtpTransfer, public ::testing::WithParamInterface<int> {};

TEST_P(FtpModes, BinaryAndTextByteForByte)
{
    passivemode = GetParam();
    std::string bin = qztest::random_bytes(150000, 7);
    put_remote("data.bin", bin);
    EXPECT_EQ(get("data.bin", "data.bin", FTT_BIN), 0);
    EXPECT_TRUE(here.read("data.bin") == bin);
    EXPECT_EQ(ffc, (int64_t)bin.size());
    // text: the server sends CR LF, the local file gets the local line ends back
    std::string text = "first line\nsecond line\n\nlast\n";
    put_remote("notes.txt", text);
    EXPECT_EQ(get("notes.txt", "notes.txt", FTT_ASC), 0);
    EXPECT_EQ(here.read("notes.txt"), text);
    // and back: binary and text uploads
    here.write("up.bin", bin.substr(1000, 90000));
    EXPECT_EQ(put("up.bin", "up.bin", FTT_BIN), 0);
    EXPECT_TRUE(srv.dir.read("root/up.bin") == bin.substr(1000, 90000));
    here.write("up.txt", text);
    EXPECT_EQ(put("up.txt", "up.txt", FTT_ASC), 0);
    EXPECT_EQ(srv.dir.read("root/up.txt"), text);
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpModes, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(i.param ? "Passive" : "Active");
                         });

TEST_F(FtpTransfer, RestartAfterPartialDownload)
{
    std::string bin = qztest::random_bytes(60000, 11);
    put_remote("big.bin", bin);
    here.write("big.bin", bin.substr(0, 25000));
    fsize = (int64_t)bin.size();
    EXPECT_EQ(get("big.bin", "big.bin", FTT_BIN, 1), 0);
    EXPECT_TRUE(here.read("big.bin") == bin);
    EXPECT_EQ(ffc, 35000);   // only the rest came over
    // complete already: nothing is asked for
    EXPECT_EQ(get("big.bin", "big.bin", FTT_BIN, 1), 1);
}

TEST_F(FtpTransfer, ResumeAndAppend)
{
    std::string bin = qztest::random_bytes(70000, 5);
    here.write("r.bin", bin);
    put_remote("r.bin", bin.substr(0, 30000));
    EXPECT_EQ(put("r.bin", "r.bin", FTT_BIN, "STOR", 1), 0);
    EXPECT_TRUE(srv.dir.read("root/r.bin") == bin);
    EXPECT_EQ(ffc, 40000);   // only the rest went over
    qzhandler before = qzgetsignal(SIGINT);
    EXPECT_EQ(put("r.bin", "r.bin", FTT_BIN, "STOR", 1), 9);   // complete: skipped
    EXPECT_EQ(qzgetsignal(SIGINT), before);
    here.write("tail.bin", "tail");
    EXPECT_EQ(put("tail.bin", "r.bin", FTT_BIN, "APPE"), 0);
    EXPECT_TRUE(srv.dir.read("root/r.bin") == bin + "tail");
}

TEST_F(FtpTransfer, DatesFromTheServer)
{
    put_remote("dated.txt", "x\n");
    struct utimbuf ub {};
    ub.actime = ub.modtime = 1600000000;   // 2020-09-13 12:26:40 UTC
    ASSERT_EQ(utime(srv.file("dated.txt").c_str(), &ub), 0);
    ASSERT_EQ(get("dated.txt", "dated.txt", FTT_BIN), 0);
    EXPECT_EQ(chkmodtime(here.file("dated.txt").c_str(), "dated.txt", 0), 2);   // just written
    EXPECT_EQ(chkmodtime(here.file("dated.txt").c_str(), "dated.txt", 1), 0);
    struct stat st {};
    ASSERT_EQ(stat(here.file("dated.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1600000000);
    EXPECT_EQ(chkmodtime(here.file("dated.txt").c_str(), "dated.txt", 0), 1);
    // a year written 19100 is 2000
    makestr(&havemdtm, "191000101120000");
    EXPECT_EQ(chkmodtime(here.file("dated.txt").c_str(), "dated.txt", 1), 0);
    ASSERT_EQ(stat(here.file("dated.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 946728000);
    makestr(&havemdtm, nullptr);
    EXPECT_EQ(chkmodtime(here.file("dated.txt").c_str(), "nosuch", 0), -1);
}

TEST_F(FtpTransfer, IntoAPipeOrOntoTheScreen)
{
    put_remote("piped.txt", "to a command\n");
    ftp_typ = FTT_BIN;
    std::string cmd = "cat > " + here.file("from-pipe.txt");
    EXPECT_EQ(recvrequest("RETR", nullptr, "piped.txt", "wb", 0, 0, cmd.c_str(), 0, -1, -1), 0);
    EXPECT_EQ(here.read("from-pipe.txt"), "to a command\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(recvrequest("RETR", "-", "piped.txt", "wb", 0, 0, nullptr, 0, -1, -1), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("to a command\n"), std::string::npos) << out;
}

TEST_F(FtpTransfer, UnwritableOutputFailsAndIsNotDeleted)
{
    struct stat st {};
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode))
        GTEST_SKIP() << "no /dev/full";
    put_remote("full.bin", qztest::random_bytes(50000, 9));
    keep = 0;
    ftp_typ = FTT_BIN;
    testing::internal::CaptureStdout();
    int r = recvrequest("RETR", "/dev/full", "full.bin", "wb", 0, 0, nullptr, 0, -1, -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(ftpcode, -2);
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));   // an incomplete download never removes a device
}

TEST_F(FtpTransfer, UniqueNamesOnTheServer)
{
    put_remote("same.txt", "first");
    here.write("same.txt", "second");
    EXPECT_EQ(put("same.txt", "same.txt", FTT_BIN, "STOU"), 0);
    EXPECT_EQ(srv.dir.read("root/same.txt"), "first");   // kept; the new one has a name of its own
    EXPECT_EQ(srv.dir.read("root/same.txt.1"), "second");
}

TEST_F(FtpTransfer, MissingRemoteFileFails)
{
    EXPECT_EQ(get("nosuch.txt", "nosuch.txt", FTT_BIN), -1);
    EXPECT_EQ(ftpcode, 550);
    EXPECT_NE(access(here.file("nosuch.txt").c_str(), F_OK), 0);
}

TEST_F(FtpTransfer, TextTranslatedToTheLocalSet)
{
    put_remote("cafe.txt", "caf\xc3\xa9 cr\xc3\xa8me\n");
    ftp_typ = FTT_ASC;
    EXPECT_EQ(recvrequest("RETR", here.file("cafe.txt").c_str(), "cafe.txt", "wb", 0, 0, nullptr, 1,
                          FC_1LATIN, FC_UTF8),
              0);
    EXPECT_EQ(here.read("cafe.txt"), "caf\xe9 cr\xe8me\n");
}

// A scripted server: RETR sends the given bytes; then it answers 226, or goes away,
// connections and all. SIZE gets sizereply; STOR and APPE keep what came in stored.
struct ScriptedFtp {
    int ctl = -1, port = 0;
    std::thread t;
    std::string sent;
    bool vanish;
    std::string sizereply = "500 no";
    std::string storeverb, stored;
    ScriptedFtp(const std::string &data, bool gone) : sent(data), vanish(gone)
    {
        ctl = qztest::listen_local(&port);
        t = std::thread([this] { run(); });
    }
    ~ScriptedFtp()
    {
        if (t.joinable())
            t.join();
        if (ctl >= 0)
            close(ctl);
    }
    static std::string line(int fd)
    {
        std::string s;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n')
            s += c;
        return s;
    }
    static void say(int fd, const std::string &s) { (void)!write(fd, s.data(), s.size()); }
    void run()
    {
        int c = accept(ctl, nullptr, nullptr);
        if (c < 0)
            return;
        say(c, "220 ready\r\n");
        int dl = -1, dport = 0;
        for (;;) {
            std::string l = line(c);
            if (l.empty())
                break;
            std::string verb = l.substr(0, 4);
            if (verb == "USER") {
                say(c, "331 pw\r\n");
            } else if (verb == "PASS") {
                say(c, "230 in\r\n");
            } else if (verb == "SYST") {
                say(c, "215 UNIX Type: L8\r\n");
            } else if (verb == "PASV") {
                dl = qztest::listen_local(&dport);
                say(c, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dport / 256) + "," +
                           std::to_string(dport % 256) + ")\r\n");
            } else if (verb == "RETR") {
                say(c, "150 here it comes\r\n");
                int d = accept(dl, nullptr, nullptr);
                say(d, sent);
                close(d);
                close(dl);
                if (vanish)
                    break;
                say(c, "226 done\r\n");
            } else if (verb == "STOR" || verb == "APPE") {
                storeverb = verb;
                say(c, "150 send it\r\n");
                int d = accept(dl, nullptr, nullptr);
                char buf[4096];
                ssize_t n;
                while ((n = read(d, buf, sizeof buf)) > 0)
                    stored.append(buf, (size_t)n);
                close(d);
                close(dl);
                say(c, "226 done\r\n");
            } else if (verb == "SIZE") {
                say(c, sizereply + "\r\n");
            } else if (verb == "FEAT") {
                say(c, "500 no\r\n");
            } else if (verb == "QUIT") {
                say(c, "221 bye\r\n");
                break;
            } else {
                say(c, "200 ok\r\n");
            }
        }
        close(c);
    }
};

// A session with a scripted server; what the client showed is in out.
struct ScriptedGet {
    qztest::TempDir here;
    std::string out;
    int result = 0;
    ScriptedGet(const std::string &data, bool vanish, int type)
    {
        ScriptedFtp sf(data, vanish);
        quiet = 0;
        ftp_log = 1;
        makestr(&ftp_logname, "someone");
        makestr(&ftp_tmp, "pw");
        testing::internal::CaptureStdout();
        if (ftpopen("127.0.0.1", std::to_string(sf.port).c_str(), 0) == 1) {
            ftp_typ = type;
            passivemode = 1;
            result = recvrequest("RETR", here.file("got").c_str(), "got", "wb", 0, 0, nullptr, 0,
                                 -1, -1);
        } else {
            result = -99;
        }
        ftpclose();
        out = testing::internal::GetCapturedStdout();
    }
};

TEST(FtpScripted, TextLineEndsTakenOff)
{
    ScriptedGet g("a\r\nb\n", false, FTT_ASC);
    EXPECT_EQ(g.result, 0) << g.out;
    EXPECT_EQ(g.here.read("got"), "a\nb\n");
    EXPECT_NE(g.out.find("WARNING! 1 bare linefeeds received in ASCII mode"), std::string::npos) << g.out;
    ScriptedGet h(std::string("x\ry\r\0z\r\n", 8), false, FTT_ASC);
    EXPECT_EQ(h.result, 0) << h.out;
    EXPECT_EQ(h.here.read("got"), "xyz\n");
}

TEST(FtpScripted, ServerGoneMidTransfer)
{
    keep = 0;   // SET FILE INCOMPLETE DISCARD
    ScriptedGet g(std::string(5000, 'x'), true, FTT_BIN);
    keep = 2;
    EXPECT_EQ(g.result, -1);
    EXPECT_NE(g.out.find("Service not available, connection closed by server"), std::string::npos)
        << g.out;
    EXPECT_NE(access(g.here.file("got").c_str(), F_OK), 0) << "incomplete file left";
    EXPECT_EQ(ftpisconnected(), 0);
    // kept when SET FILE INCOMPLETE KEEP, but still no success
    keep = 1;
    ScriptedGet k(std::string(5000, 'x'), true, FTT_BIN);
    keep = 2;
    EXPECT_EQ(k.result, -1);
    EXPECT_EQ(k.here.read("got").size(), 5000u);
}

// A resumed send whose SIZE reply is too large for 64 bits starts from the beginning,
// as for any other size it cannot use, instead of overflowing while it is read.
TEST(FtpScripted, ResumeWithASizeTooLarge)
{
    for (const char *reply : {"213 9999999999999999999", "213 99999999999999999999"}) {
        SCOPED_TRACE(reply);
        qztest::TempDir here;
        here.write("up.bin", "whole file");
        std::string stored, verb;
        int r;
        {
            ScriptedFtp sf("", false);
            sf.sizereply = reply;
            quiet = 1;
            ftp_log = 1;
            makestr(&ftp_logname, "someone");
            makestr(&ftp_tmp, "pw");
            ASSERT_EQ(ftpopen("127.0.0.1", std::to_string(sf.port).c_str(), 0), 1);
            passivemode = 1;
            r = sendfile(here.file("up.bin"), "up.bin", FTT_BIN, "STOR", 1);
            ftpclose();
            quiet = 0;
            sf.t.join();
            stored = sf.stored;
            verb = sf.storeverb;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(verb, "STOR");
        EXPECT_EQ(stored, "whole file");
    }
}

// A server that sends slowly, so that an interrupt comes in the middle of a transfer.
class FtpSlow : public FtpTransfer {
protected:
    std::string serverconf() const override { return "local_max_rate=40000\n"; }
};

TEST_F(FtpSlow, InterruptAbortsAtTheServer)
{
    put_remote("slow.bin", qztest::random_bytes(400000, 3));
    keep = 0;
    quiet = 0;
    qzhandler before = qzgetsignal(SIGINT);
    ffc = 0;
    // The interrupt comes once the data flows, however long the way there takes.
    std::thread t([] {
        for (int i = 0; i < 2000 && ffc == 0; i++)
            usleep(10 * 1000);
        kill(getpid(), SIGINT);
    });
    testing::internal::CaptureStdout();
    int r = get("slow.bin", "slow.bin", FTT_BIN);
    std::string out = testing::internal::GetCapturedStdout();
    t.join();
    EXPECT_EQ(r, -1);
    EXPECT_NE(out.find(" Canceling..."), std::string::npos) << out;
    EXPECT_NE(access(here.file("slow.bin").c_str(), F_OK), 0) << "incomplete file left";
    EXPECT_LT(ffc, 400000);
    // the session goes on after the abort
    EXPECT_EQ(ftpisconnected(), 1);
    EXPECT_EQ(ftpcmd("NOOP", nullptr, -1, -1, 0), 2);
    EXPECT_EQ(qzgetsignal(SIGINT), before);   // the handler in force before is back
}

// A server that refuses PASV: the session goes on in active mode.
class FtpNoPasv : public FtpTransfer {
protected:
    std::string serverconf() const override { return "pasv_enable=NO\n"; }
};

TEST_F(FtpNoPasv, RefusedPassiveFallsBackToPort)
{
    put_remote("p.bin", "port mode data");
    passivemode = 1;
    quiet = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get("p.bin", "p.bin", FTT_BIN), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Passive mode refused"), std::string::npos) << out;
    EXPECT_EQ(here.read("p.bin"), "port mode data");
    EXPECT_EQ(passivemode, 0);   // for the rest of the session
    EXPECT_EQ(sendport, 1);
}

TEST(FtpDataIo, TextGoesOutWithNetworkLineEnds)
{
    qztest::FdPair p;
    ASSERT_TRUE(qztest::socket_pair(p));
    ASSERT_EQ(ftpbufalloc(), 0);
    dout = p.a;
    nout = 0;
    for (char c : std::string("a\nb"))
        ASSERT_EQ(xxout(c), 0);
    EXPECT_EQ(secure_flush(dout), 4);
    EXPECT_EQ(qztest::read_bytes(p.b, 4, 2000), "a\r\nb");
    // ten bytes, then the end
    globaldin = p.b;
    secure_getc(0, 1);
    ASSERT_EQ(write(p.a, "0123456789", 10), 10);
    p.close_a();
    std::string got;
    int c;
    while ((c = netgetc()) >= 0)
        got += (char)c;
    EXPECT_EQ(got, "0123456789");
    EXPECT_EQ(c, -1);
    dout = globaldin = -1;
}

}  // namespace
