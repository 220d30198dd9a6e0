// Text from outside - a peer's file names and error messages, an FTP server's replies, an
// HTTP status line - as the program's displays and messages show it: control bytes made
// visible so the terminal acts on none of them, multibyte characters kept; logs written
// to files keep the text as it came.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/harness.h"
#include "tests/support/http_peers.h"

using namespace qztest;

namespace {

// What a hostile peer puts in a name or a message, and how the user must see it.
struct Hostile {
    const char *what;
    std::string raw, shown;
};
const Hostile hostile[] = {
    {"window title", "\x1b]0;T\x07", "^[]0;T^G"},
    {"clipboard", "\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G"},
    {"cursor report", "\x1b[6n", "^[[6n"},
    {"8-bit CSI", "\x9b" "6n", "\\2336n"},
    {"multibyte", "gr\xc3\xbc\xc3\x9f" "e", "gr\xc3\xbc\xc3\x9f" "e"},
};

// No byte of the terminal's control set: nothing it would act on.
::testing::AssertionResult inert(const std::string &out)
{
    for (size_t i = 0; i < out.size(); i++) {
        unsigned char c = (unsigned char)out[i];
        if (c == 0x1b || c == 0x07 || c == 0x9b)
            return ::testing::AssertionFailure() << "control byte " << int(c) << " at " << i << " in "
                                                 << visible(out);
    }
    return ::testing::AssertionSuccess();
}

// Files with the hostile names, sent by one copy that gives a hostile system id too; the
// other, on a terminal, receives them with the display given, keeping a transaction log,
// and shows its statistics.
void receive_names(const char *display)
{
    TempDir from, to;
    for (const Hostile &h : hostile)
        from.write("x" + h.raw + ".txt", std::string(h.what) + "\n");
    to.write("r.qz", std::string("set file names literal\nset transfer bell off\nset exit warning off\n"
                                 "set command more-prompting off\nset transfer display ") +
                         display + "\nlog transactions tx.log\nreceive\nclose transactions\n"
                                   "statistics /verbose\nexit\n");
    PtyLine rline, sline;
    ASSERT_TRUE(rline.open() && sline.open());
    Relay relay;
    Fault id;
    id.sysid = hostile[2].raw + hostile[3].raw;
    ASSERT_TRUE(relay.start(rline.master, sline.master, {}, id));
    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", sline.slave_name, "-b", "115200", "-C", "set file names literal, send x*, exit"};
    rcv.args = {"-l", rline.slave_name, "-b", "115200", "-C", "take r.qz"};
    Pty r(rcv);
    Proc s;
    ASSERT_TRUE(r.started() && s.start(snd));
    EXPECT_EQ(s.wait_exit(60000), 0) << s.out() << s.err();
    EXPECT_EQ(r.wait_exit(60000), 0) << visible(r.raw());
    relay.stop();
    const std::string &out = r.raw();
    EXPECT_TRUE(inert(out));
    std::string log = to.read("tx.log");
    for (const Hostile &h : hostile) {
        EXPECT_NE(out.find("x" + h.shown + ".txt"), std::string::npos) << h.what << ": " << visible(out);
        EXPECT_EQ(to.read("x" + h.raw + ".txt"), std::string(h.what) + "\n") << h.what;
        EXPECT_NE(log.find("x" + h.raw + ".txt"), std::string::npos) << h.what << ": " << visible(log);
    }
    EXPECT_NE(out.find(" remote system type     : " + hostile[2].shown + hostile[3].shown + "\r\n"),
              std::string::npos)
        << visible(out);
}

TEST(OutsideText, PeerFileNamesInTheBriefDisplay) { receive_names("brief"); }
TEST(OutsideText, PeerFileNamesInTheCrtDisplay) { receive_names("crt"); }

// An error packet, sequence 0, one-character block check, whose text carries its
// control bytes bare: the receiver takes the data field as the message as it stands.
std::string error_packet(const std::string &data)
{
    std::string body;
    body += (char)(32 + data.size() + 3);
    body += (char)(32 + 0);
    body += 'E';
    body += data;
    unsigned s = 0;
    for (unsigned char c : body)
        s += c;
    body += (char)(32 + ((s + ((s & 0xc0) >> 6)) & 0x3f));
    return "\x01" + body + "\r";
}

// A peer's error message, in the brief display, the hints after the failed command and
// STATISTICS; the transaction log keeps it as it came.
TEST(OutsideText, PeerErrorMessage)
{
    std::string raw = "Bad";
    for (const Hostile &h : hostile)
        raw += " " + h.raw;
    TempDir to;
    PtyLine line;
    ASSERT_TRUE(line.open());
    RunOptions rcv;
    rcv.cwd = to.path;
    rcv.args = {"-l", line.slave_name, "-b", "115200"};
    Pty r(rcv);
    ASSERT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("set transfer bell off\rset transfer display brief\rset exit warning off\r"
           "log transactions tx.log\r");
    ASSERT_TRUE(r.expect(kPrompt) && r.expect(kPrompt) && r.expect(kPrompt) && r.expect(kPrompt))
        << r.text();
    r.send("receive\r");
    ASSERT_TRUE(wait_in_timed_wait(r.pid()));
    std::string pkt = error_packet(raw);
    ASSERT_EQ(write(line.master, pkt.data(), pkt.size()), (ssize_t)pkt.size());
    EXPECT_TRUE(r.expect("Sender's message")) << visible(r.raw());
    EXPECT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("statistics\r");
    EXPECT_TRUE(r.expect(" reason ")) << visible(r.raw());
    EXPECT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("close transactions\rexit\r");
    EXPECT_EQ(r.wait_exit(), 1) << visible(r.raw());   // the failed transfer
    const std::string &out = r.raw();
    EXPECT_TRUE(inert(out));
    std::string shown = "Bad";
    for (const Hostile &h : hostile)
        shown += " " + h.shown;
    for (const char *where : {" ERROR: ", " Sender's message: \"", " reason                 : "})
        EXPECT_NE(out.find(where + shown), std::string::npos) << where << visible(out);
    EXPECT_NE(to.read("tx.log").find(raw), std::string::npos) << visible(to.read("tx.log"));
}

std::string joined(std::string Hostile::*part)
{
    std::string s;
    for (const Hostile &h : hostile)
        s += (s.empty() ? "" : "-") + h.*part;
    return s;
}

// An HTTP server's status line in "Failure: Server reports", and the header lines that
// DELETE shows; the same from a proxy refusing the tunnel of an FTP connection.
TEST(OutsideText, HttpStatusAndHeaders)
{
    const std::string raw = joined(&Hostile::raw), shown = joined(&Hostile::shown);
    HttpPeer peer({{{"HTTP/1.1 404 " + raw + "\r\nContent-Length: 0\r\n\r\n",
                     "HTTP/1.1 200 OK\r\nX-Note: " + raw + "\r\nContent-Length: 0\r\n\r\n"}}});
    HttpPeer proxy({{{"HTTP/1.1 403 " + raw + "\r\nX-Note: " + raw + "\r\n\r\n"}}});
    TempDir d;
    RunOptions o;
    o.args = {"-Y"};
    o.cwd = o.home = d.path;
    o.input = "http open 127.0.0.1 " + std::to_string(peer.port()) + "\nhttp get /f out.txt\n"
              "http delete /g\nhttp close\nset tcp http-proxy 127.0.0.1:" + std::to_string(proxy.port()) +
              "\nftp open 127.0.0.1 21 /user:u /password:p\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_TRUE(inert(r.out + r.err));
    EXPECT_NE(r.out.find("Failure: Server reports 404 " + shown + "\n"), std::string::npos) << visible(r.out);
    EXPECT_NE(r.out.find("X-Note: " + shown + "\r\n"), std::string::npos) << visible(r.out);
    EXPECT_NE(r.out.find("Failure: Server reports 403 " + shown + "\n"), std::string::npos) << visible(r.out);
    EXPECT_NE(r.out.find("\nX-Note: " + shown + "\n"), std::string::npos) << visible(r.out);
}

// A small FTP server that answers every name and message with the hostile texts: its
// port, the text of its replies (SYST, PWD, CWD and DELE errors) and the names it lists,
// each in hex.
const char *const kFtpPeer = R"(
import socket, sys
port, systype, text = int(sys.argv[1]), bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
names = [bytes.fromhex(h) for h in sys.argv[4:]]
ls = socket.socket()
ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
ls.bind(('127.0.0.1', port))
ls.listen(1)
while True:
    c, _ = ls.accept()
    f = c.makefile('rb')
    say = lambda b: c.sendall(b + b'\r\n')
    say(b'220 ready')
    data = None
    for line in f:
        cmd, _, arg = line.rstrip(b'\r\n').partition(b' ')
        cmd = cmd.upper()
        if cmd == b'USER': say(b'331 password')
        elif cmd == b'PASS': say(b'230 in')
        elif cmd == b'SYST': say(b'215 ' + systype + b' Type: L8')
        elif cmd == b'PWD': say(b'257 "/' + text + b'" is the directory')
        elif cmd in (b'CWD', b'DELE'): say(b'550 ' + text)
        elif cmd == b'TYPE': say(b'200 ok')
        elif cmd == b'SIZE': say(b'213 8' if arg in names else b'550 no')
        elif cmd == b'PASV':
            data = socket.socket()
            data.bind(('127.0.0.1', 0))
            data.listen(1)
            p = data.getsockname()[1]
            say(b'227 Entering Passive Mode (127,0,0,1,%d,%d)' % (p >> 8, p & 255))
        elif cmd in (b'NLST', b'RETR') and data:
            if cmd == b'RETR' and arg not in names:
                say(b'550 no')
                continue
            say(b'150 here')
            d, _ = data.accept()
            d.sendall(b''.join(n + b'\r\n' for n in names) if cmd == b'NLST' else b'content\n')
            d.close()
            data.close()
            data = None
            say(b'226 done')
        elif cmd == b'QUIT':
            say(b'221 bye')
            break
        else: say(b'502 not here')
    c.close()
)";

