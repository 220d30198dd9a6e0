// The program as the Internet service on an accepted TCP connection: the login
// dialogue with a system user made for the test, a refused password, an anonymous
// guest confined to its root, a file sent with its transfer-log line, and the
// session-database record.
#include "tests/support/harness.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>
#include <cstring>

using namespace qztest;

namespace {

RunResult tool(const std::string &prog, std::vector<std::string> args, const std::string &in = "")
{
    RunOptions o;
    o.program = prog;
    o.args = std::move(args);
    o.input = in;
    return run(o);
}

// The account tools of a test run at once with others (ctest -j): one that finds the
// account files locked by another is tried again, a bounded number of times.
int account(const std::string &prog, std::vector<std::string> args, const std::string &in = "")
{
    int status = -1;
    // 1 and 10: the password or group file could not be updated (locked)
    for (int i = 0; i < 50 && ((status = tool(prog, args, in).status) == 1 || status == 10); i++)
        usleep(100000);
    return status;
}

// A system user with a known password, removed with its home when the object goes.
struct TestUser {
    std::string name = "qzsvc" + std::to_string(getpid() % 100000);
    std::string password = "Pa55-w0rd";
    std::string home = "/home/" + name;
    bool made = false;
    bool make()
    {
        if (geteuid() != 0 || access("/usr/sbin/useradd", X_OK) != 0)
            return false;
        account("/usr/sbin/userdel", {"-f", "-r", name});
        made = account("/usr/sbin/useradd", {"-m", "-s", "/bin/bash", name}) == 0;
        if (made && account("/usr/sbin/chpasswd", {}, name + ":" + password + "\n") != 0)
            return false;
        return made;
    }
    ~TestUser()
    {
        // -f: a session of the user that is still ending must not keep the user behind
        if (made)
            account("/usr/sbin/userdel", {"-f", "-r", name});
    }
};

// The service on one accepted connection; the test speaks for the client.
struct Service {
    TempDir dir;
    Proc proc;
    int cl = -1;
    std::string got;
    bool chrooted = false;   // a guest session: the leak check cannot read /proc there
    int life_ms = 60000;     // the copy is killed past this
    bool start(std::vector<std::string> extra = {})
    {
        int port = 0;
        int ls = listen_local(&port);
        cl = connect_local(port);
        int acc = ls >= 0 ? accept(ls, nullptr, nullptr) : -1;
        if (ls >= 0)
            close(ls);
        if (cl < 0 || acc < 0)
            return false;
        dir.write("ftpusers", "root\n");
        RunOptions o;
        o.personality = "iqsd";
        o.cwd = dir.path;
        o.home = dir.path;
        dir.write("wtmp", "");
        o.args = {"--dbfile:" + dir.file("iqsd.db"), "--xferfile:" + dir.file("xfer.log"),
                  "--userfile:" + dir.file("ftpusers"), "--wtmpfile:" + dir.file("wtmp"),
                  "--wtmplog:on", "--syslog:0"};
        o.args.insert(o.args.end(), extra.begin(), extra.end());
        o.fds = {{0, acc}, {1, acc}};
        if (chrooted) {
            const char *a = getenv("ASAN_OPTIONS");
            o.env.push_back({"ASAN_OPTIONS", std::string(a ? a : "") + ":detect_leaks=0"});
        }
        o.timeout_ms = life_ms;
        bool ok = proc.start(o);
        close(acc);
        return ok;
    }
    ~Service()
    {
        if (cl >= 0)
            close(cl);
        if (proc.wait_exit(5000) < 0)
            proc.kill_now();
    }
    void send(const std::string &line) { (void)!write(cl, (line + "\r").data(), line.size() + 1); }
    // Reads from the connection until text comes (kept in got, from the mark on).
    bool expect(const std::string &text, int ms = 10000)
    {
        for (int waited = 0; got.find(text) == std::string::npos; waited += 50) {
            if (waited > ms)
                return false;
            got += refuse_options(read_bytes(cl, 4096, 50));
        }
        return true;
    }
    void mark() { got.clear(); }
    // Gives each command at the prompt and waits for the prompt again.
    bool commands(const std::vector<std::string> &lines)
    {
        for (auto &line : lines) {
            mark();
            send(line);
            if (!expect("IQSD>"))
                return false;
        }
        return true;
    }
    // Starts the service and logs in as the user.
    bool login(const TestUser &u, std::vector<std::string> extra = {})
    {
        if (!start(std::move(extra)) || !expect("Username: "))
            return false;
        send(u.name);
        if (!expect("Password: "))
            return false;
        send(u.password);
        return expect("IQSD>");
    }
    // Starts the service confined to root and logs in as an anonymous guest.
    bool guest(const std::string &root)
    {
        chrooted = true;
        if (!start({"--root:" + root}) || !expect("Username: "))
            return false;
        send("anonymous");
        if (!expect("Enter e-mail address as Password: "))
            return false;
        send("guest@example.com");
        return expect("Anonymous login.\r\n") && expect("(/) IQSD>");
    }
    // A client that gives its user name agrees NEW-ENVIRON and sends it when asked.
    std::string env_user;
    // A client of the file-transfer option agrees it both ways, gives its start-of-packet
    // character and says its side started.
    bool xfer_option = false;
    // Like a plain client, refuses every option the service asks for or offers (but the
    // file-transfer option when xfer_option is set).
    std::string refuse_options(const std::string &in)
    {
        std::string reply, out = telnet_data(in, &reply);
        if (xfer_option) {
            const std::string wont("\xff\xfc\x2f", 3), dont("\xff\xfe\x2f", 3);
            for (size_t at; (at = reply.find(wont)) != std::string::npos;)
                reply.replace(at, 3, std::string("\xff\xfb\x2f\xff\xfa\x2f\x04\x01\xff\xf0"
                                                 "\xff\xfa\x2f\x00\xff\xf0", 16));
            for (size_t at; (at = reply.find(dont)) != std::string::npos;)
                reply.replace(at, 3, std::string("\xff\xfd\x2f", 3));
        }
        if (!env_user.empty()) {
            const std::string wont("\xff\xfc\x27", 3), send("\xff\xfa\x27\x01", 4);
            for (size_t at; (at = reply.find(wont)) != std::string::npos;)
                reply.replace(at, 3, "\xff\xfb\x27");
            if (in.find(send) != std::string::npos)
                reply += std::string("\xff\xfa\x27\x00\x00USER\x01", 10) + env_user + "\xff\xf0";
        }
        if (!reply.empty())
            (void)!write(cl, reply.data(), reply.size());
        return out;
    }
    std::string record()   // the first session record
    {
        std::string db = dir.read("iqsd.db");
        return db.size() >= 4096 ? db.substr(0, 4096) : db;
    }
};

std::string field(const std::string &rec, size_t at, size_t width)
{
    std::string f = rec.substr(at, width);
    while (!f.empty() && f.back() == ' ')
        f.pop_back();
    return f;
}

// The words of a transfer-log line after its 24-character date.
std::vector<std::string> logwords(const std::string &line)
{
    std::vector<std::string> w;
    std::string rest = line.size() > 25 ? line.substr(25) : "";
    size_t at = 0;
    while (at < rest.size()) {
        size_t sp = rest.find_first_of(" \n", at);
        w.push_back(rest.substr(at, sp - at));
        if (sp == std::string::npos)
            break;
        at = sp + 1;
    }
    while (!w.empty() && w.back().empty())
        w.pop_back();
    return w;
}

std::string slurp(const std::string &path)
{
    std::string text;
    if (FILE *fp = std::fopen(path.c_str(), "r")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, fp)) > 0)
            text.append(b, n);
        std::fclose(fp);
    }
    return text;
}


