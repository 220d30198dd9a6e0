// The command line as a user meets it: each option's good and bad values with their
// messages and exit statuses, usage and version texts, the personalities chosen by the
// name the program is called by, "=" ending the options, and a line given with -l
// guarded by its lock file.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qztest;

namespace {

RunOptions in(const TempDir &dir, std::vector<std::string> args)
{
    RunOptions o;
    o.args = {"-Y"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.cwd = dir.path;
    o.home = dir.path;
    o.timeout_ms = 15000;
    return o;
}

bool has_text(const RunResult &r, const std::string &s)
{
    return (r.out + r.err).find(s) != std::string::npos;
}

struct OptCase {
    const char *name;
    std::vector<std::string> args;
    std::string message;   // a line of the output
    int status;
};

class CommandLineOptions : public testing::TestWithParam<OptCase> {};

TEST_P(CommandLineOptions, MessageAndStatus)
{
    const OptCase &c = GetParam();
    TempDir d;
    d.write("here.txt", "some text\n");
    mkdir(d.file("sub").c_str(), 0755);
    d.write("nopaths.qz", "set receive pathnames off\n");
    RunResult r = run(in(d, c.args));
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has_line(all_lines(r), c.message)) << "out: " << r.out << "\nerr: " << r.err;
}

const std::string longword(40, 'w');

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptions,
    testing::Values(
        OptCase{"WindowTooBig", {"-v", "32"}, "missing or bad window size", 1},
        OptCase{"WindowMissing", {"-v"}, "missing or bad window size", 1},
        OptCase{"PacketTooShort", {"-e", "10"}, "Unsupported packet length", 1},
        OptCase{"PacketTooLong", {"-e", "9025"}, "Unsupported packet length", 1},
        OptCase{"PacketMissing", {"-e"}, "missing length", 1},
        OptCase{"PacketBundled", {"-eq", "100"}, "invalid argument bundling after -e", 1},
        OptCase{"BadParity", {"-p", "x"}, "invalid parity", 1},
        OptCase{"ParityMissing", {"-p"}, "missing parity", 1},
        OptCase{"BadDelay", {"-D", "-1"}, "missing delay value", 1},
        OptCase{"DelayNotANumber", {"-D", "soon"}, "bad delay value", 1},
        OptCase{"UnsupportedSpeed", {"-b", "1234"}, "unsupported transmission rate", 1},
        OptCase{"AsNameWithoutAction", {"-a", "x"}, "-a without -s, -r, or -g", 1},
        OptCase{"AsNameMissing", {"-a"}, "missing name in -a", 1},
        // Refused before the receiver waits for anything: a file stands where a
        // directory must be made, or a directory is missing and will not be made.
        OptCase{"AsNameUnderAFile", {"-r", "-a", "here.txt/name"}, "write access to -a file denied", 1},
        OptCase{"AsNameInMissingDirWithoutPaths", {"-y", "nopaths.qz", "-r", "-a", "gone/name"},
                "write access to -a file denied", 1},
        OptCase{"ConflictingActions", {"-g", "a", "-s", "here.txt"}, "conflicting actions", 1},
        OptCase{"ServeAndReceive", {"-x", "-r"}, "conflicting actions", 1},
        OptCase{"GetMissing", {"-g"}, "missing filename for -g", 1},
        OptCase{"NoFilesToSend", {"-s", "nothing-here"}, "No files for -s", 1},
        OptCase{"TwoDashes", {"-s", "-", "-"}, "-s: too many -'s", 1},
        OptCase{"MixedDash", {"-s", "here.txt", "-"}, "invalid mixture of filenames and '-' in -s", 1},
        OptCase{"ConnectWithoutLine", {"-c"}, "-l or -j or -X required", 1},
        OptCase{"UserTooLong", {"-M", std::string(64, 'u')}, "username too long", 1},
        OptCase{"NoCommands", {"-C"}, "No commands given for -C", 1},
        OptCase{"LineMissing", {"-l"}, "communication line device name missing", 1},
        OptCase{"ModemUnknown", {"-m", "nosuchmodem"}, "unknown modem type", 1},
        OptCase{"UnknownLetter", {"-Z"}, "\"-Z\" - invalid command-line option, type \"quenzo -h\" for help", 1},
        OptCase{"StrayWordCut", {"-q", longword},
                "\"" + std::string(30, 'w') + "...\" - invalid command-line option, type \"quenzo -h\" for help", 1},
        OptCase{"ExtendedUnknown", {"--nosuchoption"}, "Extended argument error", 1},
        OptCase{"ExtendedValueMissing", {"--bannerfile"}, "Extended option error", 1},
        // A number too long for its setting is refused, never wrapped to another.
        OptCase{"ExtendedNumberTooLarge", {"--timeout:4294967296"}, "Extended argument error", 1},
        OptCase{"ExtendedLevelTooLarge", {"--syslog:4294967301"}, "Extended argument error", 1},
        OptCase{"HostCannotOpen", {"-j", "127.0.0.1"}, "can't open host connection", 1},
        // A host name cut to fit the line name would be another host.
        OptCase{"HostTooLong", {"-j", std::string(600, 'h')}, "host name too long", 1},
        OptCase{"NotATerminal", {"-l", "here.txt"}, "can't open device", 1},
        OptCase{"GoodOptionsThenCommands", {"-8", "-i", "-w", "-p", "n", "-e", "4000", "-v", "5", "-C", "echo fine, exit 3"},
                "fine", 3}),
    [](const testing::TestParamInfo<OptCase> &i) { return std::string(i.param.name); });

