// A client copy and a server copy over a pty pair: files fetched from the server,
// commands it refuses, and the requests that end it.
#include <algorithm>
#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <csignal>
#include <sys/stat.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/harness.h"

using namespace qztest;

namespace {

// Runs a server in `srv` and a client with `client_args` in `cli` over a pty pair;
// the client must end with `client_status`; the server is stopped after it.
struct Session {
    Linked l;
    bool start(const TempDir &srv, const TempDir &cli, std::vector<std::string> srv_args,
               std::vector<std::string> client_args)
    {
        RunOptions s, c;
        s.cwd = srv.path;
        c.cwd = cli.path;
        s.timeout_ms = c.timeout_ms = 30000;
        s.args = {"-l", "{line}", "-b", "115200"};
        s.args.insert(s.args.end(), srv_args.begin(), srv_args.end());
        c.args = {"-l", "{line}", "-b", "115200"};
        c.args.insert(c.args.end(), client_args.begin(), client_args.end());
        return l.start_over_ptys(s, c);
    }
};

// A bare client written from the packet format itself, so that the server's commands
// can be sent before this program's own client commands exist: one packet at a time,
// type-1 block check, control prefix "#", no long packets, no windows.
struct Peer {
    PtyLine line;
    Proc server;
    std::string buf;

    bool start(const TempDir &dir, std::vector<std::string> extra = {}) { return start(dir.path, extra); }
    // With serve_cmd the server is entered by the SERVER command at the end of extra.
    bool start(const std::string &cwd, std::vector<std::string> extra, bool serve_cmd = false)
    {
        if (!line.open())
            return false;
        RunOptions o;
        o.cwd = cwd;
        o.timeout_ms = 30000;
        o.args = {"-l", line.slave_name, "-b", "115200"};
        o.args.insert(o.args.end(), extra.begin(), extra.end());
        if (!serve_cmd)
            o.args.push_back("-x");
        return server.start(o);
    }
    // Sends a packet; its data is prefix-encoded unless it is a parameter field.
    void send(char type, int seq, const std::string &raw, bool encode = true)
    {
        std::string data = encode ? "" : raw;
        for (char c : encode ? raw : std::string()) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 32 || u == 127)
                data += std::string("#") + static_cast<char>(u ^ 64);
            else if (c == '#')
                data += "##";
            else
                data.push_back(c);
        }
        std::string p;
        p.push_back(static_cast<char>(32 + 3 + data.size()));
        p.push_back(static_cast<char>(32 + seq));
        p.push_back(type);
        p += data;
        unsigned s = 0;
        for (unsigned char c : p)
            s += c;
        p.push_back(static_cast<char>(32 + ((s + ((s & 192) >> 6)) & 63)));
        std::string out = "\x01" + p + "\r";
        ASSERT_EQ(write(line.master, out.data(), out.size()), static_cast<ssize_t>(out.size()));
    }
    // The next packet: its type ('\0' on time-out), sequence number and data.
    char recv(int &seq, std::string &data, int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            size_t m = buf.find('\x01');
            if (m != std::string::npos && buf.size() > m + 1) {
                size_t len = static_cast<unsigned char>(buf[m + 1]) - 32;
                if (buf.size() >= m + 2 + len) {
                    seq = static_cast<unsigned char>(buf[m + 2]) - 32;
                    char type = buf[m + 3];
                    data = buf.substr(m + 4, len - 3);
                    buf.erase(0, m + 2 + len);
                    return type;
                }
            }
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            end - std::chrono::steady_clock::now()).count());
            if (left <= 0)
                return '\0';
            pollfd pf{line.master, POLLIN, 0};
            if (poll(&pf, 1, left) > 0) {
                char b[512];
                ssize_t n = read(line.master, b, sizeof b);
                if (n > 0)
                    buf.append(b, static_cast<size_t>(n));
            }
        }
    }
    static std::string decode(const std::string &d)
    {
        std::string t;
        for (size_t i = 0; i < d.size(); i++) {
            char c = d[i];
            if (c == '#' && i + 1 < d.size()) {
                char x = d[++i];
                t.push_back((x & 0x7f) >= 0x3f && (x & 0x7f) <= 0x5f ? static_cast<char>(x ^ 64) : x);
            } else {
                t.push_back(c);
            }
        }
        return t;
    }
    static std::string field(const std::string &s) { return std::string(1, static_cast<char>(32 + s.size())) + s; }
    // Sends a command packet and follows the server's answer to its end: the text of a
    // short reply or of the text transfer, or "E:" and the error message.
    std::string command(char type, const std::string &data)
    {
        std::string text, d;
        int seq = 0;
        // As a client does, the parameters are exchanged first, again after a time-out:
        // a server that has just finished a reply may have cleared its input.
        char t = '\0';
        for (int tries = 0; tries < 5 && t != 'Y'; tries++) {
            send('I', 0, "~* @-#N1", false);
            t = recv(seq, d, 2000);
        }
        if (t != 'Y')
            return "NO I ACK";
        send(type, 0, data);
        for (;;) {
            char t = recv(seq, d);
            switch (t) {
            case '\0': return "TIMEOUT";
            case 'E': return "E:" + decode(d);
            case 'Y': return decode(d);
            case 'S': send('Y', seq, "~* @-#N1", false); break;
            case 'D': text += decode(d); send('Y', seq, ""); break;
            case 'B': send('Y', seq, ""); return text;
            default: send('Y', seq, ""); break;
            }
        }
    }
};