// A copy of the program that receives one file on the service connection.
// A copy of the program, in dir, on the service connection sock as its line.
RunOptions client(const TempDir &dir, int sock, std::vector<std::string> args)
{
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    o.args = {"-Y", "-l", "3"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.fds = {{3, sock}};
    o.timeout_ms = 60000;
    return o;
}

bool receive(const TempDir &into, int sock)
{
    RunOptions o = client(into, sock, {"-r"});
    o.timeout_ms = 30000;
    return run(o).status == 0;
}

}  // namespace

TEST(ServiceMode, LoginTransferLogAndSessionRecord)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    std::string data = "a file from the service\n";
    {
        std::string f = u.home + "/f.txt";
        FILE *fp = std::fopen(f.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs(data.c_str(), fp);
        std::fclose(fp);
        struct stat st;
        ASSERT_EQ(stat(u.home.c_str(), &st), 0);
        ASSERT_EQ(chown(f.c_str(), st.st_uid, st.st_gid), 0);
    }
    Service s;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.expect("Internet Quenzo Service ready at ")) << s.got;
    ASSERT_TRUE(s.expect("Username: ")) << s.got;
    s.send(u.name);
    ASSERT_TRUE(s.expect("Enter " + u.name + "'s Password: ")) << s.got;
    s.mark();
    s.send(u.password);
    ASSERT_TRUE(s.expect("User " + u.name + " logged in.\r\n")) << s.got;
    ASSERT_TRUE(s.expect("(" + u.home + "/) IQSD>")) << s.got;
    EXPECT_EQ(s.got.find(u.password), std::string::npos) << "the password is not echoed";

    std::string rec = s.record();
    ASSERT_EQ(rec.size(), 4096u);
    EXPECT_EQ(rec.substr(0, 4), "0007");   // in use, real user, logged in
    EXPECT_EQ(field(rec, 1024, 1024), u.name);
    EXPECT_EQ(field(rec, 2048, 1024), u.home);
    char len[8];
    snprintf(len, sizeof len, "%04zX", u.name.size());
    EXPECT_EQ(rec.substr(100, 4), len);
    s.mark();
    s.send("send f.txt");
    ASSERT_TRUE(s.expect("send f.txt")) << s.got;
    TempDir cli;
    EXPECT_TRUE(receive(cli, s.cl));
    EXPECT_EQ(cli.read("f.txt"), data);
    ASSERT_TRUE(s.expect("IQSD>")) << s.got;
    std::string log = s.dir.read("xfer.log");
    auto w = logwords(log);
    ASSERT_EQ(w.size(), 12u) << log;
    EXPECT_EQ(w[2], std::to_string(data.size()));
    EXPECT_EQ(w[3], u.home + "/f.txt");
    EXPECT_EQ(w[5], "_");
    EXPECT_EQ(w[6], "o");
    EXPECT_EQ(w[7], "r");
    EXPECT_EQ(w[8], u.name);
    EXPECT_EQ(w[9], "iqs");
    EXPECT_EQ(w[10], "0");
    EXPECT_EQ(w[11], "*");

    s.mark();
    s.send("http get /x");
    EXPECT_TRUE(s.expect("?The HTTP command may not be used from the IQS\r\n")) << s.got;
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0);
    EXPECT_EQ(s.record().substr(0, 4), "0002");   // freed; the real-user bit stays
    // wtmp: the login and the logout, on one line name, the logout without user and host
    std::string wt = s.dir.read("wtmp");
    ASSERT_EQ(wt.size(), 2 * sizeof(struct utmpx));
    struct utmpx in, out;
    std::memcpy(&in, wt.data(), sizeof in);
    std::memcpy(&out, wt.data() + sizeof in, sizeof out);
    EXPECT_EQ(std::string(in.ut_line).rfind("iqs_", 0), 0u);
    EXPECT_STREQ(in.ut_line, out.ut_line);
    EXPECT_EQ(std::string(in.ut_user), u.name);
    EXPECT_STREQ(out.ut_user, "");
    EXPECT_STREQ(out.ut_host, "");
}

