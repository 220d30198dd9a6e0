// A client copy and a server copy over a pty pair: files fetched from the server,
// commands it refuses, and the requests that end it.
#include <gtest/gtest.h>
#include <chrono>
#include <poll.h>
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

    bool start(const TempDir &dir, std::vector<std::string> extra = {})
    {
        if (!line.open())
            return false;
        RunOptions o;
        o.cwd = dir.path;
        o.timeout_ms = 30000;
        o.args = {"-l", line.slave_name, "-b", "115200"};
        o.args.insert(o.args.end(), extra.begin(), extra.end());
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

}  // namespace