TEST(ServerCommands, AnsweredOrRefusedByTheirPermission)
{
    TempDir srv;
    srv.write("notes.txt", "first line\nsecond line\n");
    Peer p;
    ASSERT_TRUE(p.start(srv));
    // Text goes with the protocol's CR LF line ends.
    EXPECT_EQ(p.command('G', "T" + Peer::field("notes.txt")), "first line\r\nsecond line\r\n");
    std::string help = p.command('G', "H");
    EXPECT_NE(help.find("Client Command     Status        Description"), std::string::npos) << help;
    EXPECT_NE(help.find(" REMOTE CD          Enabled"), std::string::npos) << help;
    EXPECT_EQ(help.rfind("C-Quenzo ", 0), 0u) << help;
    EXPECT_EQ(help.find("C-Quenzo C-Quenzo"), std::string::npos) << help;
    EXPECT_EQ(p.command('G', "T" + Peer::field("absent.txt")), "E:Can't type file");
    std::string mk = p.command('G', "m" + Peer::field("sub"));
    EXPECT_NE(mk.find("/sub"), std::string::npos) << mk;
    EXPECT_EQ(access(srv.file("sub").c_str(), F_OK), 0);
    std::string cd = p.command('G', "C" + Peer::field("sub"));
    EXPECT_NE(cd.find("/sub"), std::string::npos) << cd;
    EXPECT_EQ(p.command('G', "C" + Peer::field("/nonexistent/dir")), "E:Can't change directory");
    EXPECT_EQ(p.command('G', ""), "E:Badly formed server command");
    EXPECT_EQ(p.command('G', "Z"), "E:Unimplemented REMOTE command");
    EXPECT_EQ(p.command('G', "I" + Peer::field("user") + Peer::field("pw")), "E:Login ignored.");
    EXPECT_EQ(p.command('G', "X"), "E:EXIT disabled");
    EXPECT_EQ(p.command('G', "F"), "");
    // The refused commands count in the exit status as failed remote commands.
    EXPECT_EQ(p.server.wait_exit(10000), 8) << p.server.out() << p.server.err();
}

// A user name longer than 94 characters comes with a blank length and cannot be read:
// such a login is refused like a wrong one, and never taken for a logout.
TEST(ServerCommands, UnreadableUserNameIsNoLogout)
{
    TempDir srv;
    Peer p;
    ASSERT_TRUE(p.start(srv.path, {"-C", "set server login alice secret, server, exit"}, true));
    const std::string longuser = "I " + std::string(80, 'u');
    EXPECT_EQ(p.command('G', longuser), "E:Access denied.");
    EXPECT_EQ(p.command('G', "I" + Peer::field("alice") + Peer::field("secret")), "Logged in");
    EXPECT_EQ(p.command('G', longuser), "E:Already logged in.");
    EXPECT_EQ(p.command('G', "A"), srv.path);   // still logged in
    EXPECT_EQ(p.command('G', "F"), "");
    EXPECT_GE(p.server.wait_exit(10000), 0);
}

// A server on its own line is in local mode: what is enabled for the remote user only
// (deleting) is refused there, before any file is looked up.
TEST(ServerCommands, LocalModePermissions)
{
    TempDir srv;
    srv.write("keep.txt", "kept\n");
    Peer p;
    ASSERT_TRUE(p.start(srv));
    EXPECT_EQ(p.command('H', "keep.txt"), "E:Deleting files is disabled");
    EXPECT_EQ(p.command('G', "E" + Peer::field("keep.txt")), "E:REMOTE DELETE disabled");
    EXPECT_EQ(srv.read("keep.txt"), "kept\n");
    EXPECT_EQ(p.command('G', "F"), "");
    EXPECT_GE(p.server.wait_exit(10000), 0);
}

TEST(ServerMode, GetFetchesAFile)
{
    TempDir srv, cli;
    std::string text;
    for (int i = 0; i < 500; i++)
        text += "served line " + std::to_string(i) + "\n";
    srv.write("a.txt", text);
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-g", "a.txt"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_TRUE(cli.read("a.txt") == text) << "the fetched file differs";
    EXPECT_TRUE(s.l.a.running()) << "the server stays up for the next request";
}

