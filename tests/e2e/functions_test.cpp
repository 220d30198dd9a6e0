// Built-in functions and variables through the program: one command file per function
// group with exact output, nested and combined references, failures with their console
// lines and their effect on the command, and the safety rules of host-sent commands.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the program on short command texts and compares what it prints with expected text, covering
// function calls, variables and the settings that govern failures. Tables of cases feed
// parameterized tests: a row gives the commands and the expected output, the test body builds the
// input from it, and the harness returns the captured output. The result goes through
// qztest::problems first, and a test stops there when that reports something, so output is
// compared only after it. Some tests demand the whole output, others a prefix or one piece of it.
struct Call {
    const char *call;    // the text after "\f"
    const char *value;   // its value
    bool fails;          // a failure: its error text is shown after "?" as well
};

// All calls of a group go into one run of the program, in table order, so a call can see variables
// and arrays that the setup or an earlier call left behind. The setup must end in a newline when
// it is not empty, because the first XECHO is appended straight to it.
struct Group {
    const char *name;
    const char *setup;   // commands run first (no output expected)
    std::vector<Call> calls;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const Group &g, std::ostream *os) { *os << g.name; }

// A command file's output up to what the program says after the file's last line.
std::string upto_end_of_file(const std::string &out, size_t n)
{
    // Callers pass the length of the expected text, so the comparison is on a prefix and ignores
    // what follows. Output shorter than n comes back whole and then compares unequal; substr does
    // not throw, since position 0 is valid even for an empty string.
    return out.substr(0, n);
}

// TEST_P needs a fixture class that carries the parameter type; it holds no state of its own.
class FunctionGroups : public ::testing::TestWithParam<Group> {};

// Each call is shown between brackets with XECHO (ECHO stays silent when a function
// failed with diagnostics on); the line after it is ended by an empty ECHO.
TEST_P(FunctionGroups, ExactOutput)
{
    const Group &g = GetParam();
    // The script and the expected output grow side by side in one loop, so their order has to stay
    // the same.
    std::string script = g.setup, want;
    for (const Call &c : g.calls) {
        // For "length(abc)" this adds the lines "xecho [\flength(abc)]" and "echo", and the output
        // wanted for them is "[3]".
        script += std::string("xecho [\\f") + c.call + "]\necho\n";
        // The function is evaluated before XECHO writes its text, so the diagnostic line comes
        // ahead of the bracketed one. A failing xyz(1) thus wants two lines, the error text after
        // "?" and then the same text in brackets. The flag stands for that extra line only:
        // absolute(4.5) and hex2n(xyz) have an error text as their value but no "?" line, so
        // theirs is false.
        if (c.fails)
            want += std::string("?") + c.value + "\n";
        want += std::string("[") + c.value + "]\n";
    }
    qztest::RunResult r = qztest::run_input(script);
    ASSERT_EQ(qztest::problems(r), "");
    // This has to come before the exact comparison, which would otherwise report a missing setup
    // command as a wrong function result. GTEST_SKIP returns from the test.
    if (r.out.find(" is not available in this version") != std::string::npos)
        GTEST_SKIP() << "a command the setup needs is not built yet:\n" << r.out;
    // The whole output must match, so a setup command that prints anything fails the group.
    EXPECT_EQ(r.out, want) << r.err;
}

