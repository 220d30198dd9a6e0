// The FTP control connection: replies read from a scripted peer (multi-line replies,
// Telnet option refusals, the 227 address, FEAT, the server going away), the command
// echo that hides passwords, and a session with a real server: login, server type,
// bad password, close and its connection-log record.
#include "ftp/ftp.h"
#include "conn/connections.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "tests/support/ftp_server.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include "net/tcp.h"
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A control connection whose server side the test writes and reads.
struct Scripted {
    // -1 means there is no peer descriptor to close, either because socketpair failed or because
    // hangup has closed it.
    int peer = -1;
    Scripted()
    {
        int sv[2];
        // One end becomes the client's global csocket, the other stays with the test. Both are in
        // one process, so the client code runs unchanged and no port is needed.
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) == 0) {
            csocket = sv[0];
            peer = sv[1];
            connected = 1;
        }
    }
    // The client's state is global, so the flags go back to 0 here or the next test would start as
    // if connected.
    ~Scripted()
    {
        if (peer >= 0)
            close(peer);
        ftpctlclose();
        connected = loggedin = anonymous = 0;
    }
    // The bytes wait in the socket buffer, so a reply can be written before the client asks for
    // it. A failed ASSERT leaves just this function, not the calling test.
    void say(const std::string &s) const { ASSERT_EQ(write(peer, s.data(), s.size()), (ssize_t)s.size()); }
    // Marking peer as gone keeps the destructor from closing the same descriptor number twice.
    void hangup()
    {
        close(peer);
        peer = -1;
    }
    // Collects what the client sent until 200 ms pass with nothing new, or the stream ends. It
    // also empties the socket, so a second call reports later bytes, and an empty result on an
    // open connection costs the full 200 ms.
    std::string heard() const
    {
        std::string out;
        char b[512];
        struct pollfd p {peer, POLLIN, 0};
        while (poll(&p, 1, 200) > 0) {
            ssize_t n = read(peer, b, sizeof b);
            if (n <= 0)
                break;
            out.append(b, (size_t)n);
        }
        return out;
    }
};

class FtpControl : public ::testing::Test {
protected:
    // These globals outlive a test, so they are set again before each one; the output checks
    // depend on the message and echo switches starting from known values.
    void SetUp() override
    {
        ftp_deb = 0;
        ftp_vbm = 0;
        quiet = 0;
        printlines = 0;
        dpyactive = 0;
        mdtmok = sizeok = 1;
    }
};

struct ReplyCase {
    const char *name;
    std::string text;      // what the server sends
    int klass;             // getreply's result
    int code;              // ftpcode after it
    const char *last;      // ftp_reply_str after it
};

class FtpReplies : public FtpControl, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(FtpReplies, ReadAsOneReply)
{
    const ReplyCase &c = GetParam();
    Scripted s;
    // The extra line is bait: if getreply read past the end of its reply, ftpcode and
    // ftp_reply_str would no longer match the case.
    s.say(c.text + "999 not part of the reply\r\n");
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), c.klass);
    EXPECT_EQ(ftpcode, c.code);
    EXPECT_STREQ(ftp_reply_str, c.last);
}

// A reply opened by "230-" ends at "230 " with a space, so the 331 line in OtherCodesInside is
// plain text. That case also shows trailing blanks being cut: "230 Done  " becomes "230 Done".
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpReplies,
    ::testing::Values(
        ReplyCase{"Single", "200 OK\r\n", 2, 200, "200 OK"},
        ReplyCase{"MultiLineGreeting", "220-Welcome\r\n220-to the server\r\nsome text\r\n220 Ready\r\n",
                  2, 220, "220 Ready"},
        ReplyCase{"OtherCodesInside", "230-Hello\r\n331 not the end\r\n230 Done  \r\n", 2, 230,
                  "230 Done"},
        ReplyCase{"Preliminary", "150 Opening\r\n", 1, 150, "150 Opening"},
        ReplyCase{"PermanentFailure", "530 Login incorrect.\r\n", 5, 530, "530 Login incorrect."}),
    [](const ::testing::TestParamInfo<ReplyCase> &i) { return std::string(i.param.name); });

TEST_F(FtpControl, TelnetOptionsAreRefused)
{
    Scripted s;
    // Telnet DO 1 comes before the code and WILL 3 between its first and second digits, so both
    // must vanish without breaking "200". The literal is split after \x01 because the digit 2
    // would otherwise join the hex escape. The length is 3 + 1 + 3 + 7 = 14.
    s.say(std::string("\xff\xfd\x01" "2\xff\xfb\x03" "00 OK\r\n", 14));
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), 2);
    EXPECT_EQ(ftpcode, 200);
    EXPECT_STREQ(ftp_reply_str, "200 OK");
    // DO is answered with WONT and WILL with DONT, with the same option number and in the order
    // received.
    EXPECT_EQ(s.heard(), std::string("\xff\xfc\x01\xff\xfe\x03", 6));
}