TEST(CommandLine, SendFromTerminalIsRefused)
{
    TempDir d;
    Pty t(in(d, {"-s", "-"}));
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.expect("sending from terminal not allowed")) << t.text();
    EXPECT_EQ(t.wait_exit(), 1);
}

TEST(CommandLine, ReceiveToTerminalNeedsLocalMode)
{
    TempDir d;
    Pty t(in(d, {"-k"}));
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.expect("unredirected -k can only be used in local mode")) << t.text();
    EXPECT_EQ(t.wait_exit(), 1);
}

TEST(CommandLine, UsageListsEveryOptionAndExitsZero)
{
    TempDir d;
    RunResult r = run(in(d, {"-h"}));
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, 0);
    auto l = lines(r.out);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].rfind("Usage: ", 0), 0u) << l[0];
    EXPECT_NE(l[0].find(" [filename] [-x arg [-x arg]...[-yyy]..] [ = text ] ]"), std::string::npos);
    EXPECT_TRUE(has_line(l, "Complete listing of command-line options:"));
    EXPECT_TRUE(has_line(l, " -s <arg> (action option)"));
    EXPECT_TRUE(has_line(l, "     SEND file(s)"));
    EXPECT_TRUE(has_line(l, "     Argument: One or more file specifications"));
    EXPECT_TRUE(has_line(l, " -q  Quiet (suppress most messages)"));
    EXPECT_TRUE(has_line(l, "     Argument: (none)"));
    EXPECT_NE(l.back().find("--help'."), std::string::npos) << l.back();
}

TEST(CommandLine, StayKeepsTheProgramAfterUsage)
{
    TempDir d;
    RunOptions o = in(d, {"-S", "-h"});
    o.input = "echo still here\nexit 4\n";
    RunResult r = run(o);
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(has_line(lines(r.out), "still here")) << r.out;
}

