// File and directory fields and field chains, driven from a command line in the
// command buffer (as a command file gives it) on a small tree in a temp directory.
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include "tests/support/harness.h"
#include "core/startup.h"
#include "sys/console.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const kwentry swtab[] = {{"/binary", 1, 0}, {"/text", 2, 0}};

struct FileFields : ::testing::Test {
    qztest::TempDir dir;
    std::string oldcwd;

    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldcwd = buf;
        for (const char *d : {"sub", "empty", "p1", "p2", "p3"})
            ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
        for (const char *f : {"a.txt", "b.txt", "my file.txt", "notes", "sub/x.c", "p2/bare.cmd",
                              "p3/bare.cmd"})
            dir.write(f, "text\n");
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_EQ(cmsetup(), 0);
        xcmdsrc = 1;   // the line is all there is, as in a command file
    }
    void TearDown() override
    {
        xcmdsrc = 0;
        nomsg = xcmfdb = 0;
        cdactive = diractive = recursive = 0;
        z_error = 0;
        cmd_cols = 80;
        qzrootset = qzrooterr = 0;
        ASSERT_EQ(chdir(oldcwd.c_str()), 0);
    }
    // Starts parsing the given text as a new command.
    static void line(const char *text)
    {
        cmini(0);
        qzstrncpy(cmdbuf, text, CMDBL + 1);
        cmres();
    }
};

struct IfiCase {
    const char *text;
    const char *dflt;
    const char *path;   // search path, or null
    int dirflg;
    int status;
    const char *result;   // when the status is not negative
    int wild;
    const char *output;
};

const IfiCase ificases[] = {
    {"a.txt", "", nullptr, 0, 1, "a.txt", 0, ""},
    {"a.txt more", "", nullptr, 0, 0, "a.txt", 0, ""},
    {"*.txt", "", nullptr, 0, 1, "*.txt", 1, ""},
    {"{my file.txt}", "", nullptr, 0, 1, "my file.txt", 0, ""},
    {"\"my file.txt\"", "", nullptr, 0, 1, "my file.txt", 0, ""},
    {"", "b.txt", nullptr, 0, 1, "b.txt", 0, ""},
    {"", "", nullptr, 0, CM_MISSING, nullptr, 0, ""},
    {"nosuch", "", nullptr, 0, CM_FAILED, nullptr, 0, "?File not found - nosuch\n"},
    {"*.zip", "", nullptr, 0, CM_FAILED, nullptr, 0, "?No files match - *.zip\n"},
    // A directory where a file is asked for stands for itself, whatever it holds.
    {"sub", "", nullptr, 0, 1, "sub", 0, ""},
    {"empty", "", nullptr, 0, 1, "empty", 0, ""},
    // A bare name is looked for along the path; the first directory holding it wins.
    {"bare.cmd", "", "p1:p2:p3", 0, 1, "p2/bare.cmd", 0, ""},
    {"bare.cmd", "", "p1/:p3/", 0, 1, "p3/bare.cmd", 0, ""},
    {"bare.cmd", "", "p1", 0, CM_FAILED, nullptr, 0, "?File not found - bare.cmd\n"},
    // A name with a directory part is not searched for.
    {"x/bare.cmd", "", "p2", 0, CM_FAILED, nullptr, 0, "?File not found - x/bare.cmd\n"},
    // Directory fields.
    {"sub", "", nullptr, 1, 1, "sub", 0, ""},
    {"x.c", "", "p1:sub", 0, 1, "sub/x.c", 0, ""},
    {"sub", "", "p1", 1, 1, "sub", 0, ""},
    {"notes", "", nullptr, 1, CM_FAILED, nullptr, 0, "?Not a directory - notes\n"},
    {"nosuch", "", nullptr, 1, CM_FAILED, nullptr, 0, "?No directories match - nosuch\n"},
    {"s*", "", nullptr, 1, 1, "s*", 1, ""},
};

TEST_F(FileFields, InputFileAndDirectoryFields)
{
    for (const IfiCase &c : ificases) {
        SCOPED_TRACE(std::string(c.text) + (c.dirflg ? " (directory)" : ""));
        line(c.text);
        char *s = nullptr;
        int wild = -1;
        testing::internal::CaptureStdout();
        int x = cmifi2("File", c.dflt, &s, &wild, 0, c.path, nullptr, c.dirflg);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(x, c.status);
        EXPECT_EQ(out, c.output);
        if (c.status >= 0) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.result);
            EXPECT_EQ(wild, c.wild);
        }
    }
}