TEST_F(FtpControl, PassiveAddressCaptured)
{
    Scripted s;
    // The six numbers are kept as text, with or without parentheses around them. The last two make
    // the port: 19,137 is 19 * 256 + 137 = 5001.
    s.say("227 Entering Passive Mode (10,0,0,5,19,137)\r\n");
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), 2);
    EXPECT_STREQ(pasv, "10,0,0,5,19,137");
    s.say("227 Entering Passive Mode 10,1,1,1,0,21\r\n");
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), 2);
    EXPECT_STREQ(pasv, "10,1,1,1,0,21");
}

TEST_F(FtpControl, ServerGoneWhileWaiting)
{
    Scripted s;
    s.hangup();
    testing::internal::CaptureStdout();
    // A lost connection gives class 4 and code 421 although the server never sent such a line, and
    // csocket and connected are reset as part of it.
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ftpcode, 421);
    EXPECT_NE(out.find("Service not available, connection closed by server"), std::string::npos) << out;
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(csocket, -1);
}

TEST_F(FtpControl, QuitExpectsTheEnd)
{
    Scripted s;
    s.hangup();
    // With 1 as the first argument the same hangup is the expected end: result 0 and code 221, in
    // place of 4 and 421 in the test above.
    EXPECT_EQ(getreply(1, -1, -1, 0, 0), 0);
    EXPECT_EQ(ftpcode, 221);
}

TEST_F(FtpControl, SilentServerAfterQuitIsNotWaitedForEver)
{
    Scripted s;
    // The peer stays open and silent, so neither a reply nor an end of file can wake the client;
    // ftpcmd must still come back, with the same result as for a closed connection.
    ftpkeep w(ftpctlwait, 200);
    EXPECT_EQ(ftpcmd("QUIT", nullptr, -1, -1, 0), 0);
    EXPECT_EQ(ftpcode, 221);
    EXPECT_EQ(s.heard(), "QUIT\r\n");
}

TEST_F(FtpControl, FeaturesRecorded)
{
    Scripted s;
    s.say("211-Features:\r\n MDTM\r\n SIZE\r\n REST STREAM\r\n EPSV\r\n $$$$\r\n211 End\r\n");
    EXPECT_EQ(getreply(0, -1, -1, 9, 2), 2);
    // Entry 0 agrees with the three features found set below, MDTM, SIZE and REST; the EPSV and
    // $$$$ lines do not add to it.
    EXPECT_EQ(sfttab[0], 3);
    EXPECT_TRUE(sfttab[SFT_MDTM] && sfttab[SFT_REST] && sfttab[SFT_SIZE]);
    EXPECT_FALSE(sfttab[SFT_MLST] || sfttab[SFT_AUTH] || sfttab[SFT_UTF8]);
}