TEST(CommandLine, VersionPrintsAndExits)
{
    TempDir d;
    RunResult r = run(in(d, {"--version"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("1.0.100"), std::string::npos) << r.out;
}

TEST(CommandLine, EqualsEndsTheOptions)
{
    TempDir d;
    d.write("args.qz", "echo [\\%1] [\\%2]\nexit 0\n");
    RunOptions o = in(d, {"-C", "take args.qz", "=", "-not-an-option", "two"});
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_FALSE(has_text(r, "invalid command-line option")) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

struct PersonaCase {
    const char *name;
    std::string as;
    std::vector<std::string> args;
    std::string line;
    int status;
};
class Personalities : public testing::TestWithParam<PersonaCase> {};

TEST_P(Personalities, ByTheNameCalled)
{
    const PersonaCase &c = GetParam();
    TempDir d;
    RunOptions o = in(d, c.args);
    o.args.erase(o.args.begin());   // the client forms have no -Y of their own
    o.personality = c.as;
    RunResult r = run(o);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(has_line(all_lines(r), c.line)) << "out: " << r.out << "\nerr: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Personalities,
    testing::Values(
        PersonaCase{"TelnetUsage", "telnet", {"-h"}, "  -8                Negotiate Telnet Binary in both directions", 0},
        PersonaCase{"TelnetBadLetter", "telnet", {"-Z"}, "\"-Z\" - invalid command-line option, type \"telnet -h\" for help", 1},
        PersonaCase{"TelnetHostFails", "telnet", {"127.0.0.1", "1"}, "can't open host connection", 1},
        PersonaCase{"RloginUsage", "rlogin", {"-h"}, "  -l user           Set username", 0},
        PersonaCase{"RloginBadLetter", "rlogin", {"-8"}, "\"-8\" - invalid command-line option, type \"rlogin -h\" for help", 1},
        PersonaCase{"HttpNoHost", "http", {"-q"}, "No http host given", 1},
        PersonaCase{"HttpPutWithoutLocal", "http", {"-p", "/x", "example.invalid"}, "No local path for http PUT", 1},
        PersonaCase{"HttpUsage", "http", {"-Z"}, " -l pathname    Local path for -g, -p, and -H.", 0}),
    [](const testing::TestParamInfo<PersonaCase> &i) { return std::string(i.param.name); });

// The line given with -l is locked while the program has it.
TEST(CommandLineLine, LockedWhileOpenAndReleasedAtExit)
{
    TempDir d, locks;
    PtyLine line;
    ASSERT_TRUE(line.open());
    std::string lockname = locks.file("LCK.." + line.slave_name.substr(line.slave_name.rfind('/') + 1));
    RunOptions o = in(d, {"-l", line.slave_name});
    o.env.push_back({"QZ_LOCKDIR", locks.path});
    Proc first;
    ASSERT_TRUE(first.start(o));
    std::string text;
    for (int i = 0; i < 500 && text.size() < 11; i++) {
        int fd = open(lockname.c_str(), O_RDONLY);
        if (fd >= 0) {
            char b[32];
            ssize_t n = read(fd, b, sizeof b);
            close(fd);
            text.assign(b, n > 0 ? (size_t)n : 0);
        }
        if (text.size() < 11)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char want[16];
    std::snprintf(want, sizeof want, "%10d\n", (int)first.pid());
    EXPECT_EQ(text, want);

    RunResult second = run(o);
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(has_line(all_lines(second), "Locked by process " + std::to_string(first.pid())))
        << second.out << second.err;
    EXPECT_TRUE(has_text(second, "can't open device"));

    first.send("exit\n");
    first.close_input();
    EXPECT_EQ(first.wait_exit(), 0);
    EXPECT_NE(access(lockname.c_str(), F_OK), 0) << "the lock goes when the line closes";
}

// A lock for the device named base that names a process that has ended; its pid.
pid_t stale_lock(const TempDir &locks, const std::string &base)
{
    pid_t p = fork();
    if (p == 0)
        _exit(0);
    int st;
    waitpid(p, &st, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", (int)p);
    locks.write("LCK.." + base, text);
    return p;
}

TEST(CommandLineLine, StaleLockIsRemoved)
{
    TempDir d, locks;
    PtyLine line;
    ASSERT_TRUE(line.open());
    std::string base = line.slave_name.substr(line.slave_name.rfind('/') + 1);
    pid_t p = stale_lock(locks, base);
    RunOptions o = in(d, {"-l", line.slave_name, "-C", "set exit warning off, exit 0"});
    o.env.push_back({"QZ_LOCKDIR", locks.path});
    Pty t(o);   // in the background the removal is silent
    ASSERT_TRUE(t.started());
    EXPECT_TRUE(t.expect("Removing stale lock " + locks.file("LCK.." + base) + " (pid " +
                         std::to_string(p) + " terminated)"))
        << t.text();
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
    EXPECT_NE(access(locks.file("LCK.." + base).c_str(), F_OK), 0);
}

// Whether the process has the device open: a link to it among its descriptors.
bool has_open(pid_t pid, const std::string &dev)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    for (int fd = 0; fd < 64; fd++) {
        char target[256];
        ssize_t n = readlink((dir + "/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, (size_t)n) == dev)
            return true;
    }
    return false;
}

// Ten copies asking for one line at the same moment, against a stale lock and against a
// free line: exactly one holds it each round, and the others are told who does.
TEST(CommandLineLine, OneHolderAmongManyCopies)
{
    TempDir d, locks;
    PtyLine line;
    ASSERT_TRUE(line.open());
    std::string base = line.slave_name.substr(line.slave_name.rfind('/') + 1);
    std::string lockname = locks.file("LCK.." + base);
    for (int round = 0; round < 6; round++) {
        bool stale = round % 2 == 0;
        if (stale)
            stale_lock(locks, base);
        RunOptions o = in(d, {});
        o.env.push_back({"QZ_LOCKDIR", locks.path});
        std::vector<std::unique_ptr<Proc>> ps;
        for (int i = 0; i < 10; i++) {
            ps.push_back(std::make_unique<Proc>());
            ASSERT_TRUE(ps.back()->start(o));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));   // all started
        for (auto &p : ps)
            p->send("set line " + line.slave_name + "\nif fail exit 3\necho QZ-HELD\n");
        // Each has had its answer before the holder lets go (a copy slow to start must not
        // find the line free): the others are told who holds it and end, one stays.
        for (int i = 0; i < 300; i++) {
            int live = 0;
            for (auto &p : ps)
                live += p->wait_exit(10) < 0;
            if (live <= 1)
                break;
        }
        int holders = 0;
        pid_t holder = -1;
        for (auto &p : ps) {
            p->send("exit 0\n");
            p->close_input();
        }
        for (auto &p : ps) {
            int st = p->wait_exit();
            if (st == 0) {
                holders++;
                holder = p->pid();
                EXPECT_NE(p->out().find("QZ-HELD"), std::string::npos) << p->out();
                EXPECT_EQ(p->out().find("seized"), std::string::npos) << p->out();
            } else {
                EXPECT_EQ(st, 3) << p->out() << p->err();
            }
        }
        EXPECT_EQ(holders, 1) << "round " << round << (stale ? " (stale lock)" : " (free line)");
        for (auto &p : ps) {
            if (p->pid() != holder) {
                EXPECT_NE(p->out().find("Locked by process " + std::to_string(holder)), std::string::npos)
                    << p->out() << p->err();
            }
        }
        EXPECT_NE(access(lockname.c_str(), F_OK), 0) << "the holder's lock goes with it";
    }
}

// One line reached by its name and through a symbolic link to it is one line: whichever
// copy asks second is told who holds it, and the holder's lock stays until it ends.
TEST(CommandLineLine, ALineReachedThroughALinkIsLockedOnce)
{
    TempDir d, locks;
    PtyLine line;
    ASSERT_TRUE(line.open());
    std::string link = d.file("lnk");
    ASSERT_EQ(symlink(line.slave_name.c_str(), link.c_str()), 0);
    std::string base = "LCK.." + line.slave_name.substr(line.slave_name.rfind('/') + 1);
    std::string lockname = locks.file(base);
    for (bool link_first : {false, true}) {
        SCOPED_TRACE(link_first ? "the link first" : "the name first");
        RunOptions o = in(d, {});
        o.env.push_back({"QZ_LOCKDIR", locks.path});
        Proc a, b;
        ASSERT_TRUE(a.start(o));
        a.send("set line " + (link_first ? link : line.slave_name) + "\nif fail exit 3\n");
        char want[16];
        std::snprintf(want, sizeof want, "%10d\n", (int)a.pid());
        for (int i = 0; i < 500 && !(access(lockname.c_str(), F_OK) == 0 && locks.read(base) == want); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(locks.read(base), want) << "the first copy holds the line";
        ASSERT_TRUE(b.start(o));
        b.send("set line " + (link_first ? line.slave_name : link) + "\nif fail exit 3\nexit 0\n");
        b.close_input();
        EXPECT_EQ(b.wait_exit(), 3) << b.out() << b.err();
        EXPECT_NE(b.out().find("Locked by process " + std::to_string(a.pid())), std::string::npos) << b.out();
        EXPECT_EQ(locks.read(base), want) << "the holder's lock stays";
        a.send("exit 0\n");
        a.close_input();
        EXPECT_EQ(a.wait_exit(), 0);
        EXPECT_EQ(a.out().find("seized"), std::string::npos) << a.out();
        EXPECT_NE(access(lockname.c_str(), F_OK), 0) << "the lock goes when the line closes";
        EXPECT_NE(access(locks.file("LCK..lnk").c_str(), F_OK), 0);
    }
}

// A copy installed set-group-id to a lock group and started by a plain user, as a site
// installs it so that the lock directory may be written by it alone. The copy sees a
// directory of the test's own, writable by that group only, in place of the system's
// lock directory (a mount of its own), and its line is a pty only that group may open.
struct LockGroupInstall {
    static constexpr gid_t kGroup = 4242;   // a group nobody is in
    static constexpr uid_t kUser = 65534;
    TempDir base, locks, home;
    std::string copy, why;   // why: what is missing here, when it cannot be had

    LockGroupInstall()
    {
        copy = base.file("quenzo");
        std::error_code ec;
        if (geteuid() != 0) {
            why = "installing a privileged copy needs root";
        } else if (access("/usr/bin/unshare", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
            why = "unshare or setpriv is not installed";
        } else if (struct statvfs fs; statvfs(base.path.c_str(), &fs) != 0 || (fs.f_flag & ST_NOSUID)) {
            why = "the temporary directory does not honour set-group-id";
        } else if (!std::filesystem::copy_file(QZ_BINARY, copy, ec) || chown(copy.c_str(), 0, kGroup) != 0 ||
                   chmod(copy.c_str(), 02755) != 0 || chmod(base.path.c_str(), 0755) != 0 ||
                   chown(locks.path.c_str(), 0, kGroup) != 0 || chmod(locks.path.c_str(), 0775) != 0 ||
                   chown(home.path.c_str(), kUser, kUser) != 0 || chmod(home.path.c_str(), 0755) != 0) {
            why = "the privileged copy cannot be installed";
        } else {
            RunOptions probe;
            probe.program = "/usr/bin/unshare";
            probe.args = {"--mount", "--propagation", "private", "mount", "--bind", locks.path, "/var/lock"};
            if (run(probe).status != 0)
                why = "no mount namespace of its own here";
        }
    }

    // Lets the group, and only it, open the line.
    bool give(const PtyLine &line) const
    {
        return chown(line.slave_name.c_str(), 0, kGroup) == 0 && chmod(line.slave_name.c_str(), 0660) == 0;
    }

    // The copy started as the plain user, QZ_LOCKDIR naming a directory of the user's.
    RunOptions options(const std::string &userdir) const
    {
        RunOptions o;
        o.program = "/usr/bin/unshare";
        o.args = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                  "mount --bind \"$0\" /var/lock && exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"",
                  locks.path, copy, "-Y"};
        o.cwd = o.home = home.path;
        // Its exit status is not checked: the leak check cannot stop a process that runs
        // set-group-id, and says so in the status (it cannot read its options either).
        o.env = {{"QZ_LOCKDIR", userdir}};
        return o;
    }
};

// Installed set-group-id to the lock group and run by a plain user, the copy locks in
// the system's lock directory whatever the environment names: it takes over a lock
// its ended owner left, refuses a line a living process holds, and leaves no
// temporary file behind either way.
TEST(CommandLineLine, LockStepsOfACopyInstalledToTheLockGroup)
{
    LockGroupInstall inst;
    if (!inst.why.empty())
        GTEST_SKIP() << inst.why;
    TempDir mine;   // the user's own, named in QZ_LOCKDIR
    ASSERT_EQ(chown(mine.path.c_str(), LockGroupInstall::kUser, LockGroupInstall::kUser), 0);
    PtyLine line;
    ASSERT_TRUE(line.open());
    ASSERT_TRUE(inst.give(line));
    std::string base = line.slave_name.substr(line.slave_name.rfind('/') + 1);
    for (bool stale : {true, false}) {
        SCOPED_TRACE(stale ? "a stale lock" : "a living owner");
        char held[16];
        std::snprintf(held, sizeof held, "%10d\n", (int)getpid());
        pid_t owner = getpid();
        if (stale)
            owner = stale_lock(inst.locks, base);
        else
            inst.locks.write("LCK.." + base, held);
        Pty t(inst.options(mine.path));
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        t.send("set exit warning off\rset line " + line.slave_name + "\recho QZ-STATUS-\\v(status)\r");
        if (stale) {
            EXPECT_TRUE(t.expect("Removing stale lock /var/lock/LCK.." + base + " (pid " +
                                 std::to_string(owner) + " terminated)"))
                << t.text();
            ASSERT_TRUE(t.expect("QZ-STATUS-0")) << t.text();
            std::snprintf(held, sizeof held, "%10d\n", (int)t.pid());
            EXPECT_EQ(inst.locks.read("LCK.." + base), held) << "the lock names the copy";
            t.send("exit 0\r");
            EXPECT_GE(t.wait_exit(), 0) << t.text();
            EXPECT_NE(access(inst.locks.file("LCK.." + base).c_str(), F_OK), 0) << "the lock goes at the end";
        } else {
            EXPECT_TRUE(t.expect("Locked by process " + std::to_string(owner))) << t.text();
            EXPECT_TRUE(t.expect("QZ-STATUS-1")) << t.text();
            t.send("exit 0\r");
            EXPECT_GE(t.wait_exit(), 0) << t.text();
            EXPECT_EQ(inst.locks.read("LCK.." + base), held) << "a living owner's lock stays";
            unlink(inst.locks.file("LCK.." + base).c_str());
        }
        EXPECT_EQ(files_in(inst.locks.path), std::set<std::string>{}) << "a temporary file stays";
        EXPECT_EQ(files_in(mine.path), std::set<std::string>{}) << "the environment's directory was used";
    }
}

// A name planted at the copy's temporary lock name, a link to another file, is not
// written through: the file keeps its text and its mode, and the line is locked all
// the same.
TEST(CommandLineLine, ALinkPlantedAtTheTemporaryLockNameIsNotWrittenThrough)
{
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
        TempDir d, locks, other;
        PtyLine line;
        ASSERT_TRUE(line.open());
        std::string base = line.slave_name.substr(line.slave_name.rfind('/') + 1);
        other.write("victim", "precious\n");
        ASSERT_EQ(chmod(other.file("victim").c_str(), 0640), 0);
        RunOptions o = in(d, {});
        o.env.push_back({"QZ_LOCKDIR", locks.path});
        Pty t(o);
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
        char tmp[32];
        std::snprintf(tmp, sizeof tmp, "LTMP.%05d", (int)t.pid());
        std::string victim = other.file("victim"), planted = locks.file(tmp);
        ASSERT_EQ(hard ? link(victim.c_str(), planted.c_str()) : symlink(victim.c_str(), planted.c_str()), 0);
        t.send("set exit warning off\rset line " + line.slave_name + "\recho QZ-STATUS-\\v(status)\r");
        EXPECT_TRUE(t.expect("QZ-STATUS-0")) << t.text();
        EXPECT_EQ(other.read("victim"), "precious\n");
        struct stat st;
        ASSERT_EQ(stat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        char held[16];
        std::snprintf(held, sizeof held, "%10d\n", (int)t.pid());
        EXPECT_EQ(locks.read("LCK.." + base), held);
        EXPECT_EQ(access(planted.c_str(), F_OK), -1) << "the temporary name stays";
        t.send("exit 0\r");
        EXPECT_EQ(t.wait_exit(), 0) << t.text();
    }
}

// Started with no controlling terminal (as by cron), the program drives a line without
// taking it as its controlling terminal: the line's hang-up is no SIGHUP for it.
TEST(CommandLineLine, HangUpOfTheLineDoesNotEndTheProgram)
{
    TempDir d, locks;
    auto line = std::make_unique<PtyLine>();
    ASSERT_TRUE(line->open());
    std::string dev = line->slave_name;
    RunOptions o = in(d, {});
    o.env.push_back({"QZ_LOCKDIR", locks.path});
    Proc p;
    ASSERT_TRUE(p.start(o));
    p.send("set line " + dev + "\nif fail exit 3\n");
    bool open = false;
    for (int i = 0; i < 500 && !(open = has_open(p.pid(), dev)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(open);
    ASSERT_TRUE(wait_for_next_command(p.pid())) << "the line's set-up did not end";
    line.reset();   // both sides of the pty go: a hang-up of the line
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.send("echo QZ-STILL-HERE\nexit 0\n");
    p.close_input();
    EXPECT_EQ(p.wait_exit(), 0) << p.out() << p.err();
    EXPECT_EQ(p.termsig(), 0);
    EXPECT_NE(p.out().find("QZ-STILL-HERE"), std::string::npos) << p.out() << p.err();
}

}  // namespace