// Three refused attempts end the session with status 1: a wrong password, a user in
// the refused-users file, a name with a capital that is no guest; the personal prompt
// names users of up to 59 characters.
TEST(ServiceMode, WrongPasswordsEndTheSession)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    Service s;
    ASSERT_TRUE(s.start());
    const std::string n59(59, 'u'), n60(60, 'u');
    const struct {
        std::string name, prompt;
    } tries[] = {{u.name, "Enter " + u.name + "'s Password: "},
                 {"root", "Enter root's Password: "},   // refused by the file
                 {"Anonymous", "Enter Anonymous's Password: "}};
    for (auto &t : tries) {
        ASSERT_TRUE(s.expect("Username: ")) << s.got;
        s.mark();
        s.send(t.name);
        ASSERT_TRUE(s.expect(t.prompt)) << s.got;
        s.send("wrong");
        ASSERT_TRUE(s.expect("Access denied.")) << s.got;
    }
    EXPECT_EQ(s.proc.wait_exit(10000), 1);
    EXPECT_EQ(s.got.find("wrong"), std::string::npos);

    Service l;
    ASSERT_TRUE(l.start());
    for (auto &t : {std::make_pair(n59, "Enter " + n59 + "'s Password: "),
                    std::make_pair(n60, std::string("Enter Password: "))}) {
        ASSERT_TRUE(l.expect("Username: ")) << l.got;
        l.mark();
        l.send(t.first);
        EXPECT_TRUE(l.expect(t.second)) << l.got;
        if (t.first == n60) {
            EXPECT_EQ(l.got.find("'s Password"), std::string::npos) << l.got;
        }
        l.send("x");
        ASSERT_TRUE(l.expect("Access denied.")) << l.got;
    }
}