TEST_F(FtpControl, UnknownReplyCountsAsFailure)
{
    Scripted s;
    s.say("600 x\r\n");
    testing::internal::CaptureStdout();
    // A first digit of 6 is outside the reply classes 1 to 5, so the caller gets 5, a permanent
    // failure. The message stops after the code and its space, without the "x".
    EXPECT_EQ(getreply(0, -1, -1, 0, 0), 5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unknown reply: 600 \n"), std::string::npos) << out;
}

TEST_F(FtpControl, PasswordNeverEchoedOrLogged)
{
    qztest::TempDir d;
    Scripted s;
    ftp_deb = 1;
    // The reply is queued first because ftpcmd waits for it and the test has no second thread to
    // answer.
    s.say("230 Logged in\r\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ftpcmd("PASS", "s3cret-word", -1, -1, -1), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("---> PASS XXXX"), std::string::npos) << out;
    EXPECT_EQ(out.find("s3cret-word"), std::string::npos) << out;
    EXPECT_EQ(s.heard(), "PASS s3cret-word\r\n");   // the server itself gets it
}

TEST_F(FtpControl, NamesAndRepliesTranslated)
{
    Scripted s;
    s.say("250 Directory caf\xc3\xa9 entered\r\n");
    ftp_vbm = 1;
    testing::internal::CaptureStdout();
    // The argument is in Latin-1 and the server uses UTF-8: the single byte E9 goes out as C3 A9,
    // and the reply is turned back the other way before it is shown.
    EXPECT_EQ(ftpcmd("CWD", "caf\xe9", FC_1LATIN, FC_UTF8, 1), 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.heard(), "CWD caf\xc3\xa9\r\n");   // the server's set on the wire
    EXPECT_NE(out.find("Directory caf\xe9 entered"), std::string::npos) << out;   // the local set shown
    // an argument that does not fit once translated is not sent
    std::string big(4094, 'x');
    testing::internal::CaptureStdout();
    // "STOR " and the argument come to 5 + 4094 = 4099 bytes. The command is refused whole, not
    // cut short, since a shortened name could mean another file.
    EXPECT_EQ(ftpcmd("STOR", big.c_str(), FC_1LATIN, FC_UTF8, 0), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("?FTP command too long: STOR + arg"), std::string::npos) << out;
    EXPECT_EQ(ftpcode, -1);
    // The CWD bytes were drained by the earlier call, so anything found here would come from STOR.
    EXPECT_EQ(s.heard(), "");
}

TEST_F(FtpControl, NoConnectionSendsNothing)
{
    // No Scripted object here: csocket is put in the unconnected state by hand.
    csocket = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ftpcmd("NOOP", nullptr, -1, -1, 0), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ftpcode, -1);
}

// ---- Against a real server ------------------------------------------------------------

class FtpSession : public FtpControl {
protected:
    qztest::FtpServer srv;
    qztest::TempDir logdir;
    std::string port;
    void SetUp() override
    {
        FtpControl::SetUp();
        std::string why;
        // A skip in SetUp leaves out the test body but not TearDown, so ftpclose is also called
        // when no session was opened.
        if (!srv.start("", &why))
            GTEST_SKIP() << why;
        port = std::to_string(srv.port);
        ftp_log = 1;
        quiet = 1;
        makestr(&ftp_logname, qztest::FtpServer::user);
        // A login uses the password up (ftp_tmp is null afterwards), so it is set anew for each
        // test.
        makestr(&ftp_tmp, qztest::FtpServer::pass);
        qzstrncpy(diafil, logdir.file("CX.LOG").c_str(), 4097);
        dialog = 1;
    }
    void TearDown() override
    {
        // Closing comes before dialog is cleared, so that the session ends under the same log
        // settings it was opened with. The log directory is a member and still exists at this
        // point.
        ftpclose();
        dialog = 0;
        quiet = 0;
    }
};

TEST_F(FtpSession, LoginProbesTheServer)
{
    ASSERT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 1);
    EXPECT_EQ(ftpisconnected(), 1);
    EXPECT_EQ(ftpisloggedin(), 1);
    EXPECT_STREQ(ftp_srvtyp, "UNIX");
    EXPECT_EQ(servertype, SYS_UNIX);
    EXPECT_EQ(alike, 1);
    EXPECT_EQ(curtype, FTT_BIN);   // binary between like systems
    EXPECT_TRUE(sfttab[SFT_MDTM] && sfttab[SFT_SIZE] && sfttab[SFT_REST]);
    EXPECT_EQ(okrestart, 1);
    EXPECT_EQ(ftp_tmp, nullptr);   // the password is gone once used
    // the same type again sends nothing
    int sent = typesent;
    EXPECT_EQ(changetype(FTT_BIN, 0), 2);
    EXPECT_EQ(typesent, sent + 1);
    testing::internal::CaptureStdout();
    dologshow(0x81);   // SHOW CONNECTION of the FTP session
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find(" Status:       Active"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" Type:         FTP"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" To:           127.0.0.1"), std::string::npos) << shown;
    ftpclose();
    EXPECT_EQ(ftpisconnected(), 0);
    std::string log = logdir.read("CX.LOG");
    EXPECT_NE(log.find(std::string(" qzftptest ")), std::string::npos) << log;
    EXPECT_NE(log.find(" T=FTP N=127.0.0.1 H="), std::string::npos) << log;
    // Hours and minutes must be zero; the seconds are left open because they depend on how long
    // the test ran.
    EXPECT_NE(log.find(" P=" + port + " E=00:00:"), std::string::npos) << log;
    EXPECT_EQ(log.find(qztest::FtpServer::pass), std::string::npos) << log;
}

TEST_F(FtpSession, PasswordStaysOutOfTheDebugLog)
{
    qztest::TempDir d;
    ASSERT_NE(debopn(d.file("debug.log").c_str(), 0), 0);
    ftp_deb = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 1);
    std::string out = testing::internal::GetCapturedStdout();
    ftpclose();
    // The log is closed before it is read back, so that buffered lines are in the file.
    zclose(ZDFILE);
    deblog = 0;
    ftp_deb = 0;
    EXPECT_EQ(ftpisloggedin(), 0);
    std::string log = d.read("debug.log");
    // Finding the sent commands shows that logging was on; without that, the missing password
    // would prove nothing.
    EXPECT_NE(log.find("FTP SENT "), std::string::npos);
    EXPECT_NE(log.find("PASS XXXX"), std::string::npos);
    EXPECT_EQ(log.find(qztest::FtpServer::pass), std::string::npos);
    EXPECT_EQ(out.find(qztest::FtpServer::pass), std::string::npos) << out;
}

