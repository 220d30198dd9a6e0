// The HTTP client as a user drives it: the HTTP command against Debian's lighttpd and
// against a scripted server for the replies a real server will not make on demand, and
// an http URL on the command line.
#include "tests/support/harness.h"
#include "tests/support/http_peers.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

RunResult commands(const TempDir &d, const std::string &text, std::vector<std::string> args = {})
{
    RunOptions o;
    o.args = {"-Y"};
    for (auto &a : args)
        o.args.push_back(a);
    o.input = text + "exit\n";
    o.cwd = d.path;
    o.home = d.path;
    return run(o);
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string openp(int port) { return "http open 127.0.0.1 " + std::to_string(port) + "\n"; }

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!WebServer::available())
            GTEST_SKIP() << "lighttpd is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(web.start()) << web.proc.err();
        web.dir.write("docs/hello.txt", "hello world\n");
        web.dir.write("docs/sec/s.txt", "secret\n");
    }
    WebServer web;
    TempDir d;
};

}  // namespace

// GET stores the body, HEAD the header lines, PUT sends a file that the server then
// holds byte for byte, DELETE removes it; each sets the status and the reply code.
TEST_F(HttpServerTest, GetHeadPutAndDelete)
{
    std::string up = random_bytes(5000, 7);
    d.write("up.bin", up);
    RunResult r = commands(d, openp(web.port) +
                                  "http get /hello.txt\n"
                                  "echo GET[\\v(status)] \\v(http_code) \\v(http_message)\n"
                                  "http head /hello.txt\n"
                                  "echo HEAD[\\v(status)]\n"
                                  "http put up.bin /dav/up.bin\n"
                                  "echo PUT[\\v(status)] \\v(http_code)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("Connected to 127.0.0.1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GET[0] 200 OK"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("hello.txt"), "hello world\n");
    EXPECT_NE(r.out.find("HEAD[0]"), std::string::npos);
    std::string head = d.read("hello.txt.head");
    EXPECT_NE(head.find("Content-Length: 12\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("HTTP/1.1"), std::string::npos) << "the status line stays out";
    EXPECT_EQ(head.substr(head.size() - 2), "\r\n");
    EXPECT_NE(r.out.find("PUT[0] 201"), std::string::npos) << r.out;
    EXPECT_EQ(web.dir.read("docs/dav/up.bin"), up);

    r = commands(d, openp(web.port) + "http delete /dav/up.bin\necho DEL[\\v(status)]\n"
                                      "http delete /dav/up.bin\necho DEL[\\v(status)]\n");
    EXPECT_NE(r.out.find("DEL[0]"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(web.docs() + "/dav/up.bin"));
    EXPECT_NE(r.out.find("Failure: Server reports 404 Not Found\nHTTP/1.1 404"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("DEL[1]"), std::string::npos);
}

// A refused or missing resource fails with the server's words and leaves no file;
// Basic authorization with the user and password opens the protected one.
TEST_F(HttpServerTest, FailuresAndBasicAuthorization)
{
    RunResult r = commands(d, openp(web.port) +
                                  "http get /nope.txt\n"
                                  "echo A[\\v(status)] \\v(http_code)\n"
                                  "http get /sec/s.txt\n"
                                  "echo B[\\v(status)] \\v(http_code)\n"
                                  "http /user:bob /password:wrong get /sec/s.txt\n"
                                  "echo C[\\v(status)] \\v(http_code)\n"
                                  "http /user:bob /password:pw123 get /sec/s.txt\n"
                                  "echo D[\\v(status)] \\v(http_code)\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("Failure: Server reports 404 Not Found\nA[1] 404"), std::string::npos)
        << r.out;
    EXPECT_FALSE(exists(d.file("nope.txt")));
    EXPECT_NE(r.out.find("Failure: Server reports 401 Unauthorized\nB[1] 401"), std::string::npos);
    EXPECT_NE(r.out.find("C[1] 401"), std::string::npos);
    EXPECT_NE(r.out.find("D[0] 200"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("s.txt"), "secret\n");
}

// A request naming a whole URL closes the open connection and uses one of its own.
TEST_F(HttpServerTest, OneShotUrlRequest)
{
    std::string url = "http://127.0.0.1:" + std::to_string(web.port) + "/hello.txt";
    RunResult r = commands(d, openp(web.port) + "http get " + url + " got.txt\n"
                                                "echo [\\v(status)] [\\v(http_connected)]\n");
    EXPECT_NE(r.out.find("[0] [0]"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("got.txt"), "hello world\n");
}

// Through an HTTP proxy (Debian's tinyproxy asking for Basic authentication): the
// connection is a CONNECT tunnel to the server, and the requests go through it.
TEST_F(HttpServerTest, ThroughAProxyTunnel)
{
    if (access("/usr/bin/tinyproxy", X_OK) != 0)
        GTEST_SKIP() << "tinyproxy is not installed (scripts/deps.sh installs it)";
    TempDir pd;
    int pport = free_port();
    pd.write("tinyproxy.conf", "Port " + std::to_string(pport) +
                                   "\nListen 127.0.0.1\nTimeout 30\nMaxClients 4\n"
                                   "Allow 127.0.0.1\nBasicAuth joe s3cret\n");
    RunOptions o;
    o.program = "/usr/bin/tinyproxy";
    o.args = {"-d", "-c", pd.file("tinyproxy.conf")};
    o.cwd = pd.path;
    o.timeout_ms = 60000;
    Proc proxy;
    ASSERT_TRUE(proxy.start(o) && wait_listening(pport)) << proxy.err();
    RunResult r = commands(d, "set tcp http-proxy /user:joe /password:s3cret 127.0.0.1:" +
                                  std::to_string(pport) + "\n" + openp(web.port) +
                                  "http get /hello.txt\necho [\\v(status)]\n");
    proxy.signal(SIGTERM);
    if (proxy.wait_exit(5000) < 0)
        proxy.kill_now();
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("[0]"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("hello.txt"), "hello world\n");
    EXPECT_EQ(r.out.find("s3cret"), std::string::npos);
}

// An http URL as the first argument fetches into the current directory and ends the
// program: status 0 when the file came, 1 when the server refused it.
TEST_F(HttpServerTest, UrlOnTheCommandLine)
{
    std::string base = "http://127.0.0.1:" + std::to_string(web.port);
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.args = {base + "/hello.txt"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(d.read("hello.txt"), "hello world\n");
    o.args = {base + "/missing.txt"};
    r = run(o);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Failure: Server reports 404 Not Found"), std::string::npos);
    EXPECT_FALSE(exists(d.file("missing.txt")));
}

// Replies a real server will not make on demand, from the scripted server: the body
// must come whole in every framing, or the request fails and leaves no file.
struct ReplyCase {
    const char *name;
    std::string reply;
    const char *body;   // the file expected, null for none
};

class HttpReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(HttpReplies, BodyFramings)
{
    const ReplyCase &c = GetParam();
    HttpPeer peer({{{c.reply}}});
    TempDir d;
    RunResult r = commands(d, openp(peer.port()) + "http get /f out.txt\n"
                                                   "echo [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    if (c.body) {
        EXPECT_NE(r.out.find("[0]"), std::string::npos) << r.out;
        EXPECT_EQ(d.read("out.txt"), c.body);
    } else {
        EXPECT_NE(r.out.find("[1]"), std::string::npos) << r.out;
        EXPECT_FALSE(exists(d.file("out.txt")));
    }
}

static const std::string k26 = "abcdefghijklmnopqrstuvwxyz";
// Bodies many receive buffers and file buffers long, each byte telling its place.
static std::string pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += (char)('!' + (i * 7 + i / 91) % 90);
    return s;
}
static const std::string big = pattern(100003), big2 = pattern(40001), both = big + big2;
// n header lines, each len bytes before its CR LF.
static std::string headers(int n, size_t len)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        std::string name = "X-H" + std::to_string(i) + ": ";
        s += name + std::string(len - name.size(), 'v') + "\r\n";
    }
    return s;
}
INSTANTIATE_TEST_SUITE_P(
    Scripted, HttpReplies,
    ::testing::Values(
        ReplyCase{"ChunkedWithExtension",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a;name=x\r\n" + k26 +
                      "\r\n0\r\n\r\n",
                  "abcdefghijklmnopqrstuvwxyz"},
        ReplyCase{"TwoChunksUpperHex",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0A\r\n0123456789\r\n"
                  "3\r\nxyz\r\n0\r\nX-Trailer: 1\r\n\r\n",
                  "0123456789xyz"},
        ReplyCase{"NoLengthToTheEnd", "HTTP/1.1 200 OK\r\n\r\nall of it", "all of it"},
        ReplyCase{"LongContentLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: 100003\r\n\r\n" + big, big.c_str()},
        ReplyCase{"LongChunks",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n186a3\r\n" + big +
                      "\r\n9c41\r\n" + big2 + "\r\n0\r\n\r\n",
                  both.c_str()},
        ReplyCase{"LongToTheEnd", "HTTP/1.1 200 OK\r\n\r\n" + big, big.c_str()},
        ReplyCase{"LongShortOfContentLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n" + big, nullptr},
        ReplyCase{"ShortOfContentLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten..", nullptr},
        ReplyCase{"ChunkedCutShort",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1a\r\nabc", nullptr},
        ReplyCase{"ChunkSizeLineTooLong",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "00000000000000000000000001\r\nx\r\n0\r\n\r\n",
                  nullptr},
        ReplyCase{"ChunkSizeNotHex",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n\r\n0\r\n\r\n",
                  nullptr},
        ReplyCase{"BadContentLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", nullptr},
        ReplyCase{"NoStatusLine", "hello\r\n\r\n", nullptr},
        // 128 header lines of 511 bytes: more than 64 KB of headers in all.
        ReplyCase{"ManyLongHeaders",
                  "HTTP/1.1 200 OK\r\n" + headers(128, 511) + "Content-Length: 2\r\n\r\nok",
                  "ok"}),
    [](const ::testing::TestParamInfo<ReplyCase> &i) { return std::string(i.param.name); });

// What goes out: the request line, the Host line with host and port, the Basic
// authorization of user and password, no Date line for GET; for POST the Date line,
// the content type and length and the whole file, with the reply body kept.
TEST(HttpRequests, RequestLinesAuthorizationAndPost)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                     "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"}}});
    TempDir d;
    std::string data = random_bytes(1500, 3);
    d.write("data.bin", data);
    RunResult r = commands(d, openp(peer.port()) +
                                  "http /user:alice /password:s3cr3t get /a a.txt\n"
                                  "http post /mime-type:application/x-test data.bin /form reply.txt\n"
                                  "echo [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u) << r.out;
    std::string host = "Host: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n";
    EXPECT_EQ(reqs[0].rfind("GET /a HTTP/1.1\r\n", 0), 0u) << reqs[0];
    EXPECT_NE(reqs[0].find(host), std::string::npos) << reqs[0];
    EXPECT_NE(reqs[0].find("Authorization: Basic YWxpY2U6czNjcjN0\r\n"), std::string::npos);
    EXPECT_EQ(reqs[0].find("Date:"), std::string::npos);
    EXPECT_EQ(reqs[0].substr(reqs[0].size() - 4), "\r\n\r\n");
    EXPECT_EQ(d.read("a.txt"), "ok");
    EXPECT_EQ(reqs[1].rfind("POST /form HTTP/1.1\r\n", 0), 0u) << reqs[1];
    EXPECT_NE(reqs[1].find("\r\nDate: "), std::string::npos);
    EXPECT_NE(reqs[1].find("Content-type: application/x-test\r\nContent-length: 1500\r\n\r\n"),
              std::string::npos);
    EXPECT_EQ(reqs[1].substr(reqs[1].size() - 1500), data);
    EXPECT_EQ(d.read("reply.txt"), "done");
    EXPECT_NE(r.out.find("[0]"), std::string::npos);
    EXPECT_EQ(r.out.find("s3cr3t"), std::string::npos);
}

// The modification time comes from Last-Modified; a server that dropped the
// connection after a reply gets the next request again on a fresh one; "Connection:
// close" leaves the connection closed.
TEST(HttpRequests, LastModifiedReopenAndClose)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nLast-Modified: Wed, 06 May 2020 07:08:09 GMT\r\n"
                     "Content-Length: 3\r\n\r\none"},
                    true},
                   {{"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\ntwo"},
                    false}});
    TempDir d;
    RunResult r = commands(d, openp(peer.port()) + "http get /1 one.txt\n"
                                                   "http get /2 two.txt\n"
                                                   "echo [\\v(status)] [\\v(http_connected)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(d.read("one.txt"), "one");
    EXPECT_EQ(d.read("two.txt"), "two");
    EXPECT_NE(r.out.find("[0] [0]"), std::string::npos) << r.out;
    struct stat st;
    ASSERT_EQ(stat(d.file("one.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588748889);
    EXPECT_EQ(peer.connections(), 2);
}

// A network connection opened meanwhile as the line leaves the HTTP server's Host line
// and its reopening target alone.
TEST(HttpRequests, ALineConnectionLeavesTheHttpServerAlone)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"}, true},
                   {{"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2"}, false}});
    HttpPeer other({{{}, false}});
    TempDir d;
    RunResult r = commands(d, openp(peer.port()) + "http get /1 one.txt\n"
                                                   "set host 127.0.0.1 " +
                                  std::to_string(other.port()) + " /raw-socket\n"
                                  "http get /2 two.txt\n"
                                  "echo [\\v(status)] \\v(http_host)\n");
    EXPECT_EQ(problems(r), "");
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u) << r.out;
    std::string host = "Host: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n";
    EXPECT_NE(reqs[1].find(host), std::string::npos) << reqs[1];
    EXPECT_EQ(d.read("two.txt"), "2");
    EXPECT_NE(r.out.find("[0] 127.0.0.1:" + std::to_string(peer.port())), std::string::npos)
        << r.out;
}