TEST_F(FileFields, ErrorCodeAndLastFileName)
{
    line("nosuch");
    char *s = nullptr;
    int wild = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmifi("File", "", &s, &wild, nullptr), CM_FAILED);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(z_error, -6);

    line("{my file.txt}");
    EXPECT_EQ(cmifi("File", "", &s, &wild, nullptr), 1);
    ASSERT_NE(lastfile, nullptr);
    EXPECT_STREQ(lastfile, "{my file.txt}");   // as typed, for Ctrl-K
}

// Inside a chain the fields fail quietly so that the next alternative can be tried.
TEST_F(FileFields, QuietInsideAChain)
{
    struct {
        const char *text;
        int dirflg;
    } cases[] = {{"nosuch", 0}, {"notes", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        line(c.text);
        nomsg = xcmfdb = 1;
        char *s = nullptr;
        int wild = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(cmifi2("File", "", &s, &wild, 0, nullptr, nullptr, c.dirflg), CM_NOALT);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        nomsg = xcmfdb = 0;
    }
    // With options that let directories stand for files, a missing name is -2.
    line("nosuch");
    char *s = nullptr;
    int wild = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmifi2("File", "", &s, &wild, 1, nullptr, nullptr, 0), CM_INVALID);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    line("sub");
    EXPECT_EQ(cmifi2("File", "", &s, &wild, 1, nullptr, nullptr, 0), 1);
    EXPECT_STREQ(s, "sub");
}

TEST_F(FileFields, ChangeDirectoryPatternMustMatchOne)
{
    cdactive = 1;
    char *s = nullptr;
    line("su*");
    EXPECT_EQ(cmdir("Directory", "", &s, nullptr), 1);
    EXPECT_STREQ(s, "sub");
    line("p*");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdir("Directory", "", &s, nullptr), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "?Wildcard matches more than one directory\n");
}

// Alternatives made only of file fields read the same text again in turn.
TEST_F(FileFields, ChainTriesEachAlternativeOnTheSameText)
{
    fielddesc dirf, filf;
    cmfdbi(&filf, FC_IFI, "File", "", nullptr, 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&dirf, FC_IFI, "Directory", "", nullptr, 0, 1, nullptr, nullptr, &filf);

    line("a.txt");
    EXPECT_EQ(cmfdb(&dirf), 1);
    EXPECT_EQ(cmresult.fdbaddr, &filf);
    EXPECT_EQ(cmresult.fcode, FC_IFI);
    EXPECT_STREQ(cmresult.sresult, "a.txt");
    EXPECT_EQ(cmflgs, 1);

    line("sub");
    EXPECT_EQ(cmfdb(&dirf), 1);
    EXPECT_EQ(cmresult.fdbaddr, &dirf);

    line("*.txt");
    EXPECT_EQ(cmfdb(&dirf), 1);
    EXPECT_EQ(cmresult.fdbaddr, &filf);
    EXPECT_EQ(cmresult.nresult, 1);   // the several-matched flag

    line("nosuch");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmfdb(&dirf), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Not valid in this position: \"nosuch\"\n");
    EXPECT_EQ(cmresult.fcode, -1);
    EXPECT_EQ(nomsg, 0);
    EXPECT_EQ(xcmfdb, 0);
}

const kwentry kwtab[] = {{"all", 7, 0}, {"none", 0, 0}};

struct ChainCase {
    const char *text;
    int first;         // kind of the first alternative: a switch, a keyword or a number
    int second;        // kind of the second alternative
    int status;
    int fcode;         // kind that matched
    int nresult;
    const char *output;
};

const ChainCase chaincases[] = {
    {"/text", FC_KEY, FC_IFI, 2, FC_KEY, 2, ""},
    {"a.txt", FC_KEY, FC_IFI, 1, FC_IFI, 0, ""},
    {"zzz", FC_KEY, FC_IFI, CM_FAILED, -1, 0, "?Does not match filename or switch: \"zzz\"\n"},
    {"17", FC_NUM, FC_KEY + 100, 0, FC_NUM, 17, ""},
    {"all", FC_NUM, FC_KEY + 100, 7, FC_KEY, 7, ""},
    {"zz", FC_NUM, FC_KEY + 100, CM_FAILED, -1, 0, "?Not a number or valid keyword: \"zz\"\n"},
    {"zz", FC_NUM, FC_KEY, CM_FAILED, -1, 0, "?Not a number or valid switch: \"zz\"\n"},
    {"all", FC_KEY + 100, FC_IFI, 7, FC_KEY, 7, ""},
    {"nosuch", FC_KEY + 100, FC_IFI, CM_FAILED, -1, 0,
     "?Does not match filename or keyword: \"nosuch\"\n"},
    // Return alone: the number refuses the empty field, the confirmation takes it.
    {"", FC_NUM, FC_CFM, 0, FC_CFM, 0, ""},
    // An empty field whose last alternative reports it missing: no message.
    {"", FC_KEY, FC_FLD, CM_MISSING, -1, 0, ""},
};