// Backslashes are doubled for C++, so "\\%b" is the program's \%b. Error texts repeat the full
// function name even when the call abbreviates nothing or is ambiguous, as in \fdi(). In the
// Variables group the array &t holds apple:1, banana:2 and bandana:3: tablelook finds "band" in
// the third entry only and gives 3, "ban" fits two entries and gives -2, and "cherry" fits none
// and gives -1.
const Group groups[] = {
    {"Calls", "",
     {
         {"length(abc)", "3", false},
         {"LENGTH(abc)", "3", false},
         {"len(abc)", "3", false},
         {"length()", "0", false},
         {"length({a,b})", "3", false},
         {"length( a )", "1", false},
         {"literal(\\%a,b)", "\\%a,b", false},
         {"upper(\\flower(ABC)x)", "ABCX", false},
         {"xyz(1)", "<ERROR:NO_SUCH_FUNCTION:\\fxyz()>", true},
         {"di(1)", "<ERROR:NAME_AMBIGUOUS:\\fdi()>", true},
         {"character()", "<ERROR:MISSING_ARG:\\fcharacter()>", true},
     }},
    {"Text", "",
     {
         {"substring(abcdef,2,3)", "bcd", false},
         {"sub(abcdef,2,3)", "bcd", false},
         {"substring(abcdef,4)", "def", false},
         {"substring(abcdef,9)", "", false},
         {"substring(abcdef,1+1,1*3)", "bcd", false},
         {"substring(abcdef,-1)", "<ERROR:ARG_NOT_NUMERIC:\\fsubstring()>", true},
         {"right(abcdef,2)", "ef", false},
         {"right(ab,5)", "ab", false},
         {"left(abcdef,0)", "", false},
         {"lpad(7,3,0)", "007", false},
         {"rpad(ab,5,*)", "ab***", false},
         {"lpad(abcdef,3)", "abcdef", false},
         {"repeat(ab,3)", "ababab", false},
         {"repeat(ab,0)", "", false},
         {"repeat(x,40000)", "<ERROR:RESULT_TOO_LONG:\\frepeat()>", true},
         {"capitalize(hELLO wORLD)", "Hello world", false},
         {"replace(aaaa,aa,b,2)", "aba", false},
         {"replace(abcabc,b,,-1)", "abcac", false},
         {"stripb({x},2)", "x", false},
         {"stripb(/x/,/)", "x", false},
         {"lop(a.b.c,.,2)", "c", false},
         {"lopx(abc)", "", false},
         {"substitute(hello,[a-z],[A-Z])", "HELLO", false},
         {"character(65)", "A", false},
         {"character(256)", "<ERROR:ARG_OUT_OF_RANGE:\\fcharacter()>", true},
         {"code(A)", "65", false},
         {"trim(abc...,.)", "abc", false},
         {"ltrim(\\32\\32x)", "x", false},
         {"reverse(abc)", "cba", false},
     }},
    {"Search", "",
     {
         {"index(b,abcb)", "2", false},
         {"index(b,abcb,3)", "4", false},
         {"index(b,abcb,1,2)", "4", false},
         {"index(,abc)", "0", false},
         {"index(b,abcb,x)", "<ERROR:ARG_NOT_NUMERIC:\\findex()>", true},
         {"rindex(b,abcb)", "4", false},
         {"rindex(b,abcb,,2)", "2", false},
         {"count(aa,aaaa)", "3", false},
         {"search(b*d,abcd)", "2", false},
         {"search(^b,abc)", "0", false},
         {"rsearch(a,banana)", "6", false},
         {"verify(0123456789,12a4)", "3", false},
         {"verify(abc)", "-1", false},
         {"span(aabbc,ab)", "aabb", false},
         {"break(abc:def,:)", "abc", false},
         {"word(one two three,2)", "two", false},
         {"word(one two,x)", "<ERROR:ARG_NOT_NUMERIC:\\fword()>", true},
         {"ipaddress(host 10.1.2.3 up)", "10.1.2.3", false},
         {"ipaddress(1234.5.6.7.8)", "5.6.7.8", false},
         {"emailaddress(From: Ann Smith <ann@example.org>)", "ann@example.org", false},
     }},
    {"Integer", "",
     {
         {"evaluate(2+3*4)", "14", false},
         {"evaluate(1/0)", "<ERROR:DIVIDE_BY_ZERO:\\fevaluate()>", true},
         {"evaluate(abc)", "<ERROR:ARG_NOT_NUMERIC:\\fevaluate()>", true},
         {"maximum(3,-5)", "3", false},
         {"minimum(3,-5)", "-5", false},
         {"modulus(-7,3)", "-1", false},
         {"modulus(7,0)", "<ERROR:DIVIDE_BY_ZERO:\\fmodulus()>", true},
         {"absolute(-42)", "42", false},
         {"absolute(4.5)", "<ERROR:ARG_NOT_NUMERIC:\\fabsolute()>", false},
         {"random(0)", "0", false},
         {"n2hex(255)", "ff", false},
         {"n2hex(4095)", "0fff", false},
         {"n2hex(-1)", "ffffffff", false},
         {"n2octal(8)", "10", false},
         {"hex2n(ff)", "255", false},
         {"hex2n(xyz)", "<ERROR:ARG_OUT_OF_RANGE:\\fhex2n()>", false},
         {"radix(ff,16,8)", "377", false},
         {"hexify(AB)", "4142", false},
         {"unhexify(4142)", "AB", false},
         {"unhexify(4g)", "<ERROR:ARG_OUT_OF_RANGE:\\funhexify()>", true},
         {"b64encode(abc)", "YWJj", false},
         {"b64decode(YWJ)", "<ERROR:ARG_INCOMPLETE:\\fb64decode()>", true},
         {"checksum(AB)", "131", false},
         {"hex2ip(0a000001)", "10.0.0.1", false},
         {"ip2hex(10.0.1)", "<ERROR:ARG_OUT_OF_RANGE:\\fip2hex()>", true},
     }},
    {"Variables",
     // Defined through functions: VOID evaluates its text and shows nothing.
     "void \\fkeywordvalue(a=\\fliteral(\\%b))\n"
     "void \\fkeywordvalue(\\fliteral(\\%c)=\\fliteral(\\%d))\n"
     "void \\fkeywordvalue(\\fliteral(\\%n)=length)\n"
     "void \\fsplit(apple:1 banana:2 bandana:3,&t,{ })\n"
     "void \\fsplit({x,y z},&j,{,})\n",
     {
         {"\\%n(abcd)", "4", false},
         {"definition(a)", "\\%b", false},
         {"contents(\\%c)", "\\%d", false},
         {"contents(\\%C)", "\\%d", false},
         {"contents(abc)", "<ERROR:ARG_NOT_VARIABLE:\\fcontents()>", true},
         {"contents()", "<ERROR:MISSING_ARG:\\fcontents()>", true},
         {"contents(\\&t[2])", "banana:2", false},
         {"dimension(&t)", "3", false},
         {"dimension(&q)", "0", false},
         {"dimension(x)", "<ERROR:ARG_BAD_ARRAY:\\fdimension()>", true},
         {"tablelook(apple,&t)", "1", false},
         {"tablelook(ban,&t)", "-2", false},
         {"tablelook(band,&t)", "3", false},
         {"tablelook(cherry,&t)", "-1", false},
         {"arraylook(b*,&t)", "2", false},
         {"join(&j)", "x y z", false},
         {"join(&j,{,},1)", "x,\"y z\"", false},
         {"join(&j,,,1)", "xy z", false},
         {"split(a b c,&x)", "3", false},
         {"execute(nosuch)", "<ERROR:NO_SUCH_MACRO:\\fexecute(nosuch)>", true},
         {"function(\\\\flength)", "1", false},
         {"function(files)", "0", false},
         {"cmdstack(0,1)", "0", false},
         {"cmdstack(99)", "<ERROR:ARG_OUT_OF_RANGE:\\fcmdstack()>", true},
     }},
    {"System", "",
     {
         {"errstring(-1)", "<ERROR:ARG_NOT_NUMERIC:\\ferrstring()>", true},
         {"getpidinfo(x)", "-1", false},
         // No channel exists before the first FILE OPEN.
         {"_status(3)", "<ERROR:ARG_OUT_OF_RANGE:\\f_status()>", true},
         {"_getline(3)", "<ERROR:ARG_OUT_OF_RANGE:\\f_getline()>", true},
         {"_getline(99)", "<ERROR:ARG_OUT_OF_RANGE:\\f_getline()>", true},
     }},
};