std::string hex(const std::string &s)
{
    static const char d[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s)
        h += d[c >> 4], h += d[c & 15];
    return h;
}

// A session with the FTP peer on a terminal, the setup commands first: what it showed,
// and its transaction log.
struct FtpSession {
    TempDir d;
    std::string out, log;
};
void ftp_session(FtpSession &f, const std::vector<std::string> &setup)
{
    f.d.write("peer.py", kFtpPeer);
    RunOptions so;
    so.program = "/usr/bin/python3";
    int port = free_port();
    so.args = {f.d.file("peer.py"), std::to_string(port), hex(hostile[0].raw + hostile[3].raw),
               hex(joined(&Hostile::raw))};
    for (const Hostile &h : hostile)
        so.args.push_back(hex("x" + h.raw + ".txt"));
    Proc srv;
    ASSERT_TRUE(srv.start(so));
    ASSERT_TRUE(wait_listening(port)) << srv.err();

    RunOptions o;
    o.cwd = o.home = f.d.path;
    Pty t(o);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    std::vector<std::string> cmds = setup;
    for (std::string c : {"set command more-prompting off", "set transfer bell off", "set transfer display brief",
                          "log transactions tx.log"})
        cmds.push_back(c);
    cmds.push_back("ftp open 127.0.0.1 " + std::to_string(port) + " /user:u /password:p");
    for (std::string c : {"ftp pwd", "ftp cd zz", "ftp mget x*", "statistics /verbose", "ftp mdelete x*", "show ftp",
                          "close transactions", "ftp bye"})
        cmds.push_back(c);
    for (const std::string &c : cmds) {
        t.send(c + "\r");
        ASSERT_TRUE(t.expect(kPrompt, 20000)) << c << ": " << visible(t.raw());
    }
    t.send("exit\r");
    t.wait_exit();
    f.out = t.raw();
    f.log = f.d.read("tx.log");
    srv.kill_now();
}