// The kinds above, with FC_KEY + 100 for a keyword table and FC_KEY for a switch table.
void makefdb(fielddesc *f, int kind, fielddesc *next)
{
    switch (kind) {
    case FC_KEY:
        cmfdbi(f, FC_KEY, "Switch", "", "", 2, KWO_SWITCH, nullptr, swtab, next);
        break;
    case FC_KEY + 100:
        cmfdbi(f, FC_KEY, "Keyword", "", "", 2, 0, nullptr, kwtab, next);
        break;
    default:
        cmfdbi(f, kind, "Field", "", nullptr, kind == FC_NUM ? 10 : 0, 0, nullptr, nullptr, next);
        break;
    }
}

TEST_F(FileFields, ChainOfDifferentKinds)
{
    for (const ChainCase &c : chaincases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" kinds " + std::to_string(c.first) + "," +
                     std::to_string(c.second));
        fielddesc a, b;
        makefdb(&b, c.second, nullptr);
        makefdb(&a, c.first, &b);
        line(c.text);
        testing::internal::CaptureStdout();
        int x = cmfdb(&a);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(x, c.status);
        EXPECT_EQ(cmresult.fcode, c.fcode);
        if (c.fcode >= 0) {
            EXPECT_EQ(cmresult.fdbaddr, c.fcode == a.fcode ? &a : &b);
            EXPECT_EQ(cmresult.nresult, c.nresult);
        }
    }
}

TEST_F(FileFields, ChainResultsOfWideNumbersAndKeywordFlags)
{
    const kwentry flagged[] = {{"fast", 3, KW_NORECALL}};
    fielddesc w, k;
    cmfdbi(&k, FC_KEY, "", "", "", 1, 0, nullptr, flagged, nullptr);
    cmfdbi(&w, FC_NUW, "", "", nullptr, 10, 0, nullptr, nullptr, &k);
    line("5000000000");
    EXPECT_EQ(cmfdb(&w), 0);
    EXPECT_EQ(cmresult.wresult, 5000000000LL);
    line("fast");
    EXPECT_EQ(cmfdb(&w), 3);
    EXPECT_EQ(cmresult.kwflags, KW_NORECALL);
    EXPECT_EQ(cmresult.wresult, 0);
}