// A wildcard fetches every match; a name with no match fails on the client and
// leaves the server serving.
TEST(ServerMode, GetWildcardAndMissingFile)
{
    TempDir srv, cli;
    srv.write("x1.dat", "one\n");
    srv.write("x2.dat", "two\n");
    srv.write("y.dat", "not asked for\n");
    {
        Session s;
        ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-g", "x*.dat"}));
        EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
        EXPECT_EQ(cli.read("x1.dat"), "one\n");
        EXPECT_EQ(cli.read("x2.dat"), "two\n");
        EXPECT_EQ(cli.read("y.dat"), "");
    }
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-g", "nothing.here"}));
    EXPECT_NE(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_TRUE(s.l.a.running());
}

TEST(ServerMode, FinishEndsTheServer)
{
    TempDir srv, cli;
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-f"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out() << s.l.a.err();
}

// ---- Every server command against a server confined to its directory ----

// The server runs in base/root with its root set there; base/secret.txt lies outside.
struct ServerCase {
    const char *name;
    const char *setup;      // commands run before serving, after the root is set
    char type;              // packet type: G generic, C host command
    std::string data;       // the packet's data
    const char *want;       // the reply must contain this; "E:" starts a refusal
    const char *gone;       // a file that must be gone after it, or null
    const char *made;       // a file that must exist after it, or null
};
void PrintTo(const ServerCase &c, std::ostream *os) { *os << c.name; }

std::string F(const std::string &s) { return Peer::field(s); }

const ServerCase server_cases[] = {
    {"Directory", "", 'G', "D" + F(""), "notes.txt", nullptr, nullptr},
    {"DirectoryOfADirectory", "", 'G', "D" + F("sub"), "sub/inner.txt", nullptr, nullptr},
    {"DirectoryWithHeading", "set options directory /heading", 'G', "D" + F("sub"),
     "Summary: 0 directories, 1 file, 6 bytes", nullptr, nullptr},
    {"DirectoryNoMatch", "", 'G', "D" + F("*.none"), "E:No files match", nullptr, nullptr},
    {"DirectoryOutsideRoot", "", 'G', "D" + F("../*"), "E:No files match", nullptr, nullptr},
    {"DirectoryDisabled", "disable directory", 'G', "D" + F(""), "E:REMOTE DIRECTORY disabled", nullptr, nullptr},
    {"Delete", "enable delete", 'G', "E" + F("junk.txt"), "deleted: junk.txt", "root/junk.txt", nullptr},
    {"DeleteSummary", "enable delete", 'G', "E" + F("junk.txt"), "1 file deleted, 5 bytes freed", nullptr, nullptr},
    {"DeleteOutsideRoot", "enable delete", 'G', "E" + F("../secret.txt"), "E:File not found", nullptr,
     "secret.txt"},
    {"DeleteDisabled", "", 'G', "E" + F("junk.txt"), "E:REMOTE DELETE disabled", nullptr, "root/junk.txt"},
    {"Type", "", 'G', "T" + F("notes.txt"), "first line\r\nsecond line\r\n", nullptr, nullptr},
    {"TypeOutsideRoot", "", 'G', "T" + F("../secret.txt"), "E:Can't type file", nullptr, nullptr},
    {"TypeDisabled", "disable type", 'G', "T" + F("notes.txt"), "E:REMOTE TYPE disabled", nullptr, nullptr},
    {"Help", "", 'G', "H", " REMOTE DIRECTORY   Enabled       List files on the server.", nullptr, nullptr},
    {"HelpShowsDisabled", "disable type", 'G', "H", " REMOTE TYPE        Disabled", nullptr, nullptr},
    {"Host", "-enable host", 'C', "echo served", "served\r\n", nullptr, nullptr},
    {"HostDisabled", "", 'C', "echo served", "E:REMOTE HOST disabled", nullptr, nullptr},
    {"HostRefusedInsideRoot", "enable host", 'C', "echo served", "E:REMOTE HOST disabled", nullptr, nullptr},
    {"HostUnderNopush", "-enable host, nopush", 'C', "echo served", "E:", nullptr, nullptr},
    {"Space", "-", 'G', "U", "Filesystem", nullptr, nullptr},
    {"SpaceDisabled", "disable space", 'G', "U", "E:REMOTE SPACE disabled", nullptr, nullptr},
    {"SpaceArgumentIsOneWord", "-", 'G', "U" + F(". ; touch hacked"), "touch hacked", nullptr, nullptr},
    {"WhoDisabled", "disable who", 'G', "W", "E:REMOTE WHO disabled", nullptr, nullptr},
    {"QueryVariable", "", 'G', "V" + F("Q") + F("K") + F("program"), "Quenzo", nullptr, nullptr},
    {"QueryMacro", "define greeting hello there", 'G', "V" + F("Q") + F("G") + F("greeting"), "hello there",
     nullptr, nullptr},
    {"QueryFunctionRefused", "", 'G', "V" + F("Q") + F("K") + F("\\fexec(echo)"), "E:Can't get value", nullptr,
     nullptr},
    {"QueryDisabled", "disable query", 'G', "V" + F("Q") + F("K") + F("program"), "E:REMOTE QUERY disabled",
     nullptr, nullptr},
    {"Assign", "", 'G', "V" + F("S") + F("color") + F("blue"), "", nullptr, nullptr},
    {"AssignTrapRefused", "", 'G', "V" + F("S") + F("on_exit") + F("x"), "E:REMOTE ASSIGN failed", nullptr,
     nullptr},
    {"AssignDisabled", "disable assign", 'G', "V" + F("S") + F("color") + F("blue"), "E:REMOTE ASSIGN disabled",
     nullptr, nullptr},
    {"Cd", "", 'G', "C" + F("sub"), "/root/sub", nullptr, nullptr},
    {"CdOutsideRoot", "", 'G', "C" + F(".."), "E:Can't change directory", nullptr, nullptr},
    {"CdDisabled", "disable cd", 'G', "C" + F("sub"), "E:REMOTE CD disabled", nullptr, nullptr},
    {"Pwd", "", 'G', "A", "/root", nullptr, nullptr},
    {"Mkdir", "", 'G', "m" + F("made"), "/root/made", nullptr, "root/made"},
    {"MkdirDisabled", "disable mkdir", 'G', "m" + F("made"), "E:REMOTE MKDIR disabled", nullptr, nullptr},
    {"Rmdir", "enable rmdir", 'G', "d" + F("empty"), "empty: removed", "root/empty", nullptr},
    {"RmdirDisabled", "", 'G', "d" + F("empty"), "E:REMOTE RMDIR disabled", nullptr, "root/empty"},
    {"Rename", "", 'G', "R" + F("junk.txt") + F("moved.txt"), "", "root/junk.txt", "root/moved.txt"},
    {"RenameOutOfRoot", "", 'G', "R" + F("junk.txt") + F("../out.txt"), "E:", nullptr, "root/junk.txt"},
    {"RenameDisabled", "disable rename", 'G', "R" + F("junk.txt") + F("moved.txt"), "E:REMOTE RENAME disabled",
     nullptr, "root/junk.txt"},
    {"Copy", "", 'G', "K" + F("junk.txt") + F("copied.txt"), "", nullptr, "root/copied.txt"},
    {"CopyDisabled", "disable copy", 'G', "K" + F("junk.txt") + F("copied.txt"), "E:REMOTE COPY disabled",
     nullptr, nullptr},
    {"SetWindow", "", 'G', "S" + F("406") + F("0"), "", nullptr, nullptr},
    {"SetWindowTooBig", "", 'G', "S" + F("406") + F("33"), "E:Unknown REMOTE SET parameter", nullptr, nullptr},
    {"SetBlockCheckB", "", 'G', "S" + F("400") + F("B"), "", nullptr, nullptr},
    {"SetBlockCheckFive", "", 'G', "S" + F("400") + F("5"), "E:Unknown REMOTE SET parameter", nullptr, nullptr},
    {"SetUnknownCode", "", 'G', "S" + F("999") + F("1"), "E:Unknown REMOTE SET parameter", nullptr, nullptr},
    // kept to its first digits, 99999999999 was taken as 999999999
    {"SetNumberPastAnInt", "", 'G', "S" + F("404") + F("99999999999"), "E:Unknown REMOTE SET parameter", nullptr,
     nullptr},
    {"SetCollisionOverwriteNeedsDelete", "", 'G', "S" + F("302") + F("1"), "E:Unknown REMOTE SET parameter",
     nullptr, nullptr},
    {"SetCollisionAppendNeedsDelete", "", 'G', "S" + F("302") + F("3"), "E:Unknown REMOTE SET parameter",
     nullptr, nullptr},
    {"SetCollisionWithDelete", "enable delete", 'G', "S" + F("302") + F("1"), "", nullptr, nullptr},
    {"SetDisabled", "disable set", 'G', "S" + F("406") + F("2"), "E:REMOTE SET disabled", nullptr, nullptr},
    {"Exit", "enable exit", 'G', "X", "", nullptr, nullptr},
    {"ExitDisabled", "", 'G', "X", "E:EXIT disabled", nullptr, nullptr},
    {"FinishDisabled", "disable finish", 'G', "F", "E:FINISH disabled", nullptr, nullptr},
};

class ServerTable : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerTable, ReplyOrRefusal)
{
    const ServerCase &c = GetParam();
    TempDir base;
    for (const char *d : {"root", "root/sub", "root/empty"})
        ASSERT_EQ(mkdir(base.file(d).c_str(), 0755), 0);
    base.write("secret.txt", "outside the root\n");
    base.write("root/notes.txt", "first line\nsecond line\n");
    base.write("root/junk.txt", "junk\n");
    base.write("root/sub/inner.txt", "inner\n");
    // A setup beginning with "-" runs unconfined: a root also takes shell access away.
    std::string setup = *c.setup == '-' ? std::string("set prompt >") + (c.setup[1] ? ", " : "") + (c.setup + 1)
                                        : std::string("chroot .") + (*c.setup ? ", " : "") + c.setup;
    Peer p;
    ASSERT_TRUE(p.start(base.file("root"), {"-C", setup + ", server, exit"}, true));
    std::string r = p.command(c.type, c.data);
    std::string want = c.want;
    if (want.empty() || want == "E:") {
        EXPECT_EQ(r.substr(0, 2) == "E:", want == "E:") << r;
    } else {
        EXPECT_NE(r.find(want), std::string::npos) << r;
    }
    if (c.gone) {
        EXPECT_NE(access(base.file(c.gone).c_str(), F_OK), 0) << c.gone;
    }
    if (c.made) {
        EXPECT_EQ(access(base.file(c.made).c_str(), F_OK), 0) << c.made;
    }
    EXPECT_NE(access(base.file("root/hacked").c_str(), F_OK), 0);
    EXPECT_EQ(base.read("secret.txt"), "outside the root\n");
    if (p.server.running()) {
        p.command('G', "F");
        p.server.wait_exit(10000);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ServerTable, ::testing::ValuesIn(server_cases),
                         [](const ::testing::TestParamInfo<ServerCase> &i) { return std::string(i.param.name); });

// Sparse files whose sizes add up past the largest number: the server's byte totals
// stay at it rather than wrap round to a negative count.
TEST(ServerMode, ByteTotalsPastTheLargestNumberStayAtIt)
{
    SmallDisk disk("64k");
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    for (const char *f : {"a", "b"}) {
        disk.dir.write(f, "");
        ASSERT_EQ(truncate(disk.dir.file(f).c_str(), INT64_MAX), 0) << strerror(errno);
    }
    Peer p;
    ASSERT_TRUE(p.start(disk.dir.path, {"-C", "chroot ., set options directory /heading, enable delete, server, exit"},
                        true));
    std::string r = p.command('G', "D" + F(""));
    EXPECT_NE(r.find("Summary: 0 directories, 2 files, 9223372036854775807 bytes"), std::string::npos) << r;
    r = p.command('G', "E" + F("*"));
    EXPECT_NE(r.find("2 files deleted, 9223372036854775807 bytes freed"), std::string::npos) << r;
    if (p.server.running()) {
        p.command('G', "F");
        p.server.wait_exit(10000);
    }
}

// ---- The client's REMOTE commands against a server copy ----

TEST(RemoteCommands, ReplyToScreenFileAppendAndPipe)
{
    TempDir srv, cli;
    srv.write("notes.txt", "first line\nsecond line\n");
    srv.write("b.txt", "bee\n");
    cli.write("c.qz",
              "remote directory > list.txt\n"
              "remote directory b.txt >> list.txt\n"
              "remote type notes.txt | cat > piped.txt\n"
              "remote type notes.txt\n"
              "remote pwd\n"
              "rtype b.txt > b1.txt\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << "FINISH ends the server";
    std::string list = cli.read("list.txt");
    EXPECT_NE(list.find("notes.txt"), std::string::npos) << list;
    size_t first = list.find("b.txt");
    ASSERT_NE(first, std::string::npos) << list;
    EXPECT_NE(list.find("b.txt", first + 1), std::string::npos) << "appended: " << list;
    EXPECT_EQ(cli.read("piped.txt"), "first line\nsecond line\n");
    EXPECT_EQ(cli.read("b1.txt"), "bee\n");
    const std::string &out = s.l.b.out();
    EXPECT_NE(out.find("second line"), std::string::npos) << out;
    EXPECT_NE(out.find(srv.path), std::string::npos) << "the server's directory: " << out;
    EXPECT_EQ(out.find("bee"), std::string::npos) << "redirected replies stay off the screen";
}

// The answer to REMOTE QUERY is kept for the script in \v(query).
TEST(RemoteCommands, QueryAnswerInTheVariable)
{
    TempDir srv, cli;
    cli.write("c.qz",
              "remote query quenzo program\n"
              "echo QUERY [\\v(query)]\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0);
    EXPECT_NE(s.l.b.out().find("QUERY [C-Quenzo]"), std::string::npos) << s.l.b.out();
}

TEST(RemoteCommands, SendGetAndBye)
{
    TempDir srv, cli;
    srv.write("g1.dat", "one\n");
    srv.write("g2.dat", "two\n");
    cli.write("up.txt", "sent up\n");
    cli.write("c.qz",
              "send up.txt\n"
              "echo SENT \\v(success)\n"
              "get g*.dat\n"
              "echo GOT \\v(success)\n"
              "bye\n"
              "echo BYE \\v(success)\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-C", "enable bye, server"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << "BYE ends the server" << s.l.a.out();
    EXPECT_EQ(srv.read("up.txt"), "sent up\n");
    EXPECT_EQ(cli.read("g1.dat"), "one\n");
    EXPECT_EQ(cli.read("g2.dat"), "two\n");
}

// A server's send filter takes a name a client chose as one word, also through a
// function of the name: a client that uploads a file and fetches it back runs nothing.
TEST(RemoteCommands, SendFilterRunsNothingOfAClientsName)
{
    TempDir srv, cli;
    const char *names[] = {"q$(date>M1)x", "q;date>M3", "q|tee>M4"};
    std::string script = "set file names literal\n";
    for (int i = 0; i < 3; i++) {
        cli.write(names[i], std::string("data of ") + names[i] + "\n");
        script += std::string("send ") + names[i] + "\nget " + names[i] + " back" + std::to_string(i) + "\n";
    }
    cli.write("c.qz", script + "bye\nexit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli,
                        {"-C", "enable bye, set file names literal, set send filter {cat \\fbasename(\\v(filename))}, server"},
                        {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(cli.read("back" + std::to_string(i)), std::string("data of ") + names[i] + "\n") << names[i];
    for (const char *m : {"M1", "M3", "M4"})
        EXPECT_NE(access(srv.file(m).c_str(), F_OK), 0) << m << " was made by a name\n" << s.l.a.out();
}

// GET with options goes in O packets; a name longer than 94 characters has the
// two-character length there, which the server reads as the client wrote it.
TEST(RemoteCommands, GetWithOptionsAndALongName)
{
    TempDir srv, cli;
    const std::string name = std::string(120, 'n') + ".dat";
    srv.write(name, "long-named\n");
    cli.write("c.qz",
              "get /recover /delete " + name + "\n"
              "if success echo GOT\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-C", "enable delete, server, exit"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out();
    EXPECT_NE(s.l.b.out().find("GOT"), std::string::npos) << s.l.b.out();
    EXPECT_EQ(cli.read(name), "long-named\n");
    EXPECT_NE(access(srv.file(name).c_str(), F_OK), 0) << "deleted after sending";
}

// A remote name with a backslash reaches the server as typed, where its matcher reads
// the backslash: st\*r is the one file with a star, b\\s the file b\s. A word holding a
// variable is still evaluated. Each string lists which of the server's files are left,
// which came to the client, which a listing names.
struct RemoteNameCase {
    const char *name;
    const char *script;
    const char *left;     // server files left, of st*r stXr star b\s bs
    const char *got;      // files that came to the client
    const char *listed;   // names in list.txt
};
void PrintTo(const RemoteNameCase &c, std::ostream *os) { *os << c.name; }

const RemoteNameCase remote_name_cases[] = {
    {"DeleteStar", "remote delete st\\*r", "stXr star b\\s bs", "", ""},
    {"DeleteBackslash", "remote delete b\\\\s", "st*r stXr star bs", "", ""},
    {"DeleteVariable", "define \\%a star\nremote delete \\%a", "st*r stXr b\\s bs", "", ""},
    {"DeletePattern", "remote delete st?r", "b\\s bs", "", ""},
    {"Directory", "remote directory st\\*r > list.txt", "st*r stXr star b\\s bs", "", "st*r"},
    {"DirectoryIntoAVariable", "define \\%o list.txt\nremote directory b\\\\s > \\%o", "st*r stXr star b\\s bs",
     "", "b\\s"},
    {"Get", "get st\\*r", "st*r stXr star b\\s bs", "st*r", ""},
    {"GetDelete", "get /delete st\\*r", "stXr star b\\s bs", "st*r", ""},
    {"GetBackslashAs", "get b\\\\s copy", "st*r stXr star b\\s bs", "copy", ""},
    {"GetVariable", "define \\%a stXr\nget \\%a", "st*r stXr star b\\s bs", "stXr", ""},
    {"MgetDeleteWithAVariable", "define \\%a star\nmget /delete st\\*r \\%a", "stXr b\\s bs", "st*r star", ""},
    // The server opens these names as they come: the evaluated name is the file.
    {"TypeOpensTheName", "remote type st\\*r > list.txt", "st*r stXr star b\\s bs", "", "st*r"},
    {"RenameTakesTheName", "remote rename b\\\\s bt", "st*r stXr star bs", "", ""},
};

class RemoteNames : public ::testing::TestWithParam<RemoteNameCase> {};

TEST_P(RemoteNames, MeanTheFilesTheServerMatches)
{
    const RemoteNameCase &c = GetParam();
    const std::vector<std::string> all = {"st*r", "stXr", "star", "b\\s", "bs", "copy"};
    auto words = [](const std::string &t) {
        std::vector<std::string> v;
        std::string w;
        for (char ch : t + " ") {
            if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
                if (!w.empty())
                    v.push_back(w);
                w.clear();
            } else {
                w += ch;
            }
        }
        return v;
    };
    auto has = [&](const std::string &t, const std::string &n) {
        auto v = words(t);
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    TempDir srv, cli;
    for (size_t i = 0; i + 1 < all.size(); i++)
        srv.write(all[i], all[i] + "\n");
    cli.write("c.qz", std::string(c.script) + "\nif success echo DONE\nfinish\nexit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-C", "enable delete, server, exit"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out();
    EXPECT_NE(s.l.b.out().find("DONE"), std::string::npos) << s.l.b.out();
    std::string list = cli.read("list.txt");
    for (const std::string &n : all) {
        if (n == "copy")
            continue;
        EXPECT_EQ(access(srv.file(n).c_str(), F_OK) == 0, has(c.left, n)) << "on the server: " << n;
        if (*c.listed || !list.empty()) {
            EXPECT_EQ(has(list, n), has(c.listed, n)) << "listed: " << n << "\n" << list;
        }
    }
    for (const std::string &n : all)
        EXPECT_EQ(access(cli.file(n).c_str(), F_OK) == 0, has(c.got, n)) << "at the client: " << n;
    if (has(c.got, "copy")) {
        EXPECT_EQ(cli.read("copy"), "b\\s\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Backslashes, RemoteNames, ::testing::ValuesIn(remote_name_cases),
                         [](const ::testing::TestParamInfo<RemoteNameCase> &i) { return std::string(i.param.name); });

// A GET of a long path (without runs that repeat counts would shorten) is the first
// request of the session, sent before the packets have grown from their short start;
// it and the file header the server answers with go at the whole agreed length.
TEST(RemoteCommands, GetOfALongPathAtTheStart)
{
    TempDir srv, cli;
    std::string dir, name;
    for (int i = 0; i < 150; i++)
        dir += static_cast<char>('a' + i * 7 % 26);
    for (int i = 0; i < 120; i++)
        name += static_cast<char>('a' + i * 11 % 26);
    ASSERT_EQ(mkdir(srv.file(dir).c_str(), 0755), 0);
    srv.write(dir + "/" + name, "far down\n");
    cli.write("c.qz",
              "set streaming off\n"
              "get " + dir + "/" + name + "\n"
              "if success echo GOT\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-C", "set streaming off, set send pathnames relative, server, exit"},
                        {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out();
    EXPECT_NE(s.l.b.out().find("GOT"), std::string::npos) << s.l.b.out();
    EXPECT_EQ(cli.read(dir + "/" + name), "far down\n");   // the client's automatic path mode
}

// The server's one-packet replies go at the whole agreed length, also at the start of
// the session: REMOTE CD and REMOTE PWD of a directory whose name is longer than the
// first short packets show that name whole.
TEST(RemoteCommands, RepliesOfALongDirectoryAtTheStart)
{
    TempDir srv, cli;
    std::string a, b;
    for (int i = 0; i < 150; i++) {
        a += static_cast<char>('a' + i * 7 % 26);
        b += static_cast<char>('a' + i * 11 % 26);
    }
    ASSERT_EQ(mkdir(srv.file(a).c_str(), 0755), 0);
    ASSERT_EQ(mkdir(srv.file(a + "/" + b).c_str(), 0755), 0);
    cli.write("c.qz",
              "remote cd " + a + "/" + b + "\n"
              "echo CD \\v(status)\n"
              "remote pwd\n"
              "echo PWD \\v(status)\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0);
    const std::string out = s.l.b.out(), where = srv.file(a + "/" + b);
    EXPECT_NE(out.find("CD 0"), std::string::npos) << out;
    EXPECT_NE(out.find("PWD 0"), std::string::npos) << out;
    size_t first = out.find(where);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(where, first + 1), std::string::npos) << "shown by CD and by PWD\n" << out;
}

// A field longer than 94 characters has a blank for its length: as the last field
// of its command it is all the text after that, not an empty one (which took
// REMOTE CD home, assigned nothing and asked df for every file system).
TEST(RemoteCommands, LastFieldLongerThan94Characters)
{
    TempDir srv, cli;
    const std::string dir = std::string(120, 'd');
    const std::string value = std::string(150, 'v');
    ASSERT_EQ(mkdir(srv.file(dir).c_str(), 0755), 0);
    cli.write("c.qz",
              "remote cd " + dir + "\n"
              "remote pwd > pwd.txt\n"
              "remote assign xx " + value + "\n"
              "remote query global xx\n"
              "echo QUERY [\\v(query)]\n"
              "remote space " + srv.file(dir) + " > space.txt\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-x"}, {"-C", "take c.qz"}));
    EXPECT_EQ(s.l.b.wait_exit(30000), 0) << s.l.b.out() << s.l.b.err();
    EXPECT_EQ(s.l.a.wait_exit(30000), 0);
    EXPECT_NE(cli.read("pwd.txt").find(srv.file(dir)), std::string::npos) << cli.read("pwd.txt");
    EXPECT_NE(s.l.b.out().find("QUERY [" + value + "]"), std::string::npos) << s.l.b.out();
    std::string space = cli.read("space.txt");
    EXPECT_EQ(std::count(space.begin(), space.end(), '\n'), 2) << "one file system: " << space;
}

// A server that wants a login: the password works, and neither side's packet or
// debug log holds it.
TEST(RemoteCommands, LoginPasswordStaysOutOfPacketLogs)
{
    TempDir srv, cli;
    srv.write("notes.txt", "first line\n");
    cli.write("c.qz",
              "log packets cpk.log\n"
              "log debug cdbg.log\n"
              "remote type notes.txt\n"
              "remote login alice s3cret#pw\n"
              "remote type notes.txt > got.txt\n"
              "finish\n"
              "exit\n");
    Session s;
    ASSERT_TRUE(s.start(srv, cli, {"-C", "set server login alice s3cret#pw, log packets spk.log, log debug sdbg.log, server, exit"},
                        {"-C", "take c.qz"}));
    s.l.b.wait_exit(30000);
    EXPECT_EQ(s.l.a.wait_exit(30000), 0) << s.l.a.out();
    EXPECT_NE(s.l.b.out().find("Logged in"), std::string::npos) << s.l.b.out();
    EXPECT_EQ(cli.read("got.txt"), "first line\n") << s.l.b.out();
    std::string clog = cli.read("cpk.log"), slog = srv.read("spk.log");
    EXPECT_NE(clog.find("alice"), std::string::npos) << clog;
    EXPECT_NE(slog.find("alice"), std::string::npos) << slog;
    EXPECT_EQ(clog.find("s3cret"), std::string::npos) << clog;
    EXPECT_EQ(slog.find("s3cret"), std::string::npos) << slog;
    std::string cd = cli.read("cdbg.log");
    EXPECT_EQ(cd.find("s3cret"), std::string::npos) << cd.substr(cd.find("s3cret") > 200 ? cd.find("s3cret") - 200 : 0, 300);
    EXPECT_EQ(srv.read("sdbg.log").find("s3cret"), std::string::npos);
}

// REMOTE LOGIN without a user asks for both; the password is neither echoed nor
// written to the debug log, and goes out in the login request.
TEST(RemoteCommands, LoginAsksWithoutEchoingThePassword)
{
    TempDir dir;
    PtyLine line;
    ASSERT_TRUE(line.open());
    RunOptions o;
    o.cwd = dir.path;
    o.args = {"-l", line.slave_name, "-b", "115200", "-C", "log debug dbg.log"};
    Pty t(o);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("remote login\r");
    ASSERT_TRUE(t.expect("Username: ")) << t.text();
    t.send("alice\r");
    ASSERT_TRUE(t.expect("Password: ")) << t.text();
    t.mark();
    t.send("pw-s3cret\r");
    std::string wire;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (wire.find("alice") == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd pf{line.master, POLLIN, 0};
        if (poll(&pf, 1, 200) > 0) {
            char b[512];
            ssize_t n = read(line.master, b, sizeof b);
            if (n > 0)
                wire.append(b, static_cast<size_t>(n));
        }
        // The client opens with its parameters; a refusal makes it send the request.
        if (wire.find('I') != std::string::npos && wire.find("alice") == std::string::npos) {
            std::string e = "\x01";
            e += static_cast<char>(32 + 3 + 4);
            e += static_cast<char>(32);
            e += "Y~* @";
            unsigned sum = 0;
            for (size_t i = 1; i < e.size(); i++)
                sum += static_cast<unsigned char>(e[i]);
            e += static_cast<char>(32 + ((sum + ((sum & 192) >> 6)) & 63));
            e += "\r";
            ASSERT_EQ(write(line.master, e.data(), e.size()), static_cast<ssize_t>(e.size()));
            wire.clear();
        }
    }
    t.signal(SIGKILL);
    t.wait_exit(5000);
    EXPECT_EQ(t.text().find("pw-s3cret"), std::string::npos) << t.text();
    std::string log = dir.read("dbg.log");
    EXPECT_EQ(log.find("pw-s3cret"), std::string::npos) << log;
    EXPECT_FALSE(log.empty()) << "the debug log was written";
    EXPECT_NE(wire.find("alice"), std::string::npos) << "the login request went out";
}

// Nothing arrives: the server stops serving on its idle limit and the commands after
// SERVER go on.
TEST(ServerMode, IdleTimeoutEndsServing)
{
    TempDir srv;
    Peer p;
    ASSERT_TRUE(p.start(srv.path, {"-C", "set server idle-timeout 2, server, exit 3"}, true));
    EXPECT_EQ(p.server.wait_exit(20000), 3) << p.server.out();
    EXPECT_NE(p.server.out().find("SERVER IDLE TIMEOUT: 2 sec"), std::string::npos) << p.server.out();
}

// What REMOTE refuses before anything is sent.
const ScriptCase remote_refusals[] = {
    {"RemoteModeNeedsRedirection", "remote who\n", "?\"remote who\" has no effect in remote mode\n"},
    {"NoVerb", "remote\n", "?You must specify a command for the remote server\n"},
    {"CdupNotSupported", "remote cdup\n", "?Sorry, REMOTE CDUP not supported yet\n"},
    {"DeleteNeedsName", "remote delete\n", "?Name of remote file(s) required\n"},
    {"TypeNeedsName", "remote type > out\n", "?Remote filename required\n"},
    {"MkdirNeedsName", "remote mkdir\n", "?Name required\n"},
    {"RenameNeedsNewName", "remote rename a\n", "?Name of remote file required\n"},
    {"CopyNeedsDestination", "remote copy a\n", "?Name of remote file or directory required\n"},
    {"RedirectionNeedsFile", "remote directory >\n", "?Filename missing\n"},
    {"PipeNeedsCommand", "remote type x |  \n", "?Command missing\n"},
    {"PipeUnderNopush", "nopush\nremote type x | more\n",
     "?Sorry, access to external commands is disabled.\n"},
    {"NotConfirmed", "remote help now\n", "?Not confirmed\n"},
    {"LoginNeedsConnection", "remote login user secret\n", "?No connection\n"},
    {"LogoutNeedsConnection", "logout\n", "?No connection.\n"},
    {"ByeNeedsConnection", "bye\n", "?No connection - use EXIT to quit.\n"},
    {"FinishNeedsQuenzoProtocol", "set protocol xmodem\nfinish\n", "Sorry, FINISH only works with Quenzo protocol\n"},
    {"ServerNeedsQuenzoProtocol", "set protocol xmodem\nserver\n", "Sorry, SERVER only works with Quenzo protocol\n"},
    {"RemoteNeedsQuenzoProtocol", "set protocol xmodem\nremote help\n",
     "Sorry, REMOTE commands only work with Quenzo protocol\n"},
    {"MsendOneFileWithXmodem", "set protocol xmodem\nmsend x\n",
     "Sorry, you can only send one file at a time with XMODEM protocol\n"},
};

class RemoteRefusals : public ::testing::TestWithParam<ScriptCase> {};
// A failed command in a command file is followed by where it stood; the message leads.
TEST_P(RemoteRefusals, Message)
{
    RunResult r = run_script(std::string(GetParam().text) + "exit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out.substr(0, strlen(GetParam().out)), GetParam().out) << r.out;
}
INSTANTIATE_TEST_SUITE_P(Remote, RemoteRefusals, ::testing::ValuesIn(remote_refusals),
                         [](const ::testing::TestParamInfo<ScriptCase> &i) { return std::string(i.param.name); });

}  // namespace