// An FTP server's system type, its PWD reply, its CWD and DELE refusals and the names
// it lists, as MGET and MDELETE show them in the brief display and in messages; the
// transaction log and the stored files keep the names as they came.
TEST(OutsideText, FtpRepliesAndListedNames)
{
    FtpSession f;
    ftp_session(f, {});
    EXPECT_TRUE(inert(f.out));
    const std::string shown = joined(&Hostile::shown);
    const std::string type = hostile[0].shown + hostile[3].shown;
    for (const std::string &want : {"Remote system type is " + type + ".", " remote system type     : " + type + "\r\n",
                                    "FTP server type:                " + type + "\r\n",
                                    "\"/" + shown + "\" is the directory", "\r\n" + shown + "\r\n"})
        EXPECT_NE(f.out.find(want), std::string::npos) << visible(want) << " in " << visible(f.out);
    for (const Hostile &h : hostile) {
        EXPECT_NE(f.out.find(" GET x" + h.shown + ".txt"), std::string::npos) << h.what << ": " << visible(f.out);
        EXPECT_NE(f.out.find(" x" + h.shown + ".txt..."), std::string::npos) << h.what << ": " << visible(f.out);
        EXPECT_EQ(f.d.read("x" + h.raw + ".txt"), "content\n") << h.what;
        EXPECT_NE(f.log.find("x" + h.raw + ".txt"), std::string::npos) << h.what << ": " << visible(f.log);
    }
}