TEST_F(FileFields, OutputFileField)
{
    struct {
        const char *text;
        int status;
        const char *result;
        const char *output;
    } cases[] = {
        {"new.txt", 1, "new.txt", ""},
        {"a.txt", 1, "a.txt", ""},
        {"nodir/new.txt", 1, "nodir/new.txt", ""},
        {"sub", 2, "sub", ""},
        {"/dev/tty", 1, "/dev/tty", ""},
        {"{new file}", 1, "new file", ""},
        {"*.out", CM_INVALID, nullptr, "?Wildcards not allowed - *.out\n"},
        {"", CM_MISSING, nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        line(c.text);
        char *s = nullptr;
        testing::internal::CaptureStdout();
        EXPECT_EQ(cmofi("", "", &s, nullptr), c.status);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        if (c.result) {
            ASSERT_NE(s, nullptr);
            EXPECT_STREQ(s, c.result);
        }
    }
}

TEST_F(FileFields, InputOrOutputFile)
{
    char *s = nullptr;
    int wild = -1;
    line("*.txt");
    EXPECT_EQ(cmiofi("", "", &s, &wild, nullptr), 1);
    EXPECT_STREQ(s, "*.txt");
    EXPECT_EQ(wild, 1);
    line("brand-new");
    EXPECT_EQ(cmiofi("", "", &s, &wild, nullptr), 1);
    EXPECT_STREQ(s, "brand-new");
    EXPECT_EQ(wild, 0);
    line("");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmiofi("", "", &s, &wild, nullptr), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Filename required\n");
}

// Under a root directory, names outside it are refused as off limits.
TEST_F(FileFields, OffLimitsOutsideTheRoot)
{
    ASSERT_EQ(zsetroot(dir.path.c_str()), 1);
    struct {
        int kind;
        const char *text;
        const char *output;
    } cases[] = {
        {FC_IFI, "/etc/passwd", "?Off Limits: /etc/passwd\n"},
        {FC_OFI, "/etc/new", "?Off Limits: /etc/new\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        line(c.text);
        char *s = nullptr;
        int wild = 0;
        testing::internal::CaptureStdout();
        int x = c.kind == FC_IFI ? cmifi("", "", &s, &wild, nullptr) : cmofi("", "", &s, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(x, CM_FAILED);
    }
    // A chain names the root refusal as its reason.
    fielddesc k, f;
    cmfdbi(&f, FC_IFI, "", "", nullptr, 0, 0, nullptr, nullptr, nullptr);
    cmfdbi(&k, FC_KEY, "", "", "", 2, KWO_SWITCH, nullptr, swtab, &f);
    line("/etc/passwd");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmfdb(&k), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Off Limits: \"/etc/passwd\"\n");
    line("a.txt");   // inside is still fine
    EXPECT_EQ(cmfdb(&k), 1);
    qzrootset = 0;
    qzroot[0] = 0;
}

TEST_F(FileFields, ChainWithAnUnknownKind)
{
    fielddesc bad;
    cmfdbi(&bad, 7, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    line("x");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmfdb(&bad), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?cmfdb - unexpected function code: 7\n");
}

TEST_F(FileFields, NameWithoutDirectoryPart)
{
    struct {
        const char *name;
        int bare;
    } cases[] = {{"foo", 1}, {"a/foo", 0}, {"/foo", 0}, {"~foo", 0}, {"", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(hasnopath(c.name), c.bare);
    }
}

// The listing goes down the columns, each line starting with a blank and without
// trailing blanks, and ends with an empty line.
TEST_F(FileFields, ListingInColumns)
{
    cmd_cols = 30;
    int n = nzxpand("*.txt", 1);
    ASSERT_EQ(n, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(filhelp(n, "", "", 0, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " a.txt        my file.txt\n"
              " b.txt\n"
              "\n");

    cmd_cols = 80;
    n = nzxpand("*.txt", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(filhelp(n, "<", ">", 0, 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " <a.txt>        <b.txt>        <my file.txt>\n\n");
}

// The fields read from a terminal: the parser runs in a child on a pseudo-terminal,
// the test types keys and reads what the child shows. The child ends by printing the
// field's status and result between brackets.
struct Terminal {
    int master = -1;
    pid_t pid = -1;
    std::string raw;

    enum Kind { IFI, DIR, IFIP, CHAIN };   // CHAIN: a switch or an input file
    Terminal(const std::string &dir, Kind kind, const char *path = nullptr)
    {
        struct winsize ws = {24, 80, 0, 0};
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0 || cmsetup() < 0)
                _exit(2);
            concb(0);
            xcmdsrc = 0;
            cmini(1);
            cmsetp("F> ");
            prompt(nullptr);
            char *s = nullptr;
            int wild = 0;
            if (kind == CHAIN) {
                fielddesc sw, fi;
                cmfdbi(&fi, FC_IFI, "", "", nullptr, 0, 0, nullptr, nullptr, nullptr);
                cmfdbi(&sw, FC_KEY, "Switch", "", "", 2, KWO_SWITCH, nullptr, swtab, &fi);
                int x = cmfdb(&sw);
                qzxprintf("\n[%d:%d:%s]\n", x, cmresult.fcode,
                          cmresult.sresult ? cmresult.sresult : "");
                std::fflush(stdout);
                conres();
                _exit(0);
            }
            int x = kind == DIR    ? cmdir("", "", &s, nullptr)
                    : kind == IFIP ? cmifip("", "", &s, &wild, 0, path, nullptr)
                                   : cmifi("", "", &s, &wild, nullptr);
            qzxprintf("\n[%d:%s]\n", x, x >= 0 && s ? s : "");
            std::fflush(stdout);
            conres();
            _exit(0);
        }
    }
    ~Terminal()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }
    void send(std::string_view keys)
    {
        ASSERT_EQ(write(master, keys.data(), keys.size()), (ssize_t)keys.size());
    }
    // Reads until the shown text (escapes stripped) holds the given text; false after
    // twenty seconds without it (a bound for a loaded machine, not a measure).
    bool expect(std::string_view text)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            if (qztest::strip_escapes(raw).find(text) != std::string::npos)
                return true;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            struct pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, (int)left.count()) <= 0)
                continue;
            char buf[512];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return false;
            raw.append(buf, (size_t)n);
        }
    }
    // The terminal's screen line that starts with the prompt.
    std::string promptline() const
    {
        std::string line;
        for (const std::string &l : qztest::render(raw))
            if (l.rfind("F> ", 0) == 0)
                line = l;
        return line;
    }
    size_t bells() const { return (size_t)std::count(raw.begin(), raw.end(), '\a'); }
};

struct FileFieldsOnTerminal : ::testing::Test {
    qztest::TempDir dir;
    void SetUp() override
    {
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(dir.file("lib").c_str(), 0755), 0);
        for (const char *f : {"data1.csv", "data2.csv", "notes", "my file.txt", "sub/x.c",
                              "lib/init.cmd"})
            dir.write(f, "text\n");
    }
};