TEST(ServiceMode, AnonymousGuestIsConfinedToItsRoot)
{
    if (geteuid() != 0 || tool("/usr/bin/getent", {"passwd", "ftp"}).status != 0)
        GTEST_SKIP() << "needs root and a user ftp";
    Service s;
    std::string root = s.dir.file("pub");
    mkdir(root.c_str(), 0755);
    s.dir.write("pub/a.txt", "for guests\n");
    ASSERT_TRUE(s.guest(root)) << s.got;
    s.mark();
    s.send("send a.txt");
    ASSERT_TRUE(s.expect("send a.txt")) << s.got;
    TempDir cli;
    EXPECT_TRUE(receive(cli, s.cl));
    EXPECT_EQ(cli.read("a.txt"), "for guests\n");
    ASSERT_TRUE(s.expect("IQSD>")) << s.got;
    auto w = logwords(s.dir.read("xfer.log"));
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w[3], "/a.txt");
    EXPECT_EQ(w[7], "a");
    EXPECT_EQ(w[8], "anonymous:guest@example.com");
    EXPECT_EQ(field(s.record(), 1024, 1024), "anonymous:guest@example.com");
    EXPECT_EQ(s.record().substr(0, 4), "0005");   // in use, logged in, a guest
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0) << s.proc.err();
}

// With the debug log on, the login's password stays out of it.
TEST(ServiceMode, LoginPasswordStaysOutOfTheDebugLog)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    Service s;
    ASSERT_TRUE(s.login(u, {"-d"})) << s.got;
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0);
    std::string log = s.dir.read("debug.log");
    EXPECT_NE(log.find(u.name), std::string::npos) << log;
    EXPECT_EQ(log.find(u.password), std::string::npos) << log;
}

// A client sends whole lines: each runs as it was sent. A failed or refused command
// is not offered again with its words kept, and what is left of its line does not run
// as a command of its own.
TEST(ServiceMode, EachClientLineRunsAsSent)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    std::string victim = u.home + "/victim1";
    {
        FILE *fp = std::fopen(victim.c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fputs("kept\n", fp);
        std::fclose(fp);
    }
    Service s;
    ASSERT_TRUE(s.login(u)) << s.got;
    for (const char *line : {"set command retry on", "delete nosuchfile", "type victim1",
                             "! touch QZX", "@ touch QZY", "echo next"}) {
        s.mark();
        s.send(line);
        ASSERT_TRUE(s.expect("IQSD>")) << line << ": " << s.got;
        if (std::string(line) == "type victim1") {
            EXPECT_NE(s.got.find("kept"), std::string::npos) << s.got;
        }
        if (line[0] == '!' || line[0] == '@') {
            EXPECT_NE(s.got.find("?Access to system disabled"), std::string::npos) << s.got;
        }
    }
    EXPECT_NE(s.got.find("next"), std::string::npos) << s.got;
    EXPECT_EQ(access(victim.c_str(), F_OK), 0) << "victim1 was deleted";
    EXPECT_NE(access((u.home + "/QZX").c_str(), F_OK), 0) << "the rest of a refused ! ran";
    EXPECT_NE(access((u.home + "/QZY").c_str(), F_OK), 0) << "the rest of a refused @ ran";
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0);
}

