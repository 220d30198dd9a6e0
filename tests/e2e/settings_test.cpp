// The settings commands as a user meets them: CHECK of this build's features,
// CHMOD on a tree of files, PURGE of numbered backups, SAVE of the key map and of
// the command history, SET ROOT confinement, and SET SPEED without a line.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace qztest;
namespace fs = std::filesystem;

namespace {

int perms(const std::string &path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_mode & 07777;
}

// A script run in dir (also its home), with what it printed on both streams.
RunResult inside(const TempDir &dir, const std::string &text)
{
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    dir.write("script.qz", text);
    o.args = {dir.file("script.qz")};
    return run(o);
}

struct Feature {
    const char *name;
    bool present;
};

// Every feature word of the table; authentication and secure-transfer methods that
// this build does not have answer absent.
const Feature features[] = {
    {"character-sets", true}, {"cx-log", true}, {"cyrillic", true}, {"debug", true},
    {"dial", true}, {"dynamic-memory", true}, {"file-transfer", true}, {"forward", true},
    {"ftp", true}, {"fullscreen-display", true}, {"greek", true}, {"hebrew", true},
    {"help", true}, {"if-command", true}, {"iqsd", true}, {"job-control", true},
    {"kanji", true}, {"kerberos", false}, {"latin1", true}, {"latin2", true},
    {"learned-scripts", true}, {"making-connections", true}, {"network", true},
    {"ntlm", false}, {"pipes", true}, {"pty", true}, {"push", true}, {"quenzo", true},
    {"redirect", true}, {"rts/cts", true}, {"script-command", true}, {"server-mode", true},
    {"sexpression", true}, {"sftp", false}, {"show-command", true}, {"srp", false},
    {"ssh", false}, {"ssl/tls", false}, {"transmit", true}, {"unicode", true},
    {"xyzmodem", true},
};

TEST(Check, EveryFeatureAnswersForThisBuild)
{
    Pty t{RunOptions{}, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    for (const Feature &f : features) {
        t.send(std::string("check ") + f.name + "\r");
        std::string want = std::string(" ") + f.name + (f.present ? " available" : " not available");
        EXPECT_TRUE(t.expect(want + "\n")) << f.name << "\n" << t.since_mark();
        ASSERT_TRUE(t.expect(kPrompt)) << f.name;
    }
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Check, PushAndPipesFailAfterRoot)
{
    TempDir d;
    fs::create_directory(d.file("jail"));
    RunOptions o;
    o.cwd = o.home = d.path;
    Pty t{o, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("set root jail\r");
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("check push\r");
    EXPECT_TRUE(t.expect(" push not available\n")) << t.since_mark();
    t.send("check pipes\r");
    EXPECT_TRUE(t.expect(" pipes not available\n")) << t.since_mark();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

class Chmod : public ::testing::Test {
protected:
    TempDir d;
    void SetUp() override
    {
        fs::create_directories(d.file("t/sub"));
        for (const char *f : {"t/a.txt", "t/b.txt", "t/.h.txt", "t/sub/c.txt", "t/d.bin"})
            d.write(f, "x\n");
        for (const char *f : {"t", "t/sub"})
            chmod(d.file(f).c_str(), 0755);
        for (const char *f : {"t/a.txt", "t/b.txt", "t/.h.txt", "t/sub/c.txt", "t/d.bin"})
            chmod(d.file(f).c_str(), 0644);
    }
};

TEST_F(Chmod, ListShowsNewPermissionsAndWildcardsSkipDotFiles)
{
    RunResult r = inside(d, "chmod /list 600 t/*.txt\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(perms(d.file("t/a.txt")), 0600);
    EXPECT_EQ(perms(d.file("t/b.txt")), 0600);
    EXPECT_EQ(perms(d.file("t/.h.txt")), 0644);
    EXPECT_EQ(perms(d.file("t/d.bin")), 0644);
    EXPECT_TRUE(has_line(lines(r.out), "-rw-------  t/a.txt")) << r.out;
}

TEST_F(Chmod, DotfilesRecursiveFilesAndDirectories)
{
    RunResult r = inside(d, "chmod /dotfiles 640 t/*.txt\n"
                            "chmod /recursive /files 604 t\n"
                            "chmod /directories 700 t\n"
                            "exit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(perms(d.file("t/.h.txt")), 0640);   // dot files only where /dotfiles says
    EXPECT_EQ(perms(d.file("t/sub/c.txt")), 0604);
    EXPECT_EQ(perms(d.file("t/d.bin")), 0604);
    EXPECT_EQ(perms(d.file("t/sub")), 0755);   // /files left the directory alone
    EXPECT_EQ(perms(d.file("t")), 0700);
}

TEST_F(Chmod, SimulateChangesNothingAndMissingNamesFail)
{
    RunResult r = inside(d, "chmod /simulate 600 t/*.txt\nchmod 600 t/none.txt\nchmod 600\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(perms(d.file("t/a.txt")), 0644);
    EXPECT_TRUE(has_line(lines(r.out), "t/a.txt - OK")) << r.out;
    EXPECT_NE(r.out.find("?A file specification is required"), std::string::npos) << r.out;
}

class Purge : public ::testing::Test {
protected:
    TempDir d;
    void SetUp() override
    {
        for (int i = 1; i <= 5; i++)
            d.write("a.txt.~" + std::to_string(i) + "~", "x");
        d.write("b.txt.~1~", "x");
        d.write("x.~0~", "x");
        d.write("a.txt", "x");
    }
    bool has(const std::string &n) { return fs::exists(d.file(n)); }
};

TEST_F(Purge, KeepsTheNewestOfEachGroup)
{
    RunResult r = inside(d, "purge /keep:2 /list\nexit\n");
    ASSERT_EQ(problems(r), "");
    for (int i = 1; i <= 3; i++)
        EXPECT_FALSE(has("a.txt.~" + std::to_string(i) + "~")) << i;
    EXPECT_TRUE(has("a.txt.~4~"));
    EXPECT_TRUE(has("a.txt.~5~"));
    EXPECT_TRUE(has("b.txt.~1~"));
    EXPECT_TRUE(has("x.~0~"));
    EXPECT_TRUE(has("a.txt"));
    auto l = lines(r.out);
    EXPECT_TRUE(has_line(l, " a.txt.~1~ (DELETED)")) << r.out;
    EXPECT_TRUE(has_line(l, " a.txt.~5~ (KEPT)")) << r.out;
}

TEST_F(Purge, SimulateHeadingAndKeepZero)
{
    RunResult r = inside(d, "purge /simulate /list /heading a.txt\npurge /keep:0 b.txt\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_TRUE(has("a.txt.~1~"));
    EXPECT_FALSE(has("b.txt.~1~"));
    auto l = lines(r.out);
    EXPECT_TRUE(has_line(l, "Purging a.txt, keeping 0... (SIMULATION)")) << r.out;
    EXPECT_TRUE(has_line(l, " a.txt.~3~ (SELECTED)")) << r.out;
    EXPECT_TRUE(has_line(l, "Files purged: 5 (not really)")) << r.out;
}

// The walk does not follow a link to a directory elsewhere: its backups are not this tree's.
TEST_F(Purge, RecursiveLeavesWhatALinkPointsTo)
{
    fs::create_directories(d.file("t/sub"));
    fs::create_directories(d.file("out/od"));
    for (int i = 1; i <= 3; i++) {
        d.write("t/sub/c.txt.~" + std::to_string(i) + "~", "x");
        d.write("out/od/o.txt.~" + std::to_string(i) + "~", "x");
    }
    fs::create_directory_symlink("../out/od", d.file("t/dl"));
    RunOptions o;
    o.cwd = d.file("t");
    o.home = d.path;
    o.input = "purge /recursive /keep:0\nexit\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    for (int i = 1; i <= 3; i++) {
        EXPECT_FALSE(has("t/sub/c.txt.~" + std::to_string(i) + "~")) << i << r.out;
        EXPECT_TRUE(has("out/od/o.txt.~" + std::to_string(i) + "~")) << i << r.out;
    }
    EXPECT_TRUE(fs::is_symlink(d.file("t/dl")));
}

// Sizes are file sizes, beyond 32 bits too.
TEST_F(Purge, SizesPastAnInt)
{
    RunResult r = inside(d, "purge /keep:0 /list /smaller-than:4294967296 b.txt\n"
                            "purge /keep:0 /list /larger-than:4294967296 a.txt\nexit\n");
    ASSERT_EQ(problems(r), "");
    auto l = all_lines(r);
    EXPECT_FALSE(has("b.txt.~1~")) << r.out;
    EXPECT_TRUE(has("a.txt.~1~")) << r.out;
    EXPECT_TRUE(has_line(l, " a.txt.~1~ (SKIPPED)")) << r.out;
}

TEST_F(Purge, TooFewAndBadSwitches)
{
    RunResult r = inside(d, "purge /keep:9 /list a.txt\npurge /keep:33\npurge /list:x\n"
                            "purge /quiet\nset options purge /keep:3 /list /heading\n"
                            "set options purge /except:x\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_TRUE(has("a.txt.~1~"));
    auto l = all_lines(r);
    EXPECT_TRUE(has_line(l, " Matches = 5: Not enough to purge.")) << r.out;
    EXPECT_TRUE(has_line(l, "?Please specify a number between 0 and 32")) << r.out;
    EXPECT_TRUE(has_line(l, "?This switch does not take an argument")) << r.out;
    EXPECT_TRUE(has_line(l, "?Not implemented yet - \"/quiet\"")) << r.out;
    EXPECT_TRUE(has_line(l, "?This option can not be set")) << r.out;
}

// A date the switch cannot read fails the command before anything is deleted; one it
// can read is compared as a date, whatever form it was typed in.
TEST_F(Purge, DatesAreReadAsDatesOrRefused)
{
    for (const char *sw : {"/before:notadate", "/not-after:zzz", "/after:notadate", "/not-before:zzz"}) {
        RunResult r = inside(d, std::string("purge /keep:0 /list ") + sw + " a.txt\necho status=\\v(status)\nexit\n");
        ASSERT_EQ(problems(r), "") << sw;
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, "?Unknown date-time word")) << sw << "\n" << r.out;
        EXPECT_TRUE(has_line(l, "status=1")) << sw << "\n" << r.out;
        EXPECT_EQ(r.out.find("(OK)"), std::string::npos) << sw << "\n" << r.out;
        for (int i = 1; i <= 5; i++)
            EXPECT_TRUE(has("a.txt.~" + std::to_string(i) + "~")) << sw << " " << i;
    }
    RunResult r = inside(d, "purge /keep:0 /list /after:+1d b.txt\npurge /keep:0 /list /before:+1d a.txt\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_TRUE(has("b.txt.~1~")) << r.out;
    for (int i = 1; i <= 5; i++)
        EXPECT_FALSE(has("a.txt.~" + std::to_string(i) + "~")) << i << "\n" << r.out;
}

// A switch SET OPTIONS does not know is invalid, said so with the command, and the
// switches before it are not kept.
TEST(SetOptions, UnknownSwitchIsInvalidAndChangesNothing)
{
    TempDir d;
    const char *cmds[] = {"set options delete /list /bogus", "set options directory /heading /bogus",
                          "set options type /page /bogus", "set options purge /keep:3 /bogus"};
    std::string script = "show options\necho =====\n";
    for (const char *c : cmds)
        script += std::string(c) + "\necho status=\\v(status)\n";
    RunResult r = inside(d, script + "echo =====\nshow options\nexit\n");
    ASSERT_EQ(problems(r), "");
    for (const char *c : cmds)
        EXPECT_NE(r.out.find(std::string("?Invalid: ") + c + "\n"), std::string::npos) << c << "\n" << r.out;
    EXPECT_EQ(r.out.find("status=0"), std::string::npos) << r.out;
    size_t a = r.out.find("=====\n"), b = r.out.rfind("=====\n");
    ASSERT_NE(a, b) << r.out;
    EXPECT_EQ(r.out.substr(0, a), r.out.substr(b + 6)) << r.out;
}

TEST(Save, KeymapWritesTheMappedKeys)
{
    TempDir d;
    RunResult r = inside(d, "set key 65 B\nset key 67 {hi there}\nsave keymap k.qsc\n"
                            "save keymap k.qsc append\nexit\n");
    ASSERT_EQ(problems(r), "");
    auto l = lines(d.read("k.qsc"));
    ASSERT_GE(l.size(), 8u) << d.read("k.qsc");
    EXPECT_EQ(l[0].rfind("; C-Quenzo SAVE KEYMAP file: ", 0), 0u);
    EXPECT_EQ(l[1], "; Clear previous keyboard mappings ");
    EXPECT_EQ(l[2], "set key clear");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], "set key \\65 \\{66}");
    EXPECT_EQ(l[5], "set key \\67 hi\\{32}there");
    EXPECT_EQ(l[6], "");
    EXPECT_EQ(l[7], "; End");
    EXPECT_EQ(l.size(), 16u);   // appended once more
}

TEST(Save, KeymapReadsBackToTheSameMap)
{
    TempDir d;
    RunResult r = inside(d, "set key 65 B\nset key 67 {a;b c}\nset key 1 \\{200}\nsave keymap k.qsc\n"
                            "set key clear\nsave keymap empty.qsc\ntake k.qsc\nsave keymap k2.qsc\nexit\n");
    ASSERT_EQ(problems(r), "");
    auto a = lines(d.read("k.qsc")), b = lines(d.read("k2.qsc")), e = lines(d.read("empty.qsc"));
    ASSERT_GT(a.size(), 4u) << r.out << r.err;
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              std::vector<std::string>(b.begin() + 1, b.end()));
    EXPECT_EQ(e.size(), 6u);   // header, "set key clear", "; End" and the empty lines only
    EXPECT_TRUE(has_line(a, "set key \\67 a\\{59}b\\{32}c")) << d.read("k.qsc");
    EXPECT_TRUE(has_line(a, "set key \\1 \\{200}")) << d.read("k.qsc");
}

TEST(Save, KeyPressedAtThePromptIsDefined)
{
    TempDir d;
    RunOptions o;
    o.cwd = o.home = d.path;
    Pty t{o, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("set key\r");
    ASSERT_TRUE(t.expect(" Press key to be defined: ")) << t.since_mark();
    t.send("a");
    EXPECT_TRUE(t.expect(" Key code \\97 => Character: a \\97 (self, no translation)")) << t.since_mark();
    ASSERT_TRUE(t.expect(" Enter new definition: ")) << t.since_mark();
    t.send("{hello}\r");
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("save keymap k.qsc\r");
    ASSERT_TRUE(t.expect(kPrompt));
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(has_line(lines(d.read("k.qsc")), "set key \\97 hello")) << d.read("k.qsc");
}

TEST(Save, DirectoryIsRefused)
{
    TempDir d;
    fs::create_directory(d.file("dir"));
    RunResult r = inside(d, "save keymap dir\nexit\n");
    EXPECT_NE(r.out.find("is a directory name"), std::string::npos) << r.out << r.err;
}

// Commands on standard input (so that they are recalled) with writes to any file
// failing past 4,096 bytes, as on a full disk.
RunResult withfulldisk(const TempDir &dir, const std::string &input)
{
    RunOptions o;
    o.cwd = o.home = dir.path;
    o.file_size_limit = 4096;
    o.input = input;
    return run(o);
}

// A save that cannot write every line fails, names the file and the error, and leaves
// the old file as it was, whether it was to replace the file or add to it.
TEST(Save, FullDiskFailsAndKeepsTheOldFile)
{
    std::string keys, history;
    for (int k = 65; k < 125; k++)
        keys += "set key " + std::to_string(k) + " {" + std::string(98, 'x') + "}\n";
    for (int i = 0; i < 10; i++)
        history += "echo " + std::string(600, (char)('0' + i)) + "\n";
    struct {
        const char *name, *file;
        std::string setup, save;
    } cases[] = {
        {"keymap", "k.qsc", keys, "save keymap k.qsc"},
        {"keymap append", "k.qsc", keys, "save keymap k.qsc append"},
        {"history", "h.txt", history, "save command history h.txt"},
        {"history append", "h.txt", history, "save command history h.txt append"},
    };
    for (const auto &c : cases) {
        TempDir d;
        d.write(c.file, "old line\n");
        RunResult r = withfulldisk(d, c.setup + c.save + "\necho status=\\v(status)\nexit\n");
        EXPECT_EQ(problems(r), "") << c.name;
        auto l = all_lines(r);
        EXPECT_TRUE(has_line(l, d.file(c.file) + ": File too large")) << c.name << "\n" << r.out;
        EXPECT_TRUE(has_line(l, "status=1")) << c.name << "\n" << r.out;
        EXPECT_EQ(d.read(c.file), "old line\n") << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1)
            << c.name << ": a file was left beside it";
    }
}

// A key definition too long for one field of the reader is built up in pieces, and the
// file reads back to the same map in a fresh copy; one that fits stays on one line.
TEST(Save, LongKeyDefinitionReadsBack)
{
    TempDir d;
    RunResult r = inside(d, "assign big \\frepeat(\\{1},3000)\nset key 66 \\m(big)\n"
                            "assign fits \\frepeat(x,10238)\nset key 67 \\m(fits)\n"
                            "set key 68 {a-b c}\nsave keymap k.qsc\nexit\n");
    ASSERT_EQ(problems(r), "");
    std::string k = d.read("k.qsc");
    for (const std::string &line : lines(k))
        EXPECT_LE(line.size(), 10238u + 12) << line.substr(0, 40);
    EXPECT_TRUE(has_line(lines(k), "set key \\67 " + std::string(10238, 'x')));
    r = inside(d, "take k.qsc\nsave keymap k2.qsc\necho [\\fdefinition(_savekey)]\nexit\n");
    ASSERT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[]\n") << r.out.substr(0, 400);   // no error, no scratch macro left
    auto a = lines(k), b = lines(d.read("k2.qsc"));
    ASSERT_GT(a.size(), 8u) << k.substr(0, 400);
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              std::vector<std::string>(b.begin() + 1, b.end()));
}

TEST(Save, CommandHistoryAndDebugLogLeaveOutPasswords)
{
    TempDir d;
    RunOptions o;
    o.cwd = o.home = d.path;
    Pty t{o, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    for (const char *c : {"set debug on", "echo one", "set login password hunter2",
                          "set server login olga s3cret", "set tcp http-proxy /password:pw9 h:1",
                          "set login userid olga", "set login prompt {Name:}",
                          "set login pa pw10", "http get http://olga:pw11@127.0.0.1:1/x",
                          "echo two", "save command history h.txt"}) {
        t.send(std::string(c) + "\r");
        ASSERT_TRUE(t.expect(kPrompt)) << c << t.since_mark();
    }
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    std::string h = d.read("h.txt");
    EXPECT_NE(h.find("echo one\n"), std::string::npos) << h;
    EXPECT_NE(h.find("echo two\n"), std::string::npos) << h;
    EXPECT_EQ(h.find("hunter2"), std::string::npos) << h;
    EXPECT_EQ(h.find("s3cret"), std::string::npos) << h;
    EXPECT_EQ(h.find("pw9"), std::string::npos) << h;
    EXPECT_EQ(h.find("pw1"), std::string::npos) << h;
    EXPECT_NE(h.find("set login userid olga\n"), std::string::npos) << h;
    EXPECT_NE(h.find("set login prompt {Name:}\n"), std::string::npos) << h;
    std::string log = d.read("debug.log");
    EXPECT_FALSE(log.empty());
    for (const char *secret : {"hunter2", "s3cret", "pw9", "pw10"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST(Root, ConfinesFileCommandsAndTheSystemForGood)
{
    TempDir d;
    fs::create_directory(d.file("jail"));
    d.write("outside.txt", "x");
    chmod(d.file("outside.txt").c_str(), 0644);
    RunResult r = inside(d, "set root jail\n"
                            "set root " + d.path + "\n"
                            "set root /\n"
                            "run echo escaped\n"
                            "chmod 600 " + d.file("outside.txt") + "\n"
                            "save keymap " + d.file("k.qsc") + "\n"
                            "save keymap inside.qsc\n"
                            "exit\n");
    ASSERT_EQ(problems(r), "");
    auto l = all_lines(r);
    EXPECT_TRUE(has_line(l, "Off limits: \"/\"")) << r.out;
    EXPECT_EQ(r.out.find("escaped"), std::string::npos) << r.out;
    EXPECT_EQ(perms(d.file("outside.txt")), 0644);
    EXPECT_FALSE(fs::exists(d.file("k.qsc")));
    EXPECT_TRUE(fs::exists(d.file("jail/inside.qsc")));
}

TEST(Root, NotADirectory)
{
    TempDir d;
    d.write("plain", "x");
    RunResult r = inside(d, "set root plain\nexit\n");
    EXPECT_NE(r.out.find("Not a directory"), std::string::npos) << r.out;
}

// SET SPEED at the prompt on an open line (a pty the test holds): the line takes the
// speed at once and the prompt reports it.
TEST(SetLine, SpeedReachesAnOpenLine)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
    int slave = open(name, O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    TempDir locks;
    RunOptions o;
    o.args = {"-l", name, "-b", "9600"};
    o.env = {{"QZ_LOCKDIR", locks.path}};
    Pty t{o, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    struct termios tio {};
    for (auto [typed, bits] : {std::pair{"2400", B2400}, std::pair{"19200", B19200}}) {
        t.send(std::string("set speed ") + typed + "\r");
        EXPECT_TRUE(t.expect(std::string(name) + ", " + typed + " bps")) << t.since_mark();
        ASSERT_TRUE(t.expect(kPrompt));
        ASSERT_EQ(tcgetattr(slave, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), (speed_t)bits) << typed;
    }
    t.send("set speed 12345\r");
    EXPECT_TRUE(t.expect("?No keywords match")) << t.since_mark();
    t.send(key::CtrlU);
    t.send("exit\r");
    // The line is still open, so EXIT asks first.
    EXPECT_TRUE(t.expect("OK to exit?")) << t.since_mark();
    t.send("yes\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.since_mark();
    close(slave);
    close(master);
}

TEST(SetCommand, QuotingOffMakesLaterFieldsLiteral)
{
    TempDir d;
    fs::create_directory(d.file("dir"));
    RunResult r = inside(d, "set command quoting off\necho \\v(version)\nset command quoting on\n"
                            "echo \\v(version)\nset printer dir\nexit\n");
    ASSERT_EQ(problems(r), "");
    auto l = all_lines(r);
    // Only the echo under QUOTING OFF shows the text as typed.
    EXPECT_EQ(std::count(l.begin(), l.end(), "\\v(version)"), 1) << r.out;
    EXPECT_TRUE(has_line(l, "?Directory names not allowed")) << r.out;
}

TEST(SetLine, SpeedWithoutALineAndNoParameter)
{
    TempDir d;
    RunResult r = inside(d, "set speed 9600\nset\nexit\n");
    ASSERT_EQ(problems(r), "");
    auto l = all_lines(r);
    EXPECT_TRUE(has_line(l, "?SET SPEED has no effect without prior SET LINE")) << r.out;
    EXPECT_TRUE(has_line(l, "?You must specify a parameter to set")) << r.out;
}

}  // namespace