// Messages of the command itself.
TEST(HttpCommand, OperandErrors)
{
    TempDir d;
    static const struct {
        const char *cmd, *msg;
    } cases[] = {
        {"http /array get /x", "?This switch requires an argument\n"},
        {"http /toscreen:x get /x", "?This switch does not take an argument\n"},
        {"http /array:12 get /x", "?Bad array name - \"12\"\n"},
        {"http open http://127.0.0.1/dir/", "?Directory/file path not allowed in HTTP OPEN URL\n"},
        {"http open ftp://127.0.0.1", "?Non-HTTP URL\n"},
        {"http get", "?Get what?\n"},
        {"http post", "?Local filename required\n"},
        {"http get /x", "?No connection\n"},
    };
    for (auto &c : cases) {
        RunResult r = commands(d, std::string(c.cmd) + "\n");
        EXPECT_EQ(problems(r), "");
        EXPECT_NE(r.out.find(c.msg), std::string::npos) << c.cmd << "\n" << r.out;
    }
}

// The reply's header lines go into the array named; INDEX sends its own request line
// and always shows the header lines; the credentials given at OPEN go with both.
TEST(HttpRequests, HeadersIntoAnArrayAndIndex)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\nok",
                     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nlist\n"}}});
    TempDir d;
    RunResult r = commands(d, "http /user:u /password:p open 127.0.0.1 " +
                                  std::to_string(peer.port()) + "\n"
                                  "http /array:h get /a a.txt\n"
                                  "echo N=\\fdim(&h) [\\&h[1]] [\\&h[2]] [\\&h[3]]\n"
                                  "http index / idx.txt\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("N=3 [HTTP/1.1 200 OK] [X-A: 1] [Content-Length: 2]"), std::string::npos)
        << r.out;
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].rfind("INDEX / HTTP/1.1\r\n", 0), 0u) << reqs[1];
    for (auto &q : reqs)   // the user and password of OPEN serve every request
        EXPECT_NE(q.find("Authorization: Basic dTpw\r\n"), std::string::npos) << q;
    EXPECT_EQ(d.read("idx.txt"), "list\n");
    EXPECT_NE(r.out.find("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n"), std::string::npos) << r.out;
}