TEST(ServiceMode, RefusedGuestLinesEndThere)
{
    if (geteuid() != 0 || tool("/usr/bin/getent", {"passwd", "ftp"}).status != 0)
        GTEST_SKIP() << "needs root and a user ftp";
    Service s;
    std::string root = s.dir.file("pub");
    mkdir(root.c_str(), 0755);
    ASSERT_TRUE(s.guest(root)) << s.got;
    for (const char *line : {"mkdir set prompt X>", "run touch X", "echo next"}) {
        s.mark();
        s.send(line);
        ASSERT_TRUE(s.expect("(/) IQSD>")) << line << ": " << s.got;
    }
    EXPECT_NE(s.got.find("next"), std::string::npos) << s.got;
    EXPECT_NE(access((root + "/X").c_str(), F_OK), 0) << "the rest of a refused RUN ran";
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0) << s.proc.err();
}

// A service URL logs in with REMOTE LOGIN at the service's login prompt: the service
// checks its own user and password.
TEST(ServiceMode, ServiceUrlLogsInWithRemoteLogin)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    if (access("/usr/bin/socat", X_OK) != 0)
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    TempDir d;
    if (symlink(QZ_BINARY, d.file("iqsd").c_str()) != 0)
        FAIL() << "symlink";
    d.write("ftpusers", "root\n");
    d.write("run.sh", "#!/bin/sh\nexec " + d.file("iqsd") + " --dbfile:" + d.file("iqsd.db") +
                          " --userfile:" + d.file("ftpusers") + " --wtmplog:off --syslog:0\n");
    chmod(d.file("run.sh").c_str(), 0755);
    int port = free_port();
    RunOptions so;
    so.program = "/usr/bin/socat";
    so.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
               "EXEC:" + d.file("run.sh") + ",nofork"};
    so.cwd = d.path;
    so.timeout_ms = 60000;
    Proc srv;
    ASSERT_TRUE(srv.start(so) && wait_listening(port));
    TempDir cli;
    RunOptions o;
    o.cwd = cli.path;
    o.home = cli.path;
    o.args = {"iqsd://" + u.name + ":" + u.password + "@127.0.0.1:" + std::to_string(port) + "/x.txt",
              "-Y"};
    o.timeout_ms = 30000;
    RunResult r = run(o);
    srv.kill_now();
    EXPECT_NE(r.out.find("Logged in"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("IQSD login failed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(u.password), std::string::npos);
}

// A user name typed in part and then left: once no key has come within the limit the
// service says so and ends with status 0; typing in part changes nothing, and eight
// bytes are not too long for the field.
TEST(ServiceMode, PartTypedLoginLeftIdleEnds)
{
    Service s;
    ASSERT_TRUE(s.start({"--timeout:2"}));
    ASSERT_TRUE(s.expect("Username: ")) << s.got;
    s.mark();
    for (int i = 1; i <= 8; i++) {
        (void)!write(s.cl, "q", 1);
        ASSERT_TRUE(s.expect(std::string((size_t)i, 'q'))) << s.got;   // echoed
        usleep(500000);   // the client types slowly, within each gap of the limit
    }
    EXPECT_TRUE(s.expect("\r\nIQSD IDLE TIMEOUT: 2 sec\r\n", 20000)) << s.got;
    EXPECT_EQ(s.proc.wait_exit(10000), 0) << s.got;
    EXPECT_EQ(s.got.find("too long"), std::string::npos) << s.got;
}

// The login's time limit runs from the banner: a client that answers each prompt within
// the idle limit but not in time for the whole login gets no new attempt.
TEST(ServiceMode, LoginTimeLimitRunsFromTheBanner)
{
    Service s;
    ASSERT_TRUE(s.start({"--timeout:4"}));
    ASSERT_TRUE(s.expect("Username: ")) << s.got;
    s.mark();
    usleep(2500000);   // a slow client: within the idle limit, not within the login's
    s.send("nosuchuser9");
    ASSERT_TRUE(s.expect("Password: ")) << s.got;
    usleep(2500000);
    s.send("wrong");
    ASSERT_TRUE(s.expect("Access denied.")) << s.got;
    EXPECT_EQ(s.proc.wait_exit(15000), 1) << s.got;
    s.expect("Username: ", 200);
    EXPECT_EQ(s.got.find("Username: "), std::string::npos) << s.got;
}

// A client that answers no Telnet negotiation has its banner once the negotiation wait
// is over; from the banner on, the login lasts no longer than its limit, though the
// negotiations are still unanswered (the copy used to wait the Telnet time-out again).
TEST(ServiceMode, ClientSpeakingNoTelnetIsHeldNoLongerThanTheLogin)
{
    Service s;
    s.life_ms = 200000;
    ASSERT_TRUE(s.start({"--timeout:3"}));
    std::string raw;
    for (int waited = 0; raw.find("ready at") == std::string::npos && waited < 180000; waited += 200)
        raw += read_bytes(s.cl, 4096, 200);
    ASSERT_NE(raw.find("ready at"), std::string::npos) << raw;
    EXPECT_EQ(s.proc.wait_exit(20000), 1) << raw;
}

// The system ends a service copy in the middle of an upload: the copy ends at once with
// status 1, the partial file goes or stays as SET FILE INCOMPLETE says, the transaction
// log tells that the file did not come whole, and the session record is freed.
// Sends the service SIGTERM once the file being transferred (part, of whole bytes) holds
// part of its bytes, and waits for the service and its peer to end. The service's exit
// status, or -1 when it did not end in time.
int terminate_midway(Service &s, Proc &peer, const std::string &part, size_t whole)
{
    struct stat st {};
    for (int waited = 0; waited < 20000 && (stat(part.c_str(), &st) != 0 || st.st_size < 4096);
         waited += 20)
        usleep(20000);
    if (st.st_size < 4096 || st.st_size >= (off_t)whole) {
        ADD_FAILURE() << "the transfer was not under way: " << st.st_size << " bytes";
        return -2;
    }
    s.proc.signal(SIGTERM);
    int status = s.proc.wait_exit(10000);
    peer.wait_exit(30000);
    return status;
}

class ServiceTerminated : public ::testing::TestWithParam<const char *> {};

TEST_P(ServiceTerminated, DuringAnUpload)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    const std::string incomplete = GetParam();
    Service s;
    ASSERT_TRUE(s.login(u)) << s.got;
    ASSERT_TRUE(s.commands({"log transactions " + u.home + "/tx.log",
                            "set file incomplete " + incomplete, "set receive packet-length 94"}))
        << s.got;
    s.mark();
    s.send("receive");
    ASSERT_TRUE(s.expect("receive")) << s.got;
    TempDir cli;
    std::string data = random_bytes(8u << 20, 8);
    cli.write("big.bin", data);
    Proc sender;
    ASSERT_TRUE(sender.start(client(cli, s.cl, {"-i", "-s", "big.bin"})));
    const std::string part = u.home + "/big.bin";
    EXPECT_EQ(terminate_midway(s, sender, part, data.size()), 1);
    struct stat st {};
    bool kept = stat(part.c_str(), &st) == 0;
    EXPECT_EQ(kept, incomplete == "keep");
    if (kept) {
        EXPECT_LT(st.st_size, (off_t)data.size());
    }
    std::string tx = slurp(u.home + "/tx.log");
    EXPECT_NE(tx.find(incomplete == "keep" ? " incomplete: kept" : " incomplete: discarded"),
              std::string::npos) << tx;
    EXPECT_EQ(s.record().substr(0, 4), "0002");   // freed
}

TEST(ServiceTerminatedSending, DuringADownload)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    std::string data = random_bytes(8u << 20, 7);
    {
        FILE *fp = std::fopen((u.home + "/big.bin").c_str(), "w");
        ASSERT_NE(fp, nullptr);
        std::fwrite(data.data(), 1, data.size(), fp);
        std::fclose(fp);
    }
    Service s;
    ASSERT_TRUE(s.login(u)) << s.got;
    ASSERT_TRUE(s.commands({"log transactions " + u.home + "/tx.log", "set transaction-log brief"}))
        << s.got;
    s.mark();
    s.send("send /binary big.bin");
    ASSERT_TRUE(s.expect("send /binary big.bin")) << s.got;
    TempDir cli;
    Proc receiver;
    ASSERT_TRUE(receiver.start(client(cli, s.cl, {"-e", "94", "-r"})));
    EXPECT_EQ(terminate_midway(s, receiver, cli.file("big.bin"), data.size()), 1);
    std::string tx = slurp(u.home + "/tx.log");
    EXPECT_NE(tx.find(",SEND,"), std::string::npos) << tx;
    EXPECT_NE(tx.find(",FAILED,\"Interrupted\""), std::string::npos) << tx;
    EXPECT_EQ(s.record().substr(0, 4), "0002");   // freed
}

