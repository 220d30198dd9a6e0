// Start-up as a user sees it: the herald, the pre-scan's options and their errors, the
// debug log from the first moment, the initialization file, service mode refused at a
// terminal, and a set-user-id copy started by a normal user.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qztest;

namespace {

constexpr const char *kVersion = "C-Quenzo 1.0.100 Dev.01, 31 Dec 2026";

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

RunOptions in(const TempDir &dir, std::vector<std::string> args)
{
    RunOptions o;
    o.args = std::move(args);
    o.cwd = dir.path;
    o.home = dir.path;
    return o;
}

}  // namespace

TEST(StartupHerald, VersionNoticesHelpLineThenPrompt)
{
    TempDir d;
    Pty t(in(d, {}));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    std::vector<std::string> l = lines(t.text());
    size_t at = 0;
    while (at < l.size() && l[at].find("C-Quenzo 1.0.100") == std::string::npos)
        at++;
    ASSERT_LT(at + 4, l.size()) << t.text();
    EXPECT_EQ(l[at], std::string(kVersion) + ", for Linux");
    EXPECT_EQ(l[at + 1], " Copyright (C) 2026, the C-Quenzo developers.");
    EXPECT_EQ(l[at + 2], " This program comes with ABSOLUTELY NO WARRANTY.");
    EXPECT_EQ(l[at + 3], "Type ? or HELP for help.");
    EXPECT_NE(l[at + 4].find(kPrompt), std::string::npos);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(StartupHerald, QuietShowsNone)
{
    TempDir d;
    Pty t(in(d, {"-q"}));
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_EQ(t.text().find("C-Quenzo 1.0.100"), std::string::npos) << t.text();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// Options the pre-scan reads: a missing or bad value ends the program with its message.
struct PrescanError {
    std::vector<std::string> args;
    const char *message;
};

void PrintTo(const PrescanError &e, std::ostream *os)
{
    for (const auto &a : e.args)
        *os << (a.size() > 20 ? a.substr(0, 20) + "..." : a) << ' ';
}

class StartupPrescanErrors : public ::testing::TestWithParam<PrescanError> {};

TEST_P(StartupPrescanErrors, MessageAndStatusOne)
{
    TempDir d;
    RunResult r = run(in(d, GetParam().args));
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(all_lines(r), GetParam().message)) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPrescanErrors,
    ::testing::Values(PrescanError{{"-y"}, "missing name in -y"},
                      PrescanError{{"-Mq", "olga"}, "invalid argument bundling"},
                      PrescanError{{"-M", "-q"}, "missing username"},
                      PrescanError{{"-M"}, "missing username"},
                      PrescanError{{"-M", std::string(257, 'u')}, "username too long"},
                      PrescanError{{"--no-such-option"}, "Extended argument error"},
                      // Never a shortened name, which would be another file.
                      PrescanError{{"-y", "/" + std::string(5000, 'y')}, "init file name too long"},
                      PrescanError{{"/" + std::string(5000, 'c')}, "command file name too long"}),
    [](const ::testing::TestParamInfo<PrescanError> &i) {
        std::string args;
        for (const auto &a : i.param.args)
            args += a.substr(0, 12) + " ";
        return case_name(i.index, args);
    });

TEST(StartupPrescan, ScriptArgumentsStopTheScan)
{
    TempDir d;
    // After "=" everything belongs to a script: this -d opens no log.
    RunOptions o = in(d, {"=", "-d"});
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    struct stat st;
    EXPECT_NE(stat(d.file("debug.log").c_str(), &st), 0);
}

TEST(StartupDebugLog, RecordsFromTheFirstMoment)
{
    TempDir d;
    RunOptions o = in(d, {"-d"});
    o.input = "echo hi\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    std::vector<std::string> l = lines(slurp(d.file("debug.log")));
    ASSERT_GT(l.size(), 5u);
    EXPECT_TRUE(has_line(l, "CMSTATS[10]=1"));                       // label[text]=number
    EXPECT_EQ(l[0], std::string("Debug Log [") + kVersion + "]");   // label and [text]
    EXPECT_TRUE(has_line(l, " Linux"));                              // label alone
    EXPECT_TRUE(has_line(l, "build target[linux]"));
    EXPECT_TRUE(has_line(l, "byteorder=1"));                         // label=number
    EXPECT_TRUE(has_line(l, "Active connection: [none]"));
    EXPECT_TRUE(has_line(l, std::string("Quenzo version[") + kVersion + "]"));
    EXPECT_TRUE(has_line(l, "C-Quenzo EXIT status=0")) << slurp(d.file("debug.log"));
    // No time stamps with a single -d.
    std::regex stamp("^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9] ");
    for (const std::string &s : l)
        EXPECT_FALSE(std::regex_search(s, stamp)) << s;
}

TEST(StartupDebugLog, SecondDAddsTimeStamps)
{
    TempDir d;
    RunOptions o = in(d, {"-d", "-d"});
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    std::vector<std::string> l = lines(slurp(d.file("debug.log")));
    std::regex stamp("^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9] Quenzo version\\[");
    bool found = false;
    for (const std::string &s : l)
        found = found || std::regex_search(s, stamp);
    EXPECT_TRUE(found) << slurp(d.file("debug.log"));
}

TEST(StartupDebugLog, UnwritableLogIsReportedAndTheProgramGoesOn)
{
    TempDir d;
    ASSERT_EQ(mkdir(d.file("debug.log").c_str(), 0755), 0);   // a directory: no file can open
    RunOptions o = in(d, {"-d"});
    o.input = "echo still here\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    std::vector<std::string> l = all_lines(r);
    EXPECT_TRUE(has_line(l, "?debug.log - Is a directory")) << r.out << r.err;
    EXPECT_TRUE(has_line(l, "still here")) << r.out << r.err;
    EXPECT_EQ(r.status, 0);
}

TEST(StartupInitFile, HomeFileRunsFirst)
{
    TempDir d;
    d.write(".quezrc", "echo from the init file\n");
    RunOptions o = in(d, {});
    o.input = "echo from the input\nexit\n";
    RunResult r = run(o);
    std::vector<std::string> l = all_lines(r);
    ASSERT_TRUE(has_line(l, "from the init file")) << r.out << r.err;
    EXPECT_TRUE(has_line(l, "from the input"));
    EXPECT_LT(r.out.find("from the init file"), r.out.find("from the input"));
}

TEST(StartupInitFile, MissingNamedFileFallsBackToMyFile)
{
    TempDir d;
    d.write(".myquezrc", "echo from my file\n");
    RunOptions o = in(d, {});
    o.env = {{"CQUENZO_INI", d.file("absent.ini")}};
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_TRUE(has_line(all_lines(r), "from my file")) << r.out << r.err;
}

// An init file in a directory too long to keep leaves \v(inidir) unknown, never a
// shortened directory that is another one.
TEST(StartupInitFile, LongDirectoryIsNotCut)
{
    TempDir d;
    std::string dir = d.path;
    for (int i = 0; i < 6; i++) {
        dir += "/" + std::string(50, 'a' + i);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    }
    std::string ini = dir + "/x.ini";
    FILE *f = fopen(ini.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("echo [\\v(inidir)]\n", f);
    fclose(f);
    RunOptions o = in(d, {"-y", ini});
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_TRUE(has_line(all_lines(r), "[]")) << r.out << r.err;
}

TEST(StartupInitFile, MissingDashYFileIsReportedAndNoneRuns)
{
    TempDir d;
    d.write(".quezrc", "echo should not run\n");
    RunOptions o = in(d, {"-y", d.file("absent.ini")});
    o.input = "exit\n";
    RunResult r = run(o);
    std::vector<std::string> l = all_lines(r);
    EXPECT_TRUE(has_line(l, "?No such file or directory - " + d.file("absent.ini"))) << r.out << r.err;
    EXPECT_FALSE(has_line(l, "should not run"));
}

TEST(StartupInitFile, DashCapitalYRunsNone)
{
    TempDir d;
    d.write(".quezrc", "echo should not run\n");
    RunOptions o = in(d, {"-Y"});
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_FALSE(has_line(all_lines(r), "should not run")) << r.out;
}

// The user's name: USER, else LOGNAME, else the password file's name for the real user
// (looked up when first needed); a name a command sets before that first need holds.
struct UserCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> env;
    std::string commands;
    std::string want;   // empty: the password file's name for this user
};

class StartupUser : public ::testing::TestWithParam<UserCase> {};

TEST_P(StartupUser, NameComesFromTheEnvironmentOrThePasswordFile)
{
    const UserCase &c = GetParam();
    std::string want = c.want;
    if (want.empty()) {
        const passwd *pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        want = pw->pw_name;
    }
    TempDir d;
    RunOptions o = in(d, {"-Y"});
    o.env = c.env;
    o.input = c.commands + "echo [\\v(userid)]\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has_line(all_lines(r), "[" + want + "]")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Names, StartupUser,
    ::testing::Values(UserCase{"PasswordFileWhenNeitherIsSet", {}, "", ""},
                      UserCase{"UserBeforeLogname", {{"USER", "alice"}, {"LOGNAME", "bob"}}, "", "alice"},
                      UserCase{"LognameWithoutUser", {{"LOGNAME", "bob"}}, "", "bob"},
                      UserCase{"EmptyUserPassedOver", {{"USER", ""}, {"LOGNAME", "bob"}}, "", "bob"},
                      UserCase{"SetBeforeFirstUseHolds", {}, "set login userid olga\n", "olga"}),
    [](const ::testing::TestParamInfo<UserCase> &i) { return std::string(i.param.name); });

TEST(StartupService, RefusedAtATerminal)
{
    TempDir d;
    Pty t(in(d, {"-A"}));
    ASSERT_TRUE(t.started());
    EXPECT_EQ(t.wait_exit(), 1);
    EXPECT_TRUE(t.expect("Internet Quenzo Service cannot be started at a terminal.")) << t.text();
}

// A throwaway user made for the test, removed afterwards.
struct ThrowawayUser {
    std::string name;
    bool made = false;
    // The process id in the name keeps concurrent test runs apart.
    explicit ThrowawayUser(const std::string &n) : name(n + std::to_string(getpid()))
    {
        std::string cmd = "useradd -M -N -s /bin/sh " + name + " >/dev/null 2>&1";
        made = std::system(cmd.c_str()) == 0;
    }
    ~ThrowawayUser()
    {
        if (made) {
            std::string cmd = "userdel " + name + " >/dev/null 2>&1";
            (void)std::system(cmd.c_str());
        }
    }
};

// Runs a copy of the program as the given user through su; returns the exit status
// and fills out with what it printed.
int run_as(const std::string &user, const std::string &program, const std::string &dir,
           std::string &out)
{
    std::string cmd = "cd " + dir + " && timeout 20 su -s /bin/sh " + user + " -c 'ASAN_OPTIONS=detect_leaks=0 " +
                      program + " -Y -d </dev/null' > " + dir + "/out.txt 2>&1";
    int st = std::system(cmd.c_str());
    out = slurp(dir + "/out.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(StartupPrivileges, SetUserIdToRootIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a set-user-id copy and a throwaway user";
    ThrowawayUser u("qzsuid1");
    if (!u.made)
        GTEST_SKIP() << "useradd is not available or not allowed here";
    TempDir d;
    chmod(d.path.c_str(), 0777);
    std::string copy = d.file("quenzo");
    std::string cp = std::string("cp ") + QZ_BINARY + " " + copy;
    ASSERT_EQ(std::system(cp.c_str()), 0);
    ASSERT_EQ(chown(copy.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
    std::string out;
    int st = run_as(u.name, copy, d.path, out);
    if (st == 126)
        GTEST_SKIP() << "this file system does not run set-user-id programs: " << out;
    EXPECT_EQ(st, 1) << out;
    EXPECT_NE(out.find("Fatal: C-Quenzo setuid to root!"), std::string::npos) << out;
}

TEST(StartupPrivileges, SetUserIdToAnotherUserRunsWithTheCallersIdentity)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a set-user-id copy and throwaway users";
    ThrowawayUser owner("qzsuid2"), caller("qzsuid3");
    if (!owner.made || !caller.made)
        GTEST_SKIP() << "useradd is not available or not allowed here";
    TempDir d;
    chmod(d.path.c_str(), 0777);
    std::string copy = d.file("quenzo");
    std::string cp = std::string("cp ") + QZ_BINARY + " " + copy + " && chown " + owner.name +
                     " " + copy + " && chmod 4755 " + copy;
    ASSERT_EQ(std::system(cp.c_str()), 0);
    std::string out;
    int st = run_as(caller.name, copy, d.path, out);
    if (st == 126)
        GTEST_SKIP() << "this file system does not run set-user-id programs: " << out;
    EXPECT_EQ(out.find("Fatal:"), std::string::npos) << out;
    // A sanitizer runtime in a set-user-id process may change the exit status after
    // the program's own exit, so the program's end is read from its debug log; the
    // log file itself shows whose identity the program used to create files.
    std::string log = slurp(d.file("debug.log"));
    EXPECT_NE(log.find("C-Quenzo EXIT status=0"), std::string::npos) << out << log;
    struct stat sb;
    ASSERT_EQ(stat(d.file("debug.log").c_str(), &sb), 0);
    struct passwd *pw = getpwnam(caller.name.c_str());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(sb.st_uid, pw->pw_uid);
}

TEST(StartupPersonality, NameComparedWholeAndWithoutCase)
{
    // Under a client's name the pre-scan stops at the first word, a host: "-d" opens
    // no log, and the host is what the client opens. Under any other name that word
    // is a script file, which does not exist.
    TempDir d;
    RunOptions o = in(d, {"somehost", "-d"});
    o.personality = "TELNET";
    o.input = "exit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), "can't open host connection")) << r.out << r.err;
    struct stat st;
    EXPECT_NE(stat(d.file("debug.log").c_str(), &st), 0);

    TempDir e;
    RunOptions p = in(e, {"somehost", "-d"});
    p.personality = "telnetx";
    p.input = "exit\n";
    r = run(p);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
}

TEST(StartupPersonality, ProtocolServerNeverReadsTheInitFile)
{
    TempDir d;
    d.write(".quezrc", "echo from the init file\n");
    RunOptions o = in(d, {});
    o.personality = "quenzo-sshsub";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_FALSE(has_line(all_lines(r), "from the init file")) << r.out << r.err;
    EXPECT_FALSE(has_line(all_lines(r), "Type ? or HELP for help."));
}

TEST(StartupPrescan, ExtendedOptionsInThePrescan)
{
    TempDir d;
    // --unbuffered is for the program entry: the pre-scan lets it pass.
    RunOptions o = in(d, {"--unbuffered"});
    o.input = "echo went on\nexit\n";
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_TRUE(has_line(all_lines(r), "went on")) << r.out << r.err;
    EXPECT_EQ(r.status, 0);
    // Written with a dash and a plus sign, help acts in the pre-scan and ends there.
    RunOptions h = in(d, {"-+help"});
    h.input = "echo should not run\n";
    r = run(h);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> l = all_lines(r);
    EXPECT_TRUE(has_line(l, "--unbuffered")) << r.out;
    EXPECT_TRUE(has_line(l, "   Force unbuffered console i/o."));
    EXPECT_FALSE(has_line(l, "should not run"));
}

TEST(StartupScript, FirstArgumentIsAScriptFile)
{
    TempDir d;
    d.write("job.qz", "echo from the script\nexit 3\n");
    d.write(".quezrc", "echo from the init file\n");
    RunResult r = run(in(d, {"job.qz"}));
    EXPECT_EQ(problems(r), "");
    std::vector<std::string> l = all_lines(r);
    EXPECT_TRUE(has_line(l, "from the init file")) << r.out << r.err;   // the init file first
    EXPECT_TRUE(has_line(l, "from the script"));
    EXPECT_LT(r.out.find("from the init file"), r.out.find("from the script"));
    EXPECT_EQ(r.status, 3);

    r = run(in(d, {"no-such-script.qz"}));
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 1);
}