// Headers past the limit kept for one reply: the request fails with a message that says
// why, and leaves no file.
TEST(HttpRequests, HeadersPastTheLimitFailWithAMessage)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\n" + headers(2100, 511) + "Content-Length: 2\r\n\r\nok"}}});
    TempDir d;
    RunResult r = commands(d, openp(peer.port()) + "http get /f out.txt\n"
                                                   "echo [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("?HTTP reply headers too long: more than 1048576 bytes\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[1]"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(d.file("out.txt")));
}

// This build has no TLS: whatever asks for a secure connection is refused before
// anything is sent, so that no request and no password goes out in the clear.
TEST(HttpSecure, RefusedBeforeAnythingIsSent)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}}});
    std::string hp = "127.0.0.1:" + std::to_string(peer.port());
    TempDir d;
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    o.args = {"https://alice:secret@" + hp + "/x.txt"};
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("?Sorry, https URLs not supported\n"), std::string::npos) << r.out;
    o.personality = "http";
    o.args = {"-u", "alice", "-P", "secret", "-g", "/x.txt", "127.0.0.1", "443"};
    r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("?Sorry, secure HTTP (https) connections not supported"),
              std::string::npos) << r.out;
    const std::string cases[] = {
        "http /user:alice /password:secret get https://" + hp + "/x.txt x.txt",
        "http /user:alice /password:secret open https://" + hp,
        "http /user:alice /password:secret open 127.0.0.1 https",
        "http /user:alice /password:secret open 127.0.0.1 443",
    };
    for (const std::string &cmd : cases) {
        RunResult q = commands(d, cmd + "\necho [\\v(status)]\n");
        EXPECT_EQ(problems(q), "");
        EXPECT_NE(q.out.find("?Sorry, secure HTTP (https) connections not supported"),
                  std::string::npos) << cmd << "\n" << q.out;
        EXPECT_NE(q.out.find("[1]"), std::string::npos) << cmd << "\n" << q.out;
    }
    EXPECT_TRUE(peer.requests().empty());
    EXPECT_FALSE(exists(d.file("x.txt")));
}

