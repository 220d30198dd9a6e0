// The examples of the README's "Using quenzo" section, read from README.md and run as
// a user would type them, against local peers: a pty pair for the serial line, the
// system's Telnet server, a plain TCP listener, a second copy of the program, the FTP
// and web servers of the client tests, and a scripted login dialogue.  Each example's
// host names, ports, device and user are replaced by the local peer's.
#include "tests/support/ftp_server.h"
#include "tests/support/harness.h"
#include "tests/support/http_peers.h"
#include "tests/support/telnet_peer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

// Every example of README.md by name: the lines of the fenced block that follows
// each "<!-- example: name -->" marker.
std::map<std::string, std::vector<std::string>> readme_examples()
{
    std::ifstream f(std::string(QZ_SOURCE_DIR) + "/README.md");
    std::map<std::string, std::vector<std::string>> ex;
    std::string line, name;
    bool in_block = false;
    const std::string marker = "<!-- example: ";
    while (std::getline(f, line)) {
        if (in_block) {
            if (line.rfind("```", 0) == 0) {
                in_block = false;
                name.clear();
            } else {
                ex[name].push_back(line);
            }
        } else if (line.rfind(marker, 0) == 0) {
            name = line.substr(marker.size(), line.find(" -->") - marker.size());
            ex[name];
        } else if (!name.empty() && line.rfind("```", 0) == 0) {
            in_block = true;
        }
    }
    return ex;
}

// The example's lines with each placeholder replaced by the local peer's value.
std::vector<std::string> example(const std::string &name,
                                 const std::vector<std::pair<std::string, std::string>> &subs = {})
{
    static const auto all = readme_examples();
    auto it = all.find(name);
    if (it == all.end() || it->second.empty()) {
        ADD_FAILURE() << "README.md has no example \"" << name << "\"";
        return {};
    }
    std::vector<std::string> out;
    for (std::string l : it->second) {
        for (const auto &[from, to] : subs) {
            for (size_t at = l.find(from); at != std::string::npos; at = l.find(from, at + to.size()))
                l.replace(at, from.size(), to);
        }
        out.push_back(l);
    }
    return out;
}

// A shell example's command line, "$ " removed, cut into words.
std::vector<std::string> words(const std::string &shell_line)
{
    std::istringstream in(shell_line.substr(shell_line.rfind("$ ", 0) == 0 ? 2 : 0));
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const auto &l : lines)
        s += l + "\n";
    return s;
}

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Types the lines at the prompt, waiting for the prompt after each but the last.
void type_lines(Pty &t, const std::vector<std::string> &lines)
{
    for (size_t i = 0; i < lines.size(); i++) {
        t.send(lines[i] + "\r");
        if (i + 1 < lines.size()) {
            ASSERT_TRUE(t.expect(kPrompt)) << lines[i] << "\n" << t.text();
        }
    }
}

// Leaves a terminal session with the escape character and C, closes the connection
// with HANGUP, and ends the program.
void escape_and_exit(Pty &t)
{
    t.mark();
    t.send("\x1c");
    t.send("c");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("hangup\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("exit\r");
    EXPECT_GE(t.wait_exit(), 0) << t.text();
}

RunOptions in_dir(const TempDir &d)
{
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    return o;
}

std::string port_of(int p) { return std::to_string(p); }

}  // namespace

// A serial line opened at a speed, then a terminal session both ways, left with the
// escape character.
TEST(ReadmeExamples, SerialLineTerminalSession)
{
    PtyLine line;
    ASSERT_TRUE(line.open());
    TempDir d;
    Pty t(in_dir(d));
    ASSERT_TRUE(t.expect(kPrompt));
    type_lines(t, example("serial", {{"/dev/ttyUSB0", line.slave_name}}));
    ASSERT_TRUE(t.expect("Type the escape character")) << t.text();
    ASSERT_EQ(write(line.master, "from the line\r\n", 15), 15);
    EXPECT_TRUE(t.expect("from the line")) << t.text();
    t.send("typed");
    EXPECT_EQ(read_bytes(line.master, 5), "typed");
    escape_and_exit(t);
}