// The lambda turns the row's name into the last part of the test name, as in
// Functions/FunctionGroups.ExactOutput/Text. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ within the table.
INSTANTIATE_TEST_SUITE_P(Functions, FunctionGroups, ::testing::ValuesIn(groups),
                         [](const testing::TestParamInfo<Group> &i) { return i.param.name; });

TEST(Functions, SplitFillsTheArray)
{
    // Element 0 of the array holds the number of pieces, hence "3 a b c". The last line relies on
    // evaluation from left to right: \fkeywordvalue defines color before \m(color) and
    // \v(lastkeywordvalue) on the same line are read.
    qztest::RunResult r = qztest::run_input(
        "echo \\fsplit(a b c,&x)\necho \\&x[0] \\&x[1] \\&x[2] \\&x[3]\n"
        "echo \\fkeywordvalue(color=red) \\m(color) \\v(lastkeywordvalue)\n");
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.out, "3\n3 a b c\n2 red color\n");
}

TEST(Functions, MacroArgumentsAndCommandStack)
{
    // The macro's own name counts in \v(argc), so three arguments give 4. \fjoin drops the
    // grouping of "two words", while \%* keeps it by putting quotes around it. Inside the macro
    // the command source is "macro"; after it returns, the last line sees "file" again.
    qztest::RunResult r = qztest::run_script(
        "define margs {echo \\v(argc) \\fjoin(&_[]) [\\fcontents(\\%*)] \\fcmdstack() "
        "\\fcmdstack(\\v(cmdlevel),1) \\v(macro) \\v(cmdsource)}\n"
        "margs one {two words} three\n"
        "echo \\fcmdstack(0) \\v(cmdsource)\n");
    ASSERT_EQ(qztest::problems(r), "");
    if (r.out.find(" is not available in this version") != std::string::npos)
        GTEST_SKIP() << "DEFINE is not built yet";
    std::string want = "4 one two words three [one \"two words\" three] margs 2 margs macro\n"
                       "(prompt) file\n";
    // Only the prefix is compared, as the program may print more after the script's last line.
    EXPECT_EQ(upto_end_of_file(r.out, want.size()), want);
}

