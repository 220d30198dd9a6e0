// The FTP file commands and small subcommands against a real FTP server on loopback:
// GET, MGET, REGET, PUT, MPUT, REPUT, DELETE and MDELETE with their switches, the
// directory subcommands, and the ftp personality's file actions; received and sent
// files are compared byte for byte.
#include "tests/support/ftp_server.h"
#include "tests/support/harness.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace qztest;

std::string bytes(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i++)
        s[i] = (char)((i * 31 + seed) & 0xff);
    return s;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void put(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    chmod(path.c_str(), 0666);
}

// Runs a command file in work: logged in to the server on port, the commands, then BYE
// and EXIT.
RunResult run_logged_in(int port, const char *user, const char *pass, const TempDir &work,
                        const std::string &cmds)
{
    work.write("script.qz", "set take error off\nset transfer display none\n"
                            "ftp open 127.0.0.1 " + std::to_string(port) + " /user:" + user +
                            " /password:" + pass + "\n" + cmds + "ftp bye\nexit\n");
    RunOptions o;
    o.args = {work.file("script.qz")};
    o.cwd = work.path;
    return run(o);
}
RunResult run_logged_in(const FtpServer &srv, const TempDir &work, const std::string &cmds)
{
    return run_logged_in(srv.port, srv.user, srv.pass, work, cmds);
}

using Files = std::vector<std::pair<const char *, std::string>>;

struct SrvCase {
    const char *name;
    Files server;          // files on the server before the script
    Files local;           // files in the working directory before it
    const char *script;    // after the login
    const char *out;       // standard output contains this ("" nothing checked)
    const char *absent;    // and not this
    Files server_after;    // server files and their content afterwards ("" must not exist)
    Files local_after;     // the same for local files
};
void PrintTo(const SrvCase &c, std::ostream *os) { *os << c.name; }

const std::string kBin = bytes(70000, 7);
const std::string kHalf = kBin.substr(0, 12345);
const std::string kText = "line one\nline two\n";

// A fixture with the FTP server started for each test, or the test skipped.
template <class Base> class WithServer : public Base {
protected:
    FtpServer srv;
    void SetUp() override
    {
        std::string why;
        if (!srv.start("", &why))
            GTEST_SKIP() << why;
    }
    // Logs in, runs body and leaves, as a command file run in work.
    RunResult script(const TempDir &work, const std::string &body)
    {
        return run_logged_in(srv, work, body);
    }
};

class FtpServerCase : public WithServer<::testing::TestWithParam<SrvCase>> {};

TEST_P(FtpServerCase, Script)
{
    const SrvCase &c = GetParam();
    for (const auto &[n, t] : c.server)
        put(srv.file(n), t);
    TempDir work;
    for (const auto &[n, t] : c.local)
        put(work.file(n), t);
    RunResult r = script(work, c.script);
    ASSERT_EQ(problems(r), "");
    if (*c.out) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out << r.err;
    }
    if (*c.absent) {
        EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find(srv.pass), std::string::npos) << "password shown\n" << r.out;
    for (const auto &[n, t] : c.server_after) {
        if (t.empty())
            EXPECT_FALSE(exists(srv.file(n))) << n;
        else
            EXPECT_TRUE(slurp(srv.file(n)) == t) << n << " differs on the server\n" << r.out;
    }
    for (const auto &[n, t] : c.local_after) {
        if (t.empty())
            EXPECT_FALSE(exists(work.file(n))) << n;
        else
            EXPECT_TRUE(slurp(work.file(n)) == t) << n << " differs locally\n" << r.out;
    }
}