INSTANTIATE_TEST_SUITE_P(Incomplete, ServiceTerminated, ::testing::Values("discard", "keep"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param);
                         });

// Before any login the service stores no upload, whichever way the client starts the
// transfer: the sender is told "Login required" and nothing is written.
struct EarlyUpload {
    const char *name;
    bool option;          // the file-transfer option agreed and started
    bool request_start;   // the option's REQ-START sent first
};

class ServiceUploadBeforeLogin : public ::testing::TestWithParam<EarlyUpload> {};

TEST_P(ServiceUploadBeforeLogin, IsRefused)
{
    const EarlyUpload &c = GetParam();
    Service s;
    s.xfer_option = c.option;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.expect(c.option ? "ready at" : "Username: ")) << s.got;
    if (c.request_start) {
        const std::string req("\xff\xfa\x2f\x02\xff\xf0", 6);
        (void)!write(s.cl, req.data(), req.size());
    }
    TempDir cli;
    cli.write("up.txt", "written without an account\n");
    RunOptions o = client(cli, s.cl, {"-C", "send up.txt, echo [\\v(status)] [\\v(xfermsg)], exit"});
    o.timeout_ms = 30000;
    RunResult r = run(o);
    EXPECT_NE(r.out.find("[1] [Login required]"), std::string::npos) << r.out << r.err;
    EXPECT_NE(access(s.dir.file("up.txt").c_str(), F_OK), 0) << "the upload was stored";
    s.proc.kill_now();
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ServiceUploadBeforeLogin,
    ::testing::Values(EarlyUpload{"AtTheUsernamePrompt", false, false},
                      EarlyUpload{"AfterRequestStart", false, true},
                      EarlyUpload{"WithTheOptionStarted", true, false}),
    [](const ::testing::TestParamInfo<EarlyUpload> &i) { return std::string(i.param.name); });