TEST(Functions, AFailingFunctionFailsTheCommand)
{
    // STATUS reports on the command just before it, so it follows each of the two at once. XECHO
    // ends no line, which is why " FAILURE" stands on the same line as the error text, while
    // ECHO's "2" is on a line of its own before " SUCCESS".
    qztest::RunResult r = qztest::run_input("xecho \\fxyz()\nstatus\n"
                                            "echo \\flength(ab)\nstatus\n");
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_EQ(r.out, "?<ERROR:NO_SUCH_FUNCTION:\\fxyz()>\n"
                     "<ERROR:NO_SUCH_FUNCTION:\\fxyz()> FAILURE\n2\n SUCCESS\n");
}

TEST(Functions, CommandOutputAndNopush)
{
    // After NOPUSH, \fcommand does not give the text "hi" but an error value. The check looks for
    // the bracketed value alone, so other lines around it do not matter.
    qztest::RunResult r = qztest::run_input("nopush\nxecho [\\fcommand(echo hi)]\necho\n");
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_NE(r.out.find("[<ERROR:RESULT_TOO_LONG:\\fcommand()>]"), std::string::npos) << r.out;
}

TEST(BuiltinVariables, ValuesThroughTheEvaluator)
{
    // FAIL sets the status that the first ECHO shows as 1. That ECHO succeeds itself, so the
    // second one shows 0; a command put between them would change what is tested.
    qztest::RunResult r = qztest::run_script(
        "echo \\v(version) \\v(cmdl) \\v(program) \\v(system) \\v(cmdsource)\n"
        "fail\necho \\v(status)\necho \\v(status)\n"
        "xecho [\\v(d$)]\necho\n");
    ASSERT_EQ(qztest::problems(r), "");
    std::string want = "100100 1 C-Quenzo UNIX file\n1\n0\n"
                       "?<ERROR:NO_SUCH_VARIABLE:\\v(d$)>\n[<ERROR:NO_SUCH_VARIABLE:\\v(d$)>]\n";
    EXPECT_EQ(upto_end_of_file(r.out, want.size()), want);
}