// Replies translated from the server's character set: a Latin-1 CSI becomes a C1
// character, which is shown as visibly as the byte.
TEST(OutsideText, FtpRepliesTranslated)
{
    FtpSession f;
    ftp_session(f, {"set file character-set utf8", "set ftp character-set-translation on",
                    "set ftp server-character-set latin1-iso"});
    EXPECT_TRUE(inert(f.out));
    const std::string pwd =
        "\"/" + hostile[0].shown + "-" + hostile[1].shown + "-" + hostile[2].shown + "-\\302\\2336n-gr";
    EXPECT_NE(f.out.find(pwd), std::string::npos) << visible(f.out);
}

// In remote mode the receiver closes with a summary naming the file as it came; WHERE
// names it as received and stored, and to the sender as the receiver stored it (the
// sender's own name for it stays as it is); so does SHOW FILE.
TEST(OutsideText, PeerFileNameInTheSummaryAndWhere)
{
    TransferPair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set file names literal"));
    const std::string name = "x" + joined(&Hostile::raw) + ".txt";
    p.sdir.write(name, "data\n");
    ASSERT_TRUE(p.run("receive", "send x*")) << visible(p.said());
    EXPECT_EQ(p.rdir.read(name), "data\n");
    const std::string said = p.relay().chatter(1);
    EXPECT_TRUE(inert(said));
    const std::string shown = "x" + joined(&Hostile::shown) + ".txt";
    EXPECT_NE(said.find(" RCVD: [" + shown + "]"), std::string::npos) << visible(said);
    for (Pty *t : {p.rcv.get(), p.snd.get()}) {
        t->mark();
        t->send("where\r");
        EXPECT_TRUE(t->expect("directory or your download directory")) << visible(t->raw());
    }
    const std::string rwhere = p.rcv->raw().substr(p.rcv->raw().rfind("File most recently"));
    const std::string swhere = p.snd->raw().substr(p.snd->raw().rfind("File most recently"));
    EXPECT_TRUE(inert(rwhere));
    EXPECT_NE(rwhere.find("  Received:   " + shown + "\r\n"), std::string::npos) << visible(rwhere);
    EXPECT_NE(rwhere.find("  Stored as:  " + p.rdir.path + "/" + shown + "\r\n"), std::string::npos)
        << visible(rwhere);
    EXPECT_NE(swhere.find("  Stored as:  " + p.rdir.path + "/" + shown + "\r\n\r\n  Received:"), std::string::npos)
        << visible(swhere);
    p.rcv->send("set command more-prompting off\rshow file\r");
    EXPECT_TRUE(p.rcv->expect("Also see")) << visible(p.rcv->raw());
    const std::string show = p.rcv->raw().substr(p.rcv->raw().rfind("show file"));
    EXPECT_TRUE(inert(show));
    EXPECT_NE(show.find(" Last file received:      " + p.rdir.path + "/" + shown + "\r\n"), std::string::npos)
        << visible(show);
    p.finish();
}

}  // namespace