// Once logged in, the same client's upload is stored in the user's directory.
TEST(ServiceMode, UploadAfterLoginIsStored)
{
    TestUser u;
    if (!u.make())
        GTEST_SKIP() << "needs root and useradd to make a test user";
    Service s;
    ASSERT_TRUE(s.login(u)) << s.got;
    TempDir cli;
    cli.write("up.txt", "written by a user\n");
    RunOptions o = client(cli, s.cl, {"-s", "up.txt"});
    o.timeout_ms = 30000;
    RunResult r = run(o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(u.home + "/up.txt"), "written by a user\n");
    s.send("exit");
    EXPECT_EQ(s.proc.wait_exit(10000), 0);
}

// REMOTE LOGIN in the service's server mode: the third refused attempt ends the session
// as at the login's prompt, so a client cannot go on guessing.
TEST(ServiceMode, RemoteLoginGuessesEndTheSession)
{
    Service s;
    s.xfer_option = true;
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.expect("ready at")) << s.got;
    TempDir cli;
    RunOptions o = client(cli, s.cl, {"-C", "remote login nosuch1 wrong, echo [\\v(status)], "
                                            "remote login nosuch1 wrong, echo [\\v(status)], "
                                            "remote login nosuch1 wrong, echo [\\v(status)], exit"});
    o.timeout_ms = 40000;
    RunResult r = run(o);
    EXPECT_NE(r.out.find("[1]\n[1]\n[1]"), std::string::npos) << r.out << r.err;
    EXPECT_GE(s.proc.wait_exit(10000), 0) << "the service went on after three refused logins";
}