// Variables that report settings and the state other commands leave behind. "@D" in a
// case stands for the test's directory, "@P" for the pid in the lock file, "@T" for a
// terminal line whose lock that is.
struct StateVar {
    // The wanted text is searched for anywhere in the output, so it may start in the middle of a
    // line, as "cx.log]" does to leave out the directory before it.
    const char *name, *commands, *want;
};

void PrintTo(const StateVar &v, std::ostream *os) { *os << v.name; }

class StateVariables : public ::testing::TestWithParam<StateVar> {};

// Fills the markers in a copy of s. The same values must be used for a case's commands and its
// wanted text, or paths and pids would not agree.
std::string filled(std::string s, const std::string &dir, const std::string &pid,
                   const std::string &tty)
{
    // The first pair spells out its type because the type of the braced list is deduced from it;
    // the other two convert to it. The search starts again at the front after each replacement, so
    // a value must not contain its own marker, or the loop would not end. With dir "/tmp/q",
    // "@D/ed -n %s" becomes "/tmp/q/ed -n %s".
    for (const auto &[from, to] : {std::pair<std::string, std::string>{"@D", dir}, {"@P", pid},
                                   {"@T", tty}})
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, from.size(), to);
    return s;
}

// Every case gets the full setup, a lock directory, a locked pty and two files, whether its
// commands use them or not. A case such as NothingYet still sees no lock owner, because it never
// issues SET LINE.
TEST_P(StateVariables, Value)
{
    const StateVar &v = GetParam();
    qztest::TempDir dir;
    std::string locks = dir.file("locks");
    ASSERT_EQ(mkdir(locks.c_str(), 0700), 0);
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process. The grant
    // and unlock calls below must come before anyone opens the slave side.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a pointer to a static buffer, so the name is copied at once.
    std::string tty = ptsname(master);
    // Our own pid: a live owner, so the lock is not taken as stale.
    std::string pid = std::to_string(getpid());
    // The lock is named after the last part of the line's path: /dev/pts/5 gives "LCK..5". Its
    // content is the pid right-aligned in ten columns and a newline, so 1234 has six spaces before
    // it.
    FILE *f = std::fopen((locks + "/LCK.." + tty.substr(tty.rfind('/') + 1)).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%10d\n", (int)getpid());
    // Closing flushes the pid to the file, which has to happen before the program reads it.
    std::fclose(f);
    dir.write("ed", "");   // an editor and a browser to name
    dir.write("br", "");
    qztest::RunOptions o;
    // Relative names in the commands resolve here, which is why "edit notes.txt" is expected back
    // as "@D/notes.txt".
    o.cwd = o.home = dir.path;
    // Points the program at the test's own lock directory, so the system's real one is not touched
    // and \v(lockdir) has a known value.
    o.env = {{"QZ_LOCKDIR", locks}};
    o.input = filled(v.commands, dir.path, pid, tty);
    qztest::RunResult r = qztest::run(o);
    // The master stays open for the whole run, since the slave line @T cannot be used once its
    // master is closed.
    close(master);
    ASSERT_EQ(qztest::problems(r), "");
    EXPECT_NE(r.out.find(filled(v.want, dir.path, pid, tty)), std::string::npos) << r.out << r.err;
}

// Directories come back with a slash at the end, even when set without one: "@D" is reported as
// "@D/". The case with /bin/true uses it as editor and browser because it ends at once and needs
// no screen, while EDIT and BROWSE still record the file and the URL.
const StateVar statevars[] = {
    {"LoginPromptAndPassword",
     "set login prompt Name:\nset login password s3cret\necho [\\v(prompt)] [\\v(password)]\n",
     "[Name:] [s3cret]\n"},
    {"PasswordMaskedInTheListing", "set login password s3cret\nshow variables password\n",
     "********"},
    {"EditorAndBrowserSettings",
     "set editor @D/ed -n %s\nset browser @D/br -x\n"
     "echo [\\v(editor)] [\\v(editopts)] [\\v(browser)] [\\v(browsopts)]\n",
     "[@D/ed] [-n %s] [@D/br] [-x]\n"},
    {"EditedFileAndBrowsedUrl",
     "set editor /bin/true\nset browser /bin/true\nedit notes.txt\nbrowse http://127.0.0.1/x\n"
     "echo [\\v(editfile)] [\\v(browsurl)] [\\v(url)]\n",
     "[@D/notes.txt] [http://127.0.0.1/x] [http://127.0.0.1/x]\n"},
    {"DownloadDirectory", "set file download-directory @D\necho [\\v(download)]\n", "[@D/]\n"},
    {"LockDirectory", "echo [\\v(lockdir)]\n", "[@D/locks/]\n"},
    {"ConnectionLogName", "log connections cx.log\necho [\\v(log_connection)]\n", "cx.log]\n"},
    {"LockOwner", "set line @T\necho [\\v(lockpid)]\n", "Locked by process @P\n[@P]\n"},
    {"NothingYet", "echo [\\v(lockpid)] [\\v(query)] [\\v(crc16)] [\\v(rfc2217_signature)]\n",
     "[] [] [0] []\n"},
};

INSTANTIATE_TEST_SUITE_P(BuiltinVariables, StateVariables, ::testing::ValuesIn(statevars),
                         [](const testing::TestParamInfo<StateVar> &i) { return i.param.name; });

}   // namespace