TEST_F(FtpSession, BadPasswordFails)
{
    // Replaces the good password from SetUp. quiet is cleared next because the messages are part
    // of what is checked.
    makestr(&ftp_tmp, "wrong-password");
    quiet = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The result 1 stands for the connection, not the login: after the 530 the session is still
    // connected but not logged in. Callers need ftpisloggedin to tell the two apart.
    ASSERT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 1);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ftpisconnected(), 1);
    EXPECT_EQ(ftpisloggedin(), 0);
    EXPECT_EQ(ftpcode, 530);
    EXPECT_NE(out.find("Login incorrect."), std::string::npos) << out;
    EXPECT_NE(err.find("FTP login failed."), std::string::npos) << err;
    EXPECT_EQ(out.find("wrong-password"), std::string::npos) << out;
}

TEST_F(FtpSession, PortsAndRefusals)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(ftpopen("127.0.0.1", "0", 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("?Bad port name - \"0\""),
              std::string::npos);
    EXPECT_EQ(ftpcode, -1);
    int dead = qztest::free_port();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ftpopen("127.0.0.1", std::to_string(dead).c_str(), 0), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("?Can't FTP connect to 127.0.0.1:" + std::to_string(dead)), std::string::npos)
        << out;
    ASSERT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 1);
    testing::internal::CaptureStdout();
    // The second open fails without touching the first session, which TearDown closes.
    EXPECT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("?Already connected to 127.0.0.1, use FTP CLOSE first."),
              std::string::npos);
}

// Debian's tinyproxy on 127.0.0.1 with Basic authentication: the control connection and
// the passive data connections go through its tunnels.
TEST_F(FtpSession, ThroughAnHttpProxy)
{
    if (access("/usr/bin/tinyproxy", X_OK) != 0)
        GTEST_SKIP() << "tinyproxy is not installed (scripts/deps.sh installs it)";
    qztest::TempDir pd;
    int pport = qztest::free_port();
    // The BasicAuth user and password must match the ones given to the client below, or the proxy
    // refuses the tunnel.
    pd.write("tinyproxy.conf", "Port " + std::to_string(pport) +
                                   "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\n"
                                   "Allow 127.0.0.1\nBasicAuth joe s3cret\n");
    qztest::RunOptions o;
    o.program = "/usr/bin/tinyproxy";
    // The -d option keeps tinyproxy in the foreground, so the process that proxy signals later is
    // the server itself.
    o.args = {"-d", "-c", pd.file("tinyproxy.conf")};
    o.cwd = o.home = pd.path;
    qztest::Proc proxy;
    // Starting the process does not mean its port is open yet, so the test waits for it before
    // connecting.
    ASSERT_TRUE(proxy.start(o) && qztest::wait_listening(pport));
    std::string hp = "127.0.0.1:" + std::to_string(pport);
    makestr(&tcp_http_proxy, hp.c_str());
    makestr(&tcp_http_proxy_user, "joe");
    makestr(&tcp_http_proxy_pwd, "s3cret");
    ASSERT_EQ(ftpopen("127.0.0.1", port.c_str(), 0), 1);
    EXPECT_EQ(ftpisloggedin(), 1);
    EXPECT_STREQ(ftp_host, ("127.0.0.1:" + port).c_str());   // the tunnel's target
    srv.dir.write("root/via.txt", "through the proxy\n");
    // In passive mode the client opens the data connection, which a proxy tunnel can carry; in
    // active mode the server would have to connect back.
    passivemode = 1;
    ftp_typ = FTT_BIN;
    EXPECT_EQ(recvrequest("RETR", logdir.file("via.txt").c_str(), "via.txt", "wb", 0, 0, nullptr,
                          0, -1, -1),
              0);
    EXPECT_EQ(logdir.read("via.txt"), "through the proxy\n");
    // The session is closed while the proxy still runs, because its control connection goes
    // through it. The proxy settings are global and are cleared afterwards so that later tests
    // connect directly.
    ftpclose();
    makestr(&tcp_http_proxy, nullptr);
    makestr(&tcp_http_proxy_user, nullptr);
    makestr(&tcp_http_proxy_pwd, nullptr);
    proxy.signal(SIGTERM);
    if (proxy.wait_exit(5000) < 0)
        proxy.kill_now();
}

}  // namespace