// Requests a client may make before it logs in (REMOTE HELP) do not hold the service
// past the login's time limit, however often they come.
TEST(ServiceMode, RequestsBeforeLoginEndWithTheLoginsTime)
{
    Service s;
    s.xfer_option = true;
    ASSERT_TRUE(s.start({"--timeout:3"}));
    ASSERT_TRUE(s.expect("ready at")) << s.got;
    TempDir cli;
    RunOptions o = client(cli, s.cl, {"-C", "for \\%i 1 10 1 { remote help, sleep 1 }, exit"});
    o.timeout_ms = 40000;
    RunResult r = run(o);
    size_t answered = 0;
    for (size_t at = r.out.find("Client Command"); at != std::string::npos; at = r.out.find("Client Command", at + 1))
        answered++;
    EXPECT_GE(answered, 1u) << r.out << r.err;
    EXPECT_LE(answered, 6u) << "requests were served past the login's 3 s: " << r.out;
    EXPECT_GE(s.proc.wait_exit(3000), 0) << "the service outlived its login time";
}

// A guest logged in by REMOTE LOGIN has a guest's restrictions on the requests that follow.
TEST(ServiceMode, RemoteLoginGuestIsRestricted)
{
    if (geteuid() != 0 || tool("/usr/bin/getent", {"passwd", "ftp"}).status != 0)
        GTEST_SKIP() << "needs root and a user ftp";
    Service s;
    s.xfer_option = true;
    s.chrooted = true;
    std::string root = s.dir.file("pub");
    mkdir(root.c_str(), 0755);
    ASSERT_TRUE(s.start({"--root:" + root}));
    ASSERT_TRUE(s.expect("ready at")) << s.got;
    TempDir cli;
    RunOptions o = client(cli, s.cl, {"-C", "remote login anonymous guest@example.com, echo [\\v(status)], "
                                            "remote mkdir made, echo [\\v(status)] [\\v(xfermsg)], exit"});
    o.timeout_ms = 40000;
    RunResult r = run(o);
    EXPECT_NE(r.out.find("[0]\n[1] [REMOTE MKDIR disabled]"), std::string::npos) << r.out << r.err;
    EXPECT_NE(access((root + "/made").c_str(), F_OK), 0) << "a guest made a directory";
}

// A field flooded past its length at "Username: ": the refusal uses up what was typed,
// the next prompt waits for new keys, and the login's attempts and time limit end the
// copy as for any other client.
TEST(ServiceMode, FloodedLoginFieldEnds)
{
    Service s;
    ASSERT_TRUE(s.start({"--timeout:3"}));
    ASSERT_TRUE(s.expect("Username: ")) << s.got;
    s.mark();
    const std::string flood(40000, 'q');
    for (size_t at = 0; at < flood.size();) {
        ssize_t n = write(s.cl, flood.data() + at, flood.size() - at);
        if (n <= 0)
            break;
        at += (size_t)n;
        s.got += s.refuse_options(read_bytes(s.cl, 1 << 16, 10));   // keep the echo flowing
    }
    int status = -1;
    for (int waited = 0; waited < 30000 && (status = s.proc.wait_exit(100)) < 0; waited += 100)
        s.got += s.refuse_options(read_bytes(s.cl, 1 << 16, 10));
    EXPECT_GE(status, 0) << "the copy was still running";
    s.got += s.refuse_options(read_bytes(s.cl, 1 << 16, 100));
    size_t refusals = 0;
    for (size_t at = 0; (at = s.got.find("?Command too long", at)) != std::string::npos; at++)
        refusals++;
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, 3u) << "a refused field was refused again";
}

// The user name a client gives through NEW-ENVIRON is shown in the password prompt with
// its control bytes made visible; a UTF-8 character stays as it is, and so do bytes
// from 0xA0 up that start none (printable in Latin-1, no control anywhere).
TEST(ServiceMode, ClientsUserNameIsShownVisibly)
{
    Service s;
    s.env_user = "qzf42\x1b[2J\x1b]0;T\x07\x1bP1$r\x1b\\\x9b" "31m\x7f\xc3\xa9\xc0\xaf";
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.expect("'s Password: ")) << ::testing::PrintToString(s.got);
    EXPECT_NE(s.got.find("Enter qzf42^[[2J^[]0;T^G^[P1$r^[\\\\233" "31m^?\xc3\xa9\xc0\xaf's Password: "),
              std::string::npos)
        << ::testing::PrintToString(s.got);
    EXPECT_EQ(s.got.find('\x1b'), std::string::npos) << ::testing::PrintToString(s.got);
    EXPECT_EQ(s.got.find('\x9b'), std::string::npos) << ::testing::PrintToString(s.got);
}