// TELNET to a real Telnet server: what is typed comes back through its login program.
TEST(ReadmeExamples, TelnetToAHost)
{
    Telnetd srv;
    if (!srv.start())
        GTEST_SKIP() << "no telnetd or socat (scripts/deps.sh installs them)";
    TempDir d;
    Pty t(in_dir(d));
    ASSERT_TRUE(t.expect(kPrompt));
    type_lines(t, example("telnet", {{"host.example.com", "127.0.0.1"}, {"2323", port_of(srv.port)}}));
    ASSERT_TRUE(t.expect("Connecting to")) << t.text();
    usleep(300000);
    t.mark();
    t.send("echo-me\r");
    EXPECT_TRUE(t.expect("echo-me")) << t.text();
    escape_and_exit(t);
}

// Started under the name telnet, the host and port on its command line.
TEST(ReadmeExamples, TelnetPersonality)
{
    Telnetd srv;
    if (!srv.start())
        GTEST_SKIP() << "no telnetd or socat (scripts/deps.sh installs them)";
    auto lines = example("telnet-personality",
                         {{"host.example.com", "127.0.0.1"}, {"2323", port_of(srv.port)}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(words(lines[0])[0], "ln");        // the link the harness makes itself
    auto w = words(lines[1]);
    ASSERT_EQ(w[0], "telnet");
    TempDir d;
    RunOptions o = in_dir(d);
    o.personality = "telnet";
    o.args.assign(w.begin() + 1, w.end());
    Pty t(o);
    ASSERT_TRUE(t.expect("(OK)")) << t.text();
    usleep(300000);
    t.mark();
    t.send("echo-me\r");
    EXPECT_TRUE(t.expect("echo-me")) << t.text();
    t.kill_now();
}

// A raw TCP port: no Telnet negotiation goes out, the bytes pass both ways.
TEST(ReadmeExamples, RawTcpPort)
{
    int port = 0;
    int ls = listen_local(&port);
    ASSERT_GE(ls, 0);
    TempDir d;
    Pty t(in_dir(d));
    ASSERT_TRUE(t.expect(kPrompt));
    type_lines(t, example("raw-tcp", {{"host.example.com", "127.0.0.1"}, {"7000", port_of(port)}}));
    pollfd p{ls, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    int fd = accept(ls, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(t.expect("Type the escape character")) << t.text();
    ASSERT_EQ(write(fd, "raw hello\r\n", 11), 11);
    EXPECT_TRUE(t.expect("raw hello")) << t.text();
    t.send("xyz");
    EXPECT_EQ(read_bytes(fd, 3), "xyz");   // nothing before it: no Telnet option bytes
    escape_and_exit(t);
    close(fd);
    close(ls);
}

// One copy serves on a TCP port; the other sends a file, gets one back and ends it.
TEST(ReadmeExamples, FilesBetweenTwoCopies)
{
    TempDir srvdir, clidir;
    srvdir.write("notes.txt", "notes from the server\n");
    clidir.write("report.txt", "report from the client\n");
    std::string port = port_of(free_port());
    Proc server;
    RunOptions so = in_dir(srvdir);
    ASSERT_TRUE(server.start(so));
    server.send(joined(example("serve", {{"3000", port}})));
    server.close_input();
    // No probe connection here: the first caller is the one it serves.
    ASSERT_TRUE(server.expect("Waiting to Accept", 10000)) << server.out();
    RunOptions co = in_dir(clidir);
    co.input = joined(example("client", {{"host.example.com", "127.0.0.1"}, {"3000", port}})) +
               "exit \\v(status)\n";
    RunResult r = run(co);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(slurp(srvdir.file("report.txt")), "report from the client\n") << r.out << server.out();
    EXPECT_EQ(slurp(clidir.file("notes.txt")), "notes from the server\n") << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GE(server.wait_exit(10000), 0) << server.out();
}

// FTP from the shell as a URL (the password asked for) and from inside the program.
TEST(ReadmeExamples, FtpFetches)
{
    FtpServer srv;
    std::string why;
    if (!srv.start("", &why))
        GTEST_SKIP() << why;
    mkdir(srv.file("pub").c_str(), 0777);
    std::ofstream(srv.file("pub/notes.txt")) << "notes by ftp\n";
    const std::vector<std::pair<std::string, std::string>> subs = {
        {"alice", FtpServer::user}, {"ftp.example.com/", "127.0.0.1:" + port_of(srv.port) + "/"},
        {"ftp.example.com", "127.0.0.1 " + port_of(srv.port)}};
    {
        auto w = words(example("ftp-url", subs).at(0));
        ASSERT_EQ(w.size(), 2u);
        TempDir d;
        RunOptions o = in_dir(d);
        o.args = {w[1]};
        Pty t(o);
        ASSERT_TRUE(t.expect("Password:")) << t.text();
        t.send(std::string(FtpServer::pass) + "\r");
        EXPECT_EQ(t.wait_exit(20000), 0) << t.text();
        EXPECT_EQ(slurp(d.file("notes.txt")), "notes by ftp\n") << t.text();
    }
    {
        TempDir d;
        Pty t(in_dir(d));
        ASSERT_TRUE(t.expect(kPrompt));
        auto lines = example("ftp", subs);
        ASSERT_FALSE(lines.empty());
        t.send(lines[0] + "\r");
        ASSERT_TRUE(t.expect("Password:")) << t.text();
        t.send(std::string(FtpServer::pass) + "\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        type_lines(t, std::vector<std::string>(lines.begin() + 1, lines.end()));
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        EXPECT_EQ(slurp(d.file("notes.txt")), "notes by ftp\n") << t.text();
        t.send("exit\r");
        EXPECT_GE(t.wait_exit(), 0);
    }
}

// HTTP from the shell as a URL and from inside the program.
TEST(ReadmeExamples, HttpFetches)
{
    if (!WebServer::available())
        GTEST_SKIP() << "lighttpd is not installed (scripts/deps.sh installs it)";
    WebServer web;
    ASSERT_TRUE(web.start());
    std::ofstream(web.docs() + "/hello.txt") << "hello by http\n";
    {
        auto w = words(example("http-url", {{"www.example.com", "127.0.0.1:" + port_of(web.port)}}).at(0));
        ASSERT_EQ(w.size(), 2u);
        TempDir d;
        RunOptions o = in_dir(d);
        o.args = {w[1]};
        RunResult r = run(o);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(slurp(d.file("hello.txt")), "hello by http\n") << r.out;
    }
    {
        TempDir d;
        RunOptions o = in_dir(d);
        o.input = joined(example("http", {{"www.example.com", "127.0.0.1 " + port_of(web.port)}})) +
                  "exit \\v(status)\n";
        RunResult r = run(o);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(slurp(d.file("hello.txt")), "hello by http\n") << r.out;
    }
}

// The dialogue script as a command file, against a host that asks for a login and
// then shows a shell prompt; it ends with status 0 and the host got both answers.
TEST(ReadmeExamples, DialogueScript)
{
    int port = 0;
    int ls = listen_local(&port);
    ASSERT_GE(ls, 0);
    std::string got;
    std::thread host([&] {
        pollfd p{ls, POLLIN, 0};
        if (poll(&p, 1, 15000) != 1)
            return;
        int fd = accept(ls, nullptr, nullptr);
        auto line = [&] {
            std::string s;
            char c;
            pollfd q{fd, POLLIN, 0};
            while (poll(&q, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\r')
                s += c;
            return s;
        };
        (void)!write(fd, "\r\nlogin: ", 9);
        got = line();
        (void)!write(fd, "\r\nWelcome\r\n$ ", 13);
        got += "|" + line();
        close(fd);
    });
    TempDir d;
    d.write("login.qz", joined(example("dialogue", {{"host.example.com", "127.0.0.1"},
                                                    {"7000", port_of(port)}})));
    RunOptions o = in_dir(d);
    o.args = {d.file("login.qz")};
    RunResult r = run(o);
    host.join();
    close(ls);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(got, "alice|date");
}

// HELP on a command and SHOW of the settings answer at the prompt.
TEST(ReadmeExamples, HelpAndShow)
{
    TempDir d;
    RunOptions o = in_dir(d);
    o.input = joined(example("help"));
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("Syntax: SET LINE"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Communications Parameters:"), std::string::npos) << r.out;

    auto w = words(example("usage").at(0));
    ASSERT_EQ(w.size(), 2u);
    o.input.clear();
    o.args = {w[1]};
    r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_NE(r.out.find("Complete listing of command-line options:"), std::string::npos) << r.out;
}
