// A client copy and a server copy over a pty pair: files fetched from the server,
// commands it refuses, and the requests that end it.
#include <gtest/gtest.h>
#include <string>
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