namespace {

struct Setting {
    // The set text is put directly before the XECHO line, so it must end in a newline unless it is
    // empty; out is the complete output.
    const char *name, *set, *out;
};

void PrintTo(const Setting &s, std::ostream *os) { *os << s.name; }

class FunctionSettings : public ::testing::TestWithParam<Setting> {};

// SET FUNCTION DIAGNOSTICS decides whether a failure shows its error text; SET FUNCTION
// ERROR whether it fails the command.
TEST_P(FunctionSettings, FailureReported)
{
    const Setting &s = GetParam();
    // One command holds two failures, an unknown function and an unknown variable, so a row shows
    // that both kinds obey the settings.
    qztest::RunResult r = qztest::run_input(std::string(s.set) +
                                            "xecho [\\fxyz()][\\v(nosuch)]\nstatus\n");
    ASSERT_EQ(qztest::problems(r), "");
    if (r.out.find(" is not available in this version") != std::string::npos)
        GTEST_SKIP() << "SET FUNCTION is not built yet";
    EXPECT_EQ(r.out, s.out);
}

// With diagnostics off, both the "?" lines and the error texts inside the brackets vanish, leaving
// "[][]", yet STATUS still says FAILURE. With error off the texts all stay and only the status
// changes to SUCCESS. The two settings are therefore independent, and BothOff gives "[][]
// SUCCESS".
const Setting settings[] = {
    {"Defaults", "",
     "?<ERROR:NO_SUCH_FUNCTION:\\fxyz()>\n?<ERROR:NO_SUCH_VARIABLE:\\v(nosuch)>\n"
     "[<ERROR:NO_SUCH_FUNCTION:\\fxyz()>][<ERROR:NO_SUCH_VARIABLE:\\v(nosuch)>] FAILURE\n"},
    {"DiagnosticsOff", "set function diagnostics off\n", "[][] FAILURE\n"},
    {"ErrorOff", "set function error off\n",
     "?<ERROR:NO_SUCH_FUNCTION:\\fxyz()>\n?<ERROR:NO_SUCH_VARIABLE:\\v(nosuch)>\n"
     "[<ERROR:NO_SUCH_FUNCTION:\\fxyz()>][<ERROR:NO_SUCH_VARIABLE:\\v(nosuch)>] SUCCESS\n"},
    {"BothOff", "set function diagnostics off\nset function error off\n", "[][] SUCCESS\n"},
};

INSTANTIATE_TEST_SUITE_P(Functions, FunctionSettings, ::testing::ValuesIn(settings),
                         [](const testing::TestParamInfo<Setting> &i) { return i.param.name; });

}   // namespace