// At the prompt: opens the peer, sends the GET line and, once the request is in and the
// client waits for the reply (or the rest of it), interrupts it with Ctrl-C; back at the
// prompt.
static void interrupt_get(Pty &t, HttpPeer &peer, const std::string &get)
{
    std::string open = openp(peer.port());
    open.back() = '\r';
    t.send(open);
    ASSERT_TRUE(t.expect("Connected to")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send(get + "\r");
    ASSERT_TRUE(t.expect(get)) << t.text();
    for (int i = 0; i < 1000 && peer.requests().empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(peer.requests().empty()) << t.text();
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send(key::CtrlC);
    ASSERT_TRUE(t.expect("^C...")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
}

// Ctrl-C while a body is still coming: back at the prompt with the console's modes as
// they were, no part of the body left as if it were the file, and nothing of the
// request's own header lines left unfreed.
TEST(HttpRequests, InterruptedGetLeavesNoFile)
{
    HttpPeer peer({{{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly some"}, false}});
    TempDir d;
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    Pty t(o, 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    termios before = t.modes();
    interrupt_get(t, peer, "http /header:X-Test:1 get /f out.txt");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(same_modes(t.modes(), before));
    EXPECT_FALSE(exists(d.file("out.txt")));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    EXPECT_EQ(sanitizer_report(t.text()), "");
}

// Ctrl-C while a reply is awaited, before any of it came or in the middle of its body:
// the connection is dropped, and the next request goes on a new one and gets its own
// reply at once.
class HttpInterrupted : public ::testing::TestWithParam<const char *> {};

TEST_P(HttpInterrupted, NextRequestOnANewConnection)
{
    HttpPeer peer({{{GetParam()}, false}, {{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ngood"}, false}});
    TempDir d;
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    Pty t(o, 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    interrupt_get(t, peer, "http get /slow s.bin");
    ASSERT_FALSE(HasFatalFailure());
    t.send("http get /good g.bin\r");
    ASSERT_TRUE(t.expect("http get /good g.bin")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt, 8000)) << "the request waited for the old reply\n" << t.text();
    EXPECT_EQ(d.read("g.bin"), "good");
    auto reqs = peer.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].rfind("GET /good HTTP/1.1\r\n", 0), 0u) << reqs[1];
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    EXPECT_EQ(sanitizer_report(t.text()), "");
}

INSTANTIATE_TEST_SUITE_P(Scripted, HttpInterrupted,
                         ::testing::Values("", "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\nthe start"),
                         [](const auto &i) { return std::string(i.index == 0 ? "Silent" : "MidBody"); });

// The user and password of HTTP OPEN go to the host and port they were given for, also
// through a one-time URL to it; a one-time URL to another port, and the reopening of
// that connection afterwards, get none of them.
TEST(HttpRequests, CredentialsStayWithTheirServer)
{
    auto ok = [](const char *body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(std::strlen(body)) + "\r\n\r\n" + body;
    };
    HttpPeer home({{{ok("")}, true}, {{ok("y")}, true}});
    HttpPeer other({{{ok("x")}, true}, {{ok("z")}, true}});
    TempDir d;
    std::string b = "http://127.0.0.1:" + std::to_string(other.port());
    std::string a = "http://127.0.0.1:" + std::to_string(home.port());
    RunResult r = commands(d, "http /user:qzu /password:secret open 127.0.0.1 " + std::to_string(home.port()) +
                                  "\nhttp get " + b + "/x x.txt\n"
                                  "http get /z z.txt\n"
                                  "http get " + a + "/y y.txt\n"
                                  "echo [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("[0]"), std::string::npos) << r.out;
    EXPECT_EQ(d.read("x.txt") + d.read("z.txt") + d.read("y.txt"), "xzy") << r.out;
    auto theirs = other.requests(), ours = home.requests();
    ASSERT_EQ(theirs.size(), 2u) << r.out;
    for (const auto &q : theirs)
        EXPECT_EQ(q.find("Authorization"), std::string::npos) << q;
    ASSERT_EQ(ours.size(), 1u) << r.out;
    EXPECT_NE(ours[0].find("Authorization: Basic cXp1OnNlY3JldA==\r\n"), std::string::npos) << ours[0];
}