const SrvCase cases[] = {
    {"LoggedIn", {}, {}, "show ftp\n",
     "FTP server type:                UNIX\nLogged in as:                   qzftptest\n",
     "Not logged in", {}, {}},
    {"DirectoryToFile", {{"listed.txt", "x"}}, {}, "ftp directory > dir.out\n", "", "listed.txt", {},
     {}},
    {"GetToCommand", {{"pc.txt", "piped"}}, {}, "ftp get /binary /command pc.txt {cat > piped.out}\n",
     "", "", {}, {{"piped.out", "piped"}, {"pc.txt", ""}}},
    {"GetAsNameTemplate", {{"t1.dat", "1"}, {"t2.dat", "2"}}, {},
     "ftp mget /binary /as-name:\\v(filename).got t*.dat\n", "", "", {},
     {{"t1.dat.got", "1"}, {"t2.dat.got", "2"}}},
    {"Vdirectory", {{"v1.txt", "x"}}, {}, "ftp vdirectory\nshow status\n", " SUCCESS", "", {}, {}},
    {"GetBinaryAsName", {{"a.bin", kBin}}, {}, "ftp get /binary a.bin b.bin\nshow status\n",
     " SUCCESS", "", {}, {{"b.bin", kBin}, {"a.bin", ""}}},
    // The longest time limit is more milliseconds than an int holds: it is waited on as it is.
    {"GetUnderTheLongestTimeout", {{"lt.bin", kBin}}, {},
     "set ftp timeout 2147483647\nftp get /binary lt.bin\nshow status\n", " SUCCESS", "", {},
     {{"lt.bin", kBin}}},
    {"GetAsNameQuotingOff", {{"a.bin", kBin}}, {},
     "set command quoting off\nftp get /binary a.bin b.bin\nset command quoting on\n", "", "", {},
     {{"b.bin", kBin}, {"a.bin", ""}}},
    {"GetMissingFails", {}, {}, "ftp get /binary nothere.bin\nshow status\n", " FAILURE", "", {},
     {{"nothere.bin", ""}}},
    {"GetToScreen", {{"t.txt", kText}}, {}, "ftp get /text /to-screen t.txt\n", "line one\nline two\n",
     "", {}, {{"t.txt", ""}}},
    {"GetDeleteRemovesServerFile", {{"g.bin", kBin}}, {}, "ftp get /binary /delete g.bin\n", "", "",
     {{"g.bin", ""}}, {{"g.bin", kBin}}},
    {"MgetPattern", {{"x1.dat", "one"}, {"x2.dat", "two"}, {"y.dat", "three"}}, {},
     "ftp mget /binary x*.dat\nshow status\n", " SUCCESS", "", {},
     {{"x1.dat", "one"}, {"x2.dat", "two"}, {"y.dat", ""}}},
    {"MgetExcept", {{"x1.dat", "one"}, {"x2.dat", "two"}}, {}, "ftp mget /binary /except:x2* x*\n",
     "", "", {}, {{"x1.dat", "one"}, {"x2.dat", ""}}},
    {"MgetNamelist", {{"n1.dat", "a"}, {"n2.dat", "b"}}, {}, "ftp mget /namelist:names.txt n*\n", "",
     "", {}, {{"names.txt", "n1.dat\nn2.dat\n"}, {"n1.dat", ""}}},
    {"RegetCompletes", {{"big.bin", kBin}}, {{"big.bin", kHalf}}, "ftp reget big.bin\n", "", "", {},
     {{"big.bin", kBin}}},
    {"RegetRefusesText", {{"big.bin", kBin}}, {}, "ftp get /text /recover big.bin\n",
     "?Sorry, GET /RECOVER requires binary mode\n", "", {}, {{"big.bin", ""}}},
    {"PutBinary", {}, {{"p.bin", kBin}}, "ftp put /binary p.bin\nshow status\n", " SUCCESS", "",
     {{"p.bin", kBin}}, {}},
    {"PutAsName", {}, {{"p.txt", kText}}, "ftp put /binary p.txt q.txt\n", "", "", {{"q.txt", kText}}, {}},
    // In text mode lines go as CR LF; this server stores what it receives.
    {"PutTextSendsCrlf", {}, {{"p.txt", kText}}, "ftp put /text p.txt\n", "", "",
     {{"p.txt", "line one\r\nline two\r\n"}}, {}},
    {"MputTwo", {}, {{"m1.dat", "first"}, {"m2.dat", "second"}}, "ftp mput /binary m1.dat m2.dat\n",
     "", "", {{"m1.dat", "first"}, {"m2.dat", "second"}}, {}},
    // A backslash makes the next character part of the name: that one file goes.
    {"PutQuotedName", {}, {{"st*r", "one"}, {"stXr", "two"}, {"star", "three"}},
     "ftp put /binary st\\*r\n", "", "", {{"st*r", "one"}, {"stXr", ""}, {"star", ""}}, {}},
    {"MputQuotedNames", {}, {{"st*r", "one"}, {"stXr", "two"}, {"b\\s", "bs"}, {"bs", "plain"}},
     "ftp mput /binary st\\*r b\\\\s\n", "", "",
     {{"st*r", "one"}, {"stXr", ""}, {"b\\s", "bs"}, {"bs", ""}}, {}},
    {"PutDeleteMovesFile", {}, {{"mv.dat", "moved"}}, "ftp put /binary /delete mv.dat\n", "", "",
     {{"mv.dat", "moved"}}, {{"mv.dat", ""}}},
    {"ReputCompletes", {{"r.bin", kHalf}}, {{"r.bin", kBin}}, "ftp reput r.bin\n", "", "",
     {{"r.bin", kBin}}, {}},
    {"DeleteOne", {{"d.txt", "x"}, {"e.txt", "y"}}, {}, "ftp delete d.txt\n", "", "",
     {{"d.txt", ""}, {"e.txt", "y"}}, {}},
    // Without a name DELETE would list, and so delete, the whole directory.
    {"DeleteWithoutNameRefused", {{"d1.txt", "x"}, {"d2.txt", "y"}}, {},
     "ftp delete\nftp mdelete {}\nset get-put-remote ftp\nremote delete\nshow status\n",
     "?Filename required but not given\n", "SUCCESS", {{"d1.txt", "x"}, {"d2.txt", "y"}}, {}},
    {"RenameBracedNames", {{"r old.txt", "x"}}, {}, "ftp rename {r old.txt} {r new.txt}\nshow status\n",
     " SUCCESS", "", {{"r old.txt", ""}, {"r new.txt", "x"}}, {}},
    {"MdeletePattern", {{"k1.tmp", "1"}, {"k2.tmp", "2"}, {"keep.txt", "3"}}, {},
     "ftp mdelete *.tmp\n", "", "", {{"k1.tmp", ""}, {"k2.tmp", ""}, {"keep.txt", "3"}}, {}},
    {"MkdirCdPwd", {}, {}, "ftp mkdir sub\nftp cd sub\nftp pwd\nftp cdup\nftp directory\n", "sub", "",
     {}, {}},
    {"CdMissingFails", {}, {}, "ftp cd nowhere\nshow status\n", " FAILURE", "", {}, {}},
    {"Modtime", {{"a.bin", "z"}}, {}, "ftp modtime a.bin\n", " a.bin 2", "", {}, {}},
    {"RmdirFails", {}, {}, "ftp rmdir nowhere\nshow status\n", " FAILURE", "", {}, {}},
    {"System", {}, {}, "ftp system\n", "\nUNIX Type: L8\n", "", {}, {}},
    {"SizeShown", {{"s.bin", "12345"}}, {}, "ftp size s.bin\nshow status\n", "\n5\n SUCCESS\n", "", {}, {}},
    {"SiteHelpShown", {}, {}, "ftp site help\n", "CHMOD UMASK HELP", "", {}, {}},
    {"CheckFound", {{"c.txt", "x"}}, {}, "ftp check c.txt\nshow status\n", " SUCCESS", "", {}, {}},
    {"CheckMissing", {}, {}, "ftp check nothere.txt\nshow status\n", " FAILURE", "", {}, {}},
    {"QuoteNoop", {}, {}, "set ftp verbose-mode on\nftp quote NOOP\nshow status\n", "NOOP ok.\n SUCCESS", "",
     {}, {}},
    {"ChmodSent", {}, {{"cm.txt", "x"}}, "ftp put /binary cm.txt\nftp chmod 600 cm.txt\nshow status\n",
     " SUCCESS", "", {{"cm.txt", "x"}}, {}},
    {"MgetNlstAfterDisable", {{"z1.dat", "one"}}, {}, "ftp disable mlst\nftp mget /binary z*\n", "",
     "", {}, {{"z1.dat", "one"}}},
    {"GetListfile", {{"l1.dat", "one"}, {"l2.dat", "two"}}, {{"list.txt", "l1.dat\nl2.dat\n"}},
     "ftp mget /binary /listfile:list.txt\n", "", "", {}, {{"l1.dat", "one"}, {"l2.dat", "two"}}},
    {"GetServerRename", {{"sr.dat", "data"}}, {}, "ftp get /binary /server-rename-to:sr.done sr.dat\n",
     "", "", {{"sr.dat", ""}, {"sr.done", "data"}}, {{"sr.dat", "data"}}},
    {"GetCollisionDiscard", {{"cd.dat", "new"}}, {{"cd.dat", "old"}},
     "ftp get /binary /collision:discard cd.dat\n", "", "", {}, {{"cd.dat", "old"}}},
    {"GetCollisionOverwrite", {{"co.dat", "new"}}, {{"co.dat", "old"}},
     "ftp get /binary /collision:overwrite co.dat\n", "", "", {}, {{"co.dat", "new"}}},
    {"GetSmallerThan", {{"big.dat", kBin}, {"tiny.dat", "t"}}, {},
     "ftp mget /binary /smaller-than:100 *.dat\n", "", "", {}, {{"tiny.dat", "t"}, {"big.dat", ""}}},
    {"PutServerRename", {}, {{"pr.dat", "up"}}, "ftp put /binary /server-rename-to:pr.done pr.dat\n",
     "", "", {{"pr.dat", ""}, {"pr.done", "up"}}, {}},
    // A local file's name is one word of the send filter's command.
    {"PutFilterTakesTheNameAsOneWord", {}, {{"x;touch pwned", "alpha"}, {"x$(touch pwned)", "beta"}},
     "ftp put /binary /filter:{tr a-z A-Z < \\v(filename)} x*\n", "", "",
     {{"x;touch pwned", "ALPHA"}, {"x$(touch pwned)", "BETA"}}, {{"pwned", ""}}},
    // A group's as-name of a function of the name is taken, though the function fails before any name is set.
    {"PutAsNameFunction", {}, {{"f1.dat", "1"}, {"f2.dat", "2"}},
     "ftp put /binary /as-name:\\fbasename(\\v(filename)).up f*.dat\nshow status\n", " SUCCESS", "ERROR",
     {{"f1.dat.up", "1"}, {"f2.dat.up", "2"}}, {}},
    {"PutWildcardGroup", {}, {{"w1.dat", "1"}, {"w2.dat", "2"}}, "ftp put /binary w*.dat\n", "", "",
     {{"w1.dat", "1"}, {"w2.dat", "2"}}, {}},
    {"PutSimulateSendsNothing", {}, {{"sim.dat", "x"}}, "ftp put /binary /simulate sim.dat\n", "", "",
     {{"sim.dat", ""}}, {{"sim.dat", "x"}}},
    // Sent once, the server's copy is newer than the local file: the second is skipped.
    {"PutUpdateSkipsOlder", {}, {{"up.dat", "x"}},
     "ftp put /binary up.dat\nftp delete up.dat\nftp put /binary up.dat\n"
     "ftp put /binary /update up.dat\nshow status\n", " SUCCESS", "", {{"up.dat", "x"}}, {}},
    {"PutArray", {}, {}, "void \\fsplit(one two three,&a)\nftp put /text /array:a arr.txt\nshow status\n",
     " SUCCESS", "", {{"arr.txt", "one\r\ntwo\r\nthree\r\n"}}, {}},
    {"PutArrayMissing", {}, {}, "ftp put /array:q arr.txt\n", "?No such array: q\n", "", {{"arr.txt", ""}},
     {}},
    {"ReputNeedsSize", {}, {{"r2.bin", kBin}}, "ftp disable size\nftp reput r2.bin\n",
     "?PUT /RESTART can't be used because SIZE disabled.\n", "", {{"r2.bin", ""}}, {}},
    {"RemoteCdOverFtp", {}, {}, "ftp mkdir rsub\nset get-put-remote ftp\nremote cd rsub\nremote pwd\n",
     "/rsub", "", {}, {}},
    {"TopLevelGetRouted", {{"tg.dat", "routed"}}, {}, "set get-put-remote ftp\nget /binary tg.dat\n", "",
     "", {}, {{"tg.dat", "routed"}}},
    {"TopLevelSendRouted", {}, {{"ts.dat", "sent"}}, "set get-put-remote ftp\nsend /binary ts.dat\n", "",
     "", {{"ts.dat", "sent"}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Vsftpd, FtpServerCase, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// A server's names reach a command for the shell as one word each: an MGET into a
// command or through a filter runs nothing of them, and each file's data arrives in
// the sink named with its literal name.
struct HostileRoute {
    const char *name, *cmds;
};

class FtpHostileNames : public WithServer<::testing::TestWithParam<HostileRoute>> {};

TEST_P(FtpHostileNames, MgetIntoACommandRunsNothingOfTheNames)
{
    const char *names[] = {"qz$(touch M1)x", "qz`touch M2`x", "qz;touch M3", "qz|touch M4",
                           "qz&&touch M5", "qz'$(touch M6)'x", "qz\"$(touch M7)\"x"};
    for (const char *n : names)
        put(srv.file(n), std::string("data of ") + n);
    // A listing line cannot carry this one whole, so it is never fetched; its parts run nothing.
    put(srv.file("qz\ntouch M8"), "data");
    TempDir work;
    RunResult r = script(work, std::string(GetParam().cmds) + "\nshow status\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_NE(r.out.find(" SUCCESS"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    for (const char *m : {"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"})
        EXPECT_FALSE(exists(work.file(m))) << m << " was made by a name\n" << r.out << r.err;
    for (const char *n : names)
        EXPECT_EQ(slurp(work.file(std::string("sink-") + n)), std::string("data of ") + n) << n;
}

// The routes a name takes into the command: directly, through a macro that returns
// it, through a variable that holds a function of it.
const HostileRoute hostileroutes[] = {
    {"Command", "ftp mget /command /as-name:{cat >> sink-\\v(filename)} /binary qz*"},
    {"CommandDoubleQuoted", "ftp mget /command /as-name:{cat >> \"sink-\\v(filename)\"} /binary qz*"},
    {"FilterSingleQuoted", "ftp mget /binary /filter:{cat > 'sink-\\v(filename)'} qz*"},
    {"ReceiveFilterSetting", "set receive filter {cat > sink-\\v(filename)}\nftp mget /binary qz*"},
    {"CommandMacroReturn",
     "define qzn return \\v(filename)\nftp mget /command /as-name:{cat >> sink-\\fexecute(qzn)} /binary qz*"},
    {"CommandVariable",
     "define \\%n \\freplace(\\v(filename),@@,@)\nftp mget /command /as-name:{cat >> \"sink-\\%n\"} /binary qz*"},
    {"CommandFunction", "ftp mget /command /as-name:{cat >> sink-\\fbasename(\\v(filename))} /binary qz*"},
};

INSTANTIATE_TEST_SUITE_P(Vsftpd, FtpHostileNames, ::testing::ValuesIn(hostileroutes),
                         [](const auto &i) { return std::string(i.param.name); });

// The ftp personality: connect, log in, run the file action and exit with its status.
class FtpPersonalityServer : public WithServer<::testing::Test> {
protected:
    RunResult ftp(const TempDir &work, std::vector<std::string> tail)
    {
        RunOptions o;
        o.personality = "ftp";
        o.cwd = work.path;
        o.args = {"-Y", "-q", "-u", srv.user, "-P", srv.pass, "127.0.0.1", std::to_string(srv.port)};
        o.args.insert(o.args.end(), tail.begin(), tail.end());
        return run(o);
    }
};

TEST_F(FtpPersonalityServer, GetsThenExits)
{
    put(srv.file("one.bin"), kBin);
    TempDir work;
    RunResult r = ftp(work, {"-b", "-g", "one.bin"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(slurp(work.file("one.bin")) == kBin);
}

TEST_F(FtpPersonalityServer, MissingFileExitsOne)
{
    TempDir work;
    RunResult r = ftp(work, {"-g", "nothere.bin"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
}

// A local name that is a symbolic link out of the directory: the new name and the
// backup name are made beside the link, and what it points to is left alone; by GET in a
// session and by the ftp personality's GET (which backs up).
TEST_F(FtpPersonalityServer, CollisionWithALinkStaysBesideTheLink)
{
    put(srv.file("lnk"), "incoming\n");
    struct Way {
        const char *action;
        bool personality;
    };
    for (Way w : {Way{"rename", false}, Way{"backup", false}, Way{"backup", true}}) {
        SCOPED_TRACE(std::string(w.action) + (w.personality ? " (personality)" : ""));
        TempDir work, out;
        put(out.file("victim"), "victim\n");
        ASSERT_EQ(symlink(out.file("victim").c_str(), work.file("lnk").c_str()), 0);
        RunResult r;
        if (w.personality) {
            r = ftp(work, {"-b", "-g", "lnk"});
        } else {
            work.write("s.qz", "set take error off\nset transfer display none\nftp open 127.0.0.1 " +
                                   std::to_string(srv.port) + " /user:" + srv.user + " /password:" + srv.pass +
                                   "\nftp get /binary /collision:" + w.action + " lnk\nftp bye\nexit\n");
            RunOptions o;
            o.args = {work.file("s.qz")};
            o.cwd = work.path;
            r = run(o);
        }
        ASSERT_EQ(problems(r), "");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(slurp(out.file("victim")), "victim\n");
        EXPECT_FALSE(exists(out.file("victim.~1~"))) << r.out;
        struct stat st {};
        if (std::string(w.action) == "rename") {
            EXPECT_EQ(slurp(work.file("lnk.~1~")), "incoming\n");
        } else {
            EXPECT_EQ(slurp(work.file("lnk")), "incoming\n");
            EXPECT_TRUE(lstat(work.file("lnk.~1~").c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                << "the link itself is the backup";
        }
    }
}

// Several copies GET files to one local name in one directory at once: under rename
// and backup every file is kept whole under a name of its own.
class FtpCollidingCopies : public WithServer<::testing::TestWithParam<const char *>> {};

TEST_P(FtpCollidingCopies, EveryFileIsKeptWhole)
{
    constexpr int kCopies = 4, kFiles = 8;
    TempDir work;
    std::vector<std::string> sent;
    std::vector<std::unique_ptr<Proc>> ps;
    for (int c = 0; c < kCopies; c++) {
        std::string script = "set take error off\nset transfer display none\nftp open 127.0.0.1 " +
                             std::to_string(srv.port) + " /user:" + srv.user + " /password:" + srv.pass + "\n";
        for (int f = 0; f < kFiles; f++) {
            std::string name = "c" + std::to_string(c) + "f" + std::to_string(f);
            sent.push_back(bytes(30000 + 7 * f, 100 * c + f) + name);
            put(srv.file(name), sent.back());
            script += "ftp get /binary /collision:" + std::string(GetParam()) + " " + name + " same.bin\n";
        }
        script += "ftp bye\nexit\n";
        std::string sf = "s" + std::to_string(c) + ".qz";
        work.write(sf, script);
        RunOptions o;
        o.args = {work.file(sf)};
        o.cwd = work.path;
        o.timeout_ms = 60000;
        ps.push_back(std::make_unique<Proc>());
        ASSERT_TRUE(ps.back()->start(o));
    }
    for (auto &p : ps)
        EXPECT_EQ(p->wait_exit(60000), 0) << p->out() << p->err();
    std::multiset<std::string> kept, want(sent.begin(), sent.end());
    for (const auto &e : std::filesystem::directory_iterator(work.path)) {
        std::string name = e.path().filename().string();
        if (name.rfind("same.bin", 0) == 0)
            kept.insert(slurp(e.path().string()));
    }
    EXPECT_EQ(kept.size(), want.size());
    int lost = 0;
    for (const auto &d : want)
        lost += kept.count(d) == 1 ? 0 : 1;
    EXPECT_EQ(lost, 0) << "files lost, doubled or mixed";
}

INSTANTIATE_TEST_SUITE_P(Vsftpd, FtpCollidingCopies, ::testing::Values("rename", "backup"),
                         [](const auto &i) { return std::string(i.param); });

TEST_F(FtpPersonalityServer, PutsThenExits)
{
    TempDir work;
    put(work.file("up.bin"), kBin);
    RunResult r = ftp(work, {"-b", "-p", "up.bin"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(slurp(srv.file("up.bin")) == kBin);
}

// A file named as the shell passes it is that one file, pattern characters and all.
TEST_F(FtpPersonalityServer, PutsTheNamedFileAlone)
{
    TempDir work;
    for (const char *n : {"st*r", "stXr", "star"})
        put(work.file(n), n);
    RunResult r = ftp(work, {"-b", "-p", "st*r"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(srv.file("st*r")), "st*r");
    EXPECT_FALSE(exists(srv.file("stXr")));
    EXPECT_FALSE(exists(srv.file("star")));
}

}  // namespace

namespace {

TEST_F(FtpPersonalityServer, DirectoryIsListed)
{
    mkdir(srv.file("dir").c_str(), 0777);
    put(srv.file("dir/inside.txt"), "x");
    TempDir work;
    RunResult r = ftp(work, {"-g", "dir"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("inside.txt"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(work.file("inside.txt")));
}

TEST_F(FtpPersonalityServer, RecursiveGetsTheDirectorysFiles)
{
    mkdir(srv.file("dir").c_str(), 0777);
    put(srv.file("dir/a.dat"), "aaa");
    put(srv.file("dir/b.dat"), "bbb");
    TempDir work;
    RunResult r = ftp(work, {"-R", "-b", "-g", "dir"});
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(work.file("a.dat")), "aaa");
    EXPECT_EQ(slurp(work.file("b.dat")), "bbb");
}

TEST_F(FtpPersonalityServer, UrlDownloadsOneFile)
{
    put(srv.file("u.bin"), kBin);
    TempDir work;
    for (const char *name : {"u.bin", "missing.bin"}) {
        RunOptions o;
        o.cwd = work.path;
        o.args = {std::string("ftp://") + srv.user + ":" + srv.pass + "@127.0.0.1:" +
                            std::to_string(srv.port) + "/" + name};
        RunResult r = run(o);
        ASSERT_EQ(problems(r), "");
        EXPECT_EQ(r.status, std::string(name) == "u.bin" ? 0 : 1) << name << r.out << r.err;
        EXPECT_EQ((r.out + r.err).find(srv.pass), std::string::npos) << "password shown\n" << r.out;
    }
    EXPECT_TRUE(slurp(work.file("u.bin")) == kBin);
}

// The user, the password and the path of a URL are sent decoded: the server knows the
// user and the file only by their plain names.
TEST_F(FtpPersonalityServer, UrlEscapesAreDecoded)
{
    mkdir(srv.file("d").c_str(), 0777);
    put(srv.file("d/a b.txt"), "blank in the name");
    std::string user = srv.user, pass = srv.pass;
    user.replace(user.find('t'), 1, "%74");
    pass.replace(pass.find('-'), 1, "%2D");
    TempDir work;
    RunOptions o;
    o.cwd = work.path;
    o.args = {"ftp://" + user + ":" + pass + "@127.0.0.1:" + std::to_string(srv.port) +
              "/d/a%20b.txt"};
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(work.file("a b.txt")), "blank in the name") << r.out << r.err;
}

}  // namespace

namespace {

// A recursive send makes the local tree on the server and comes back to where it began.
// (This server's NLST does not tell directories apart, so a recursive MGET has no facts
// to descend by here.)
TEST(FtpRecursive, PutMakesTheTreeAndReturns)
{
    FtpServer srv;
    std::string why;
    if (!srv.start("", &why))
        GTEST_SKIP() << why;
    TempDir work;
    mkdir(work.file("tree").c_str(), 0777);
    mkdir(work.file("tree/sub").c_str(), 0777);
    put(work.file("tree/a.txt"), "top");
    put(work.file("tree/sub/b.txt"), "deep");
    mkdir(work.file("back").c_str(), 0777);
    RunResult r = run_logged_in(srv, work, "lcd tree\nftp put /recursive /binary *\n"
                                           "lcd ../back\nftp mget /binary *.txt\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(slurp(srv.file("a.txt")), "top") << r.out;
    EXPECT_EQ(slurp(srv.file("sub/b.txt")), "deep") << r.out;
    EXPECT_EQ(slurp(work.file("back/a.txt")), "top") << r.out;
}

// The brief transaction log names an FTP download GET and an upload PUT in its third
// field, for one file and for each file of a group.
TEST(FtpTransactionLog, BriefLinesSayGetAndPut)
{
    FtpServer srv;
    std::string why;
    if (!srv.start("", &why))
        GTEST_SKIP() << why;
    put(srv.file("down.txt"), kText);
    put(srv.file("down2.txt"), kText);
    TempDir work;
    put(work.file("up.txt"), kText);
    put(work.file("up2.txt"), kText);
    RunResult r = run_logged_in(srv, work,
                                "set transaction-log brief\nlog transactions t.log\nftp get down.txt\nftp put up.txt\n"
                                "ftp mget down*.txt\nftp mput up*.txt\nclose transactions\n");
    ASSERT_EQ(problems(r), "");
    std::vector<std::string> dirs;
    for (const auto &line : lines(slurp(work.file("t.log")))) {
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            size_t e = line.find(',', at);
            f.push_back(line.substr(at, e == std::string::npos ? e : e - at));
            if (e == std::string::npos)
                break;
            at = e + 1;
        }
        if (f.size() > 3)
            dirs.push_back(f[2] + " " + f[3].substr(f[3].rfind('/') + 1));
    }
    EXPECT_EQ(dirs, (std::vector<std::string>{"GET down.txt", "PUT up.txt", "GET down.txt", "GET down2.txt",
                                              "PUT up.txt", "PUT up2.txt"}))
        << slurp(work.file("t.log"));
}

// A recursive PUT of a tree makes every directory it meets on the server, empty ones
// too, and sends the files under their own names; the links out of the tree are
// not followed.
TEST(FtpRecursive, PutMakesEmptyDirectoriesToo)
{
    FtpServer srv;
    std::string why;
    if (!srv.start("", &why))
        GTEST_SKIP() << why;
    TempDir work;
    make_link_tree(work);
    RunResult r = run_logged_in(srv, work, "lcd tree\nftp mput /recursive /binary *\necho [\\v(status)]\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), "[0]")) << r.out;
    std::set<std::string> got = tree_of(srv.root());
    for (const char *n : {"empty/", "sub/", "sub/emptier/", "f1.txt", "sub/f2.txt", "~/inner.txt", "~qznouser9"})
        EXPECT_TRUE(got.count(n)) << n << "\n" << r.out;
    for (const char *n : {"a/", "sub/back/", "beside.txt", "qznouser9", "inner.txt"})
        EXPECT_FALSE(got.count(n)) << n << "\n" << r.out;
    EXPECT_EQ(slurp(srv.file("sub/f2.txt")), "tree/sub/f2.txt\n");
}

}  // namespace

namespace {

// At the prompt the console has the modes it had at the prompt before a transfer, after a
// GET and a PUT that complete and after a GET interrupted with Ctrl-C (the full-screen
// display must not leave its own modes behind, where bare line feeds step down the screen).
TEST(FtpAtPrompt, ConsoleModesComeBackAfterTransfers)
{
    FtpServer srv;
    std::string why;
    if (!srv.start("local_max_rate=20000\n", &why))
        GTEST_SKIP() << why;
    put(srv.file("small.bin"), kHalf);
    put(srv.file("slow.bin"), bytes(2000000, 3));
    TempDir work;
    RunOptions o;
    o.cwd = work.path;
    o.home = work.path;
    Pty t(o, 24, 80);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("ftp open 127.0.0.1 " + std::to_string(srv.port) + " /user:" + srv.user +
           " /password:" + srv.pass + "\r");
    ASSERT_TRUE(t.expect("Default transfer mode")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    termios before = t.modes();
    t.send("ftp get /binary small.bin\r");
    ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
    EXPECT_TRUE(same_modes(t.modes(), before)) << "after a whole GET";
    t.send("ftp put /binary small.bin up.bin\r");
    ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
    EXPECT_TRUE(same_modes(t.modes(), before)) << "after a PUT";
    t.send("ftp get /binary slow.bin\r");
    // Interrupted once its data comes in, however long the way there takes.
    auto receiving = [&] { return !slurp(work.file("slow.bin")).empty(); };
    for (int i = 0; i < 1000 && !receiving(); i++)
        t.expect("QZ-NEVER-SHOWN", 20);   // reading what the display shows meanwhile
    ASSERT_TRUE(receiving()) << t.text();
    t.send(key::CtrlC);
    ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
    termios after = t.modes();
    EXPECT_TRUE(same_modes(after, before)) << std::hex << "iflag " << after.c_iflag << " for "
                                           << before.c_iflag << ", oflag " << after.c_oflag
                                           << " for " << before.c_oflag;
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    EXPECT_EQ(sanitizer_report(t.text()), "");
    EXPECT_TRUE(slurp(work.file("small.bin")) == kHalf);
    EXPECT_TRUE(slurp(srv.file("up.bin")) == kHalf);
}

}  // namespace

namespace {

// Against a server that refuses to list a file name ("550 Can't check for file
// existence" to MLSD and NLST with a name): a plain name is acted on by name and the
// server's reply decides, a pattern it would not list fails the command, and MLSD stays
// in use after such a refusal.
struct RefusalCase {
    const char *name;
    Files server;
    const char *script;     // after the login
    const char *status;     // the line "[0]" or "[1]" echoed after it
    const char *out;        // the output holds this ("" nothing checked)
    Files server_after;     // "" must not exist
    Files local_after;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class FtpListingRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(FtpListingRefused, Script)
{
    const RefusalCase &c = GetParam();
    FakeFtpStyle style;
    style.refuses_named_listing = true;
    FakeFtp srv(style);
    ASSERT_GT(srv.port(), 0);
    for (const auto &[n, t] : c.server)
        srv.put(n, t);
    TempDir work;
    RunResult r = run_logged_in(srv.port(), "u", "p", work, std::string(c.script) + "echo [\\v(status)]\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), c.status)) << r.out << r.err;
    if (*c.out) {
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
    for (const auto &[n, t] : c.server_after)
        EXPECT_EQ(srv.has(n) ? srv.get(n) : "", t) << n;
    for (const auto &[n, t] : c.local_after)
        EXPECT_EQ(exists(work.file(n)) ? slurp(work.file(n)) : "", t) << n;
}

const RefusalCase refusals[] = {
    {"DeletePlainName", {{"gone.txt", "x"}, {"keep.txt", "y"}}, "ftp delete gone.txt\n", "[0]", "",
     {{"gone.txt", ""}, {"keep.txt", "y"}}, {}},
    {"DeleteMissingNameFails", {{"keep.txt", "y"}}, "ftp delete nothere.txt\n", "[1]", "",
     {{"keep.txt", "y"}}, {}},
    {"MgetPatternAfterARefusal", {{"gone.txt", "x"}, {"m1.dat", "one"}, {"m2.dat", "two"}},
     "ftp delete gone.txt\nftp mget /binary m*.dat\n", "[0]", "", {{"gone.txt", ""}},
     {{"m1.dat", "one"}, {"m2.dat", "two"}}},
    {"MgetPlainNames", {{"p1.dat", "a"}, {"p2.dat", "b"}, {"p3.dat", "c"}},
     "ftp mget /binary p1.dat p2.dat\n", "[0]", "", {}, {{"p1.dat", "a"}, {"p2.dat", "b"}, {"p3.dat", ""}}},
    {"MgetPatternRefusedFails", {{"m1.dat", "one"}}, "ftp mget /nlst /binary m*.dat\n", "[1]",
     "?Server refused the listing - \"m*.dat\"", {}, {{"m1.dat", ""}}},
    {"MdeletePatternRefusedFails", {{"k1.tmp", "1"}}, "ftp disable mlst\nftp mdelete *.tmp\n", "[1]", "",
     {{"k1.tmp", "1"}}, {}},
};
INSTANTIATE_TEST_SUITE_P(Scripted, FtpListingRefused, ::testing::ValuesIn(refusals),
                         [](const auto &i) { return std::string(i.param.name); });

// The ftp personality's -g with several plain names against that server fetches each.
TEST(FtpListingRefusedPersonality, PlainNamesAreFetched)
{
    FakeFtpStyle style;
    style.refuses_named_listing = true;
    FakeFtp srv(style);
    ASSERT_GT(srv.port(), 0);
    srv.put("g1.bin", kHalf);
    srv.put("g2.bin", "second");
    TempDir work;
    RunOptions o;
    o.personality = "ftp";
    o.cwd = work.path;
    o.args = {"-Y", "-q", "-u", "u", "-P", "p", "127.0.0.1", std::to_string(srv.port()), "-b", "-g", "g1.bin",
              "g2.bin"};
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(slurp(work.file("g1.bin")) == kHalf);
    EXPECT_EQ(slurp(work.file("g2.bin")), "second");
}

}  // namespace

namespace {

// A listed name this system cannot store (longer than a name may be, or under a
// directory that is not there) fails alone with its message, under every collision
// action, and MGET goes on to the next name.
TEST(FtpMgetUnstorableName, FailsAloneAndTheGroupGoesOn)
{
    FakeFtp srv;
    ASSERT_GT(srv.port(), 0);
    // The long name also carries a terminal's title sequence: its message shows it visibly.
    const std::string longname = "\x1b]0;T\x07" + std::string(300, 'n');
    const std::string shownname = "^[]0;T^G" + std::string(300, 'n');
    srv.put("plain1.txt", "first");
    srv.put(longname, "long");
    srv.put("okname.txt", "last");
    for (const char *col : {"backup", "rename", "overwrite"}) {
        SCOPED_TRACE(col);
        TempDir work;
        RunResult r = run_logged_in(srv.port(), "u", "p", work,
                                    std::string("ftp mget /binary /collision:") + col +
                                        " *\necho [\\v(status)]\n"
                                        "ftp get /binary /collision:" + col + " okname.txt nodir/x.txt\n");
        ASSERT_EQ(problems(r), "");
        EXPECT_NE(r.out.find("local(2): " + shownname + ": File name too long"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("local(2): nodir/x.txt: No such file or directory"), std::string::npos) << r.out;
        EXPECT_TRUE(has_line(all_lines(r), "[0]")) << r.out;
        EXPECT_EQ(slurp(work.file("plain1.txt")), "first");
        EXPECT_EQ(slurp(work.file("okname.txt")), "last");
    }
}

}  // namespace

namespace {

// The type the last TYPE command before the first RETR asked for ('A' or 'I'), or 0.
char type_of_retr(const std::vector<std::string> &cmds)
{
    char type = 0;
    for (const auto &c : cmds) {
        if (c.rfind("TYPE ", 0) == 0)
            type = c[5];
        if (c.rfind("RETR ", 0) == 0)
            return type;
    }
    return 0;
}

// A plain GET picks text or binary by the name with the patterns of the server's system
// (a VMS server's *.dat, an OS/2 one's *.obj are binary, its *.doc text); a server of no
// known type gets this system's own patterns, so that *.exe from Windows_NT stays binary.
struct TypeCase {
    const char *name;
    const char *syst;
    const char *file;
    char type;
};
void PrintTo(const TypeCase &c, std::ostream *os) { *os << c.name; }
class FtpServerTypeNames : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FtpServerTypeNames, GetPicksTheType)
{
    const TypeCase &c = GetParam();
    FakeFtpStyle style;
    style.syst = c.syst;
    FakeFtp srv(style);
    ASSERT_GT(srv.port(), 0);
    const std::string data = std::string("rec1\r\nrec2\rx\n") + '\0' + "\xff";
    srv.put(c.file, data);
    TempDir work;
    RunResult r = run_logged_in(srv.port(), "u", "p", work, std::string("ftp get ") + c.file + "\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(type_of_retr(srv.commands()), c.type) << r.out;
    if (c.type == 'I') {
        EXPECT_TRUE(slurp(work.file(c.file)) == data) << "binary data changed";
    }
}

const TypeCase typecases[] = {
    {"VmsDat", "215 VMS", "results.dat", 'I'},
    {"VmsDoc", "215 VMS", "readme.doc", 'A'},
    {"Os2Obj", "215 OS/2", "prog.obj", 'I'},
    {"Win32Com", "215 WIN32", "tool.com", 'I'},
    {"WindowsNtExe", "215 Windows_NT", "prog.exe", 'I'},
    {"UnixDoc", "215 UNIX Type: L8", "paper.doc", 'I'},
};
INSTANTIATE_TEST_SUITE_P(Scripted, FtpServerTypeNames, ::testing::ValuesIn(typecases),
                         [](const auto &i) { return std::string(i.param.name); });

// A command's /SERVER-CHARACTER-SET or /TRANSPARENT applies to the file's name as to its
// text: against a Latin-1 server the name goes in Latin-1, or as it stands.
TEST(FtpNameCharacterSets, TheCommandsSetsTranslateTheName)
{
    FakeFtp srv;
    ASSERT_GT(srv.port(), 0);
    const std::string latin = "gr\xfc\xdf" "e.txt", utf = "gr\xc3\xbc\xc3\x9f" "e.txt";
    srv.put(latin, "the Latin-1 name\n");
    srv.put(utf, "the UTF-8 name\n");
    TempDir work;
    put(work.file("\xc3\xbcn\xc3\xaf" "2.txt"), "\xc3\xbc\n");
    RunResult r = run_logged_in(
        srv.port(), "u", "p", work,
        "set file character-set utf8\n"
        "ftp get /server-character-set:latin1-iso {" + utf + "} g1.txt\n"
        "ftp put /text /server-character-set:latin1-iso \xc3\xbcn\xc3\xaf" "2.txt\n"
        "set ftp server-character-set latin1-iso\n"
        "ftp get /transparent {" + utf + "} g2.txt\n"
        "ftp get {" + utf + "} g3.txt\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(slurp(work.file("g1.txt")), "the Latin-1 name\n") << r.out;
    EXPECT_EQ(srv.get("\xfcn\xef" "2.txt"), "\xfc\n") << r.out;
    EXPECT_FALSE(srv.has("\xc3\xbcn\xc3\xaf" "2.txt"));
    EXPECT_EQ(slurp(work.file("g2.txt")), "the UTF-8 name\n") << r.out;
    EXPECT_EQ(slurp(work.file("g3.txt")), "the Latin-1 name\n") << r.out;
}

}  // namespace