// Keys typed in turn, each followed by what must show; then the prompt line.
struct TermStep {
    const char *keys;
    const char *shows;
};
struct TermCase {
    const char *name;
    Terminal::Kind kind;
    const char *path;
    std::vector<TermStep> steps;
    const char *promptline;   // the line as it stands at the end, or null
    bool bell;                // a bell was rung on the way
};

const TermCase termcases[] = {
    // Two files share "data": completed that far, with a bell; then only one is left,
    // completed with a blank, and the field is done.
    {"common prefix", Terminal::IFI, nullptr,
     {{"da\t", "F> data"}, {"2\x1b", "[0:data2.csv]"}}, "F> data2.csv", true},
    {"through a directory", Terminal::IFI, nullptr,
     {{"su\t", "F> sub/"}, {"\t", "[0:sub/x.c]"}}, "F> sub/x.c", true},
    {"no match", Terminal::IFI, nullptr, {{"zz\t", "?No files match - zz\n\n[-9:]"}}, nullptr,
     false},
    {"blank in the name", Terminal::IFI, nullptr, {{"my\t", "[0:my file.txt]"}},
     "F> \"my file.txt\"", false},
    {"opened with a brace", Terminal::IFI, nullptr, {{"{data1\t", "[0:data1.csv]"}},
     "F> {data1.csv}", false},
        // "?" lists the files, shows the command again, and the field goes on where it was.
    {"help", Terminal::IFI, nullptr,
     {{"d?", " Input file specification, one of the following:\n"
             " data1.csv  data2.csv\n\nF> d"},
      {"ata1.csv\r", "[1:data1.csv]"}},
     nullptr, false},
    // In a chain the switch field sees "?" first; when no switch begins with the text,
    // the file field gets the same text and key and lists the files instead.
    {"help passed on", Terminal::CHAIN, nullptr,
     {{"d?", " Input file specification, one of the following:\n"
             " data1.csv  data2.csv\n\nF> d"},
      {"ata2.csv\r", "[1:2:data2.csv]"}},
     nullptr, false},
    {"help of the first", Terminal::CHAIN, nullptr,
     {{"/?", " Switch, one of the following:\n /binary  /text\nF> /"}, {"t\t", "[2:5:]"}},
     "F> /text", false},
    {"search path", Terminal::IFIP, "sub:lib", {{"init.cmd\r", "[1:lib/init.cmd]"}}, nullptr,
     false},
    {"directory", Terminal::DIR, nullptr, {{"su\t", "F> sub/"}, {"\r", "[1:sub/]"}}, nullptr,
     true},
    {"directory help", Terminal::DIR, nullptr,
     {{"?", " Directory name, one of the following:\n lib  sub\n\nF> "}, {"lib\r", "[1:lib]"}},
     nullptr, false},
        {"file for a directory", Terminal::DIR, nullptr,
     {{"notes\r", "?Not a directory - notes\n\n[-9:]"}}, nullptr, false},
};

TEST_F(FileFieldsOnTerminal, KeysAndWhatTheyShow)
{
    for (const TermCase &c : termcases) {
        SCOPED_TRACE(c.name);
        Terminal t(dir.path, c.kind, c.path);
        ASSERT_TRUE(t.expect("F> "));
        for (const TermStep &st : c.steps) {
            t.send(st.keys);
            ASSERT_TRUE(t.expect(st.shows)) << qztest::strip_escapes(t.raw);
        }
        if (c.promptline) {
            EXPECT_EQ(t.promptline(), c.promptline);
        }
        if (c.bell) {
            EXPECT_GE(t.bells(), 1u);
        }
    }
}

}  // namespace
