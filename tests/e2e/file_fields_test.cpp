// File-name fields as a user meets them on a terminal: ESC and Tab complete a name as
// far as the files allow, through directories and with quotes around blanks, "?"
// lists the matching files, and the completed name is the file the command uses.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace qztest;

namespace {

struct Keys {
    const char *name;
    std::vector<std::pair<std::string, std::string>> steps;   // keys typed, text then shown
};

void PrintTo(const Keys &k, std::ostream *os) { *os << k.name; }

class FileFieldOnTerminal : public ::testing::TestWithParam<Keys> {};

TEST_P(FileFieldOnTerminal, CompletesListsAndUsesTheFile)
{
    TempDir d;
    d.write("alpha.cmd", "echo from alpha\n");
    d.write("beta1.cmd", "echo one\n");
    d.write("beta2.cmd", "echo two\n");
    mkdir(d.file("sub").c_str(), 0755);
    d.write("sub/gamma.cmd", "echo deep\n");
    d.write("my file.cmd", "echo blank\n");
    d.write("p*q.cmd", "echo real star\n");
    d.write("pXq.cmd", "echo x\n");
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    Pty t(o);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    for (const auto &[keys, shown] : GetParam().steps) {
        t.send(keys);
        EXPECT_TRUE(t.expect(shown)) << "after " << keys << ":\n" << t.text();
    }
    t.send(key::CtrlU);
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
}

INSTANTIATE_TEST_SUITE_P(
    Take, FileFieldOnTerminal,
    ::testing::Values(
        Keys{"EscCompletesAUniqueName", {{"take al\x1b", "take alpha.cmd "}, {"\r", "from alpha"}}},
        Keys{"TabStopsAtTheSharedPrefix",
             {{"take be\t", "take beta"}, {"1\x1b", "1.cmd "}, {"\r", "one"}}},
        Keys{"QuestionListsTheMatches",
             {{"take be?", "Commands from file, one of the following:"},
              {"", "beta1.cmd  beta2.cmd"},
              {"ta2\t", "take beta2.cmd "},
              {"\r", "two"}}},
        Keys{"CompletionGoesThroughDirectories",
             {{"take s\t", "take sub/"}, {"\t", "gamma.cmd "}, {"\r", "deep"}}},
        Keys{"ABlankInTheNameIsQuoted", {{"take my\x1b", "\"my file.cmd\" "}, {"\r", "blank"}}},
        // Read again (after an edit, from recall), the completed name is still that file.
        Keys{"APatternCharacterInACompletedNameIsQuoted",
             {{"take p\\*\x1b", "take p\\*q.cmd "},
              {"\x7f\x7f\x7f\x7f" "cmd\r", "real star"}}},
        Keys{"AMissingFileIsNamed", {{"take nosuch\r", "?File not found - nosuch"}}}),
    [](const ::testing::TestParamInfo<Keys> &info) { return std::string(info.param.name); });


// Names that hold pattern characters or backslashes, beside the names a pattern read
// from them would also match.
const char *const kOddNames[] = {"st*r", "stXr", "star", "qXm", "q?m", "[a]", "a",
                                 "{a,b}", "b", "b\\s", "bs", "st*r.~1~", "stXr.~1~"};

struct NameCase {
    const char *name;
    const char *commands;             // a command file, one command a line
    std::set<std::string> gone;       // the files it removes
    std::set<std::string> shown;      // the file names (and contents) it shows
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class BackslashInAFileName : public ::testing::TestWithParam<NameCase> {};

// A backslash in a file name makes the next character part of the name: every command
// means the same one file by it, and a pattern without one still means them all. Each
// file holds its own name, so that what TYPE and GREP show names the file they read.
TEST_P(BackslashInAFileName, EveryCommandMeansTheSameFile)
{
    const NameCase &c = GetParam();
    TempDir d;
    for (const char *n : kOddNames)
        d.write(n, std::string(n) + "\n");
    for (const char *n : {"d*x", "dYx"})
        mkdir(d.file(n).c_str(), 0755);
    d.write("d*x/a", "star\n");
    RunOptions o;
    o.cwd = d.path;
    o.home = d.path;
    RunResult r = run_script(std::string(c.commands) + "exit\n", o);
    ASSERT_EQ(problems(r), "") << r.out << r.err;
    std::set<std::string> left = files_in(d.path), gone;
    for (const char *n : kOddNames)
        if (!left.count(n))
            gone.insert(n);
    EXPECT_EQ(gone, c.gone) << r.out;
    std::set<std::string> known(std::begin(kOddNames), std::end(kOddNames));
    known.insert(left.begin(), left.end());
    std::set<std::string> shown;
    std::istringstream words(r.out);
    for (std::string w; words >> w;)
        if (known.count(w))
            shown.insert(w);
    EXPECT_EQ(shown, c.shown) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BackslashInAFileName,
    ::testing::Values(
        NameCase{"DeleteStar", "delete st\\*r\n", {"st*r"}, {}},
        NameCase{"DeleteQuestionMark", "delete q\\?m\n", {"q?m"}, {}},
        NameCase{"DeleteBracket", "delete \\[a]\n", {"[a]"}, {}},
        NameCase{"DeleteBraces", "delete \\{a,b}\n", {"{a,b}"}, {}},
        NameCase{"DeleteBackslash", "delete b\\\\s\n", {"b\\s"}, {}},
        NameCase{"DeleteRecursive", "delete /recursive st\\*r\n", {"st*r"}, {}},
        NameCase{"DeletePattern", "delete st*r\n", {"st*r", "stXr", "star"}, {}},
        NameCase{"DeleteSimulateLists", "delete /simulate st\\*r\n", {}, {"st*r"}},
        NameCase{"RenameStar", "rename st\\*r new\ntype new\n", {"st*r"}, {"st*r"}},
        NameCase{"CopyStar", "copy st\\*r c1\ntype c1\n", {}, {"st*r"}},
        NameCase{"DirectoryStar", "directory /brief st\\*r\n", {}, {"st*r"}},
        NameCase{"DirectoryTwoNames", "directory /brief st\\*r b\\\\s\n", {}, {"st*r", "b\\s"}},
        NameCase{"DirectoryPattern", "directory /brief st?r\n", {}, {"st*r", "stXr", "star"}},
        NameCase{"TypeBackslash", "type b\\\\s\n", {}, {"b\\s"}},
        NameCase{"GrepStar", "grep st st\\*r\n", {}, {"st*r"}},
        NameCase{"PurgeStar", "purge st\\*r\n", {"st*r.~1~"}, {}},
        NameCase{"OutputFileBackslash", "copy /overwrite:always star b\\\\s\ntype b\\\\s\n", {},
                 {"star"}},
        NameCase{"TouchMakesTheNamedFile", "touch n\\*w\ndirectory /brief n*\n", {}, {"n*w"}},
        NameCase{"CdDirectory", "cd d\\*x\ntype a\n", {}, {"star"}},
        NameCase{"OutputFileStar", "log transactions n\\*w\nclose transactions\n"
                                   "directory /brief n*\n", {}, {"n*w"}}),
    [](const ::testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

struct SendCase {
    const char *name;
    const char *send;
    std::set<std::string> arrive;
};

void PrintTo(const SendCase &c, std::ostream *os) { *os << c.name; }

class BackslashInASentName : public ::testing::TestWithParam<SendCase> {};

// SEND and MSEND send the file the name means, as the local commands take it.
TEST_P(BackslashInASentName, OnlyThatFileArrives)
{
    const SendCase &c = GetParam();
    TransferPair p;
    for (const char *n : kOddNames)
        p.sdir.write(n, std::string(n) + "\n");
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set file names literal"));
    ASSERT_TRUE(p.run("receive", c.send)) << p.said();
    EXPECT_EQ(files_in(p.rdir.path), c.arrive) << p.said();
    for (const std::string &f : files_in(p.rdir.path))
        EXPECT_EQ(p.rdir.read(f), f + "\n") << f;
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, BackslashInASentName,
    ::testing::Values(SendCase{"SendStar", "send st\\*r", {"st*r"}},
                      SendCase{"SendPattern", "send st*r", {"st*r", "stXr", "star"}},
                      SendCase{"MsendNames", "msend st\\*r b\\\\s \\[a] \\{a,b}",
                               {"st*r", "b\\s", "[a]", "{a,b}"}}),
    [](const ::testing::TestParamInfo<SendCase> &info) { return std::string(info.param.name); });

// A file named on the command line (as the shell passes it, pattern characters and all)
// is that one file.
TEST(BackslashInASentName, AFileNamedOnTheCommandLineIsThatFile)
{
    TempDir from, to;
    for (const char *n : kOddNames)
        from.write(n, std::string(n) + "\n");
    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", "{line}", "-b", "115200", "-s", "st*r", "b\\s"};
    rcv.args = {"-l", "{line}", "-b", "115200", "-r"};
    snd.timeout_ms = rcv.timeout_ms = 60000;
    Linked l;
    ASSERT_TRUE(l.start_over_ptys(rcv, snd));
    EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
    EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
    EXPECT_EQ(files_in(to.path), (std::set<std::string>{"st*r", "b\\s"}));
}

// A bare name is looked for along the command-file search path, first directory first;
// a name with a directory part is taken as it stands.
TEST(FileFieldSearchPath, BareNameFoundAlongThePath)
{
    TempDir d;
    mkdir(d.file("work").c_str(), 0755);
    mkdir(d.file("one").c_str(), 0755);
    mkdir(d.file("two").c_str(), 0755);
    d.write("two/init.cmd", "echo from two\n");
    RunOptions o;
    o.cwd = d.file("work");
    o.home = d.path;
    o.env = {{"QZ_SCRIPTS", d.file("one") + ":" + d.file("two")}};
    Pty t(o);
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("take init.cmd\r");
    EXPECT_TRUE(t.expect("from two")) << t.text();
    t.send("take one/init.cmd\r");
    EXPECT_TRUE(t.expect("?File not found - one/init.cmd")) << t.text();
    t.send(key::CtrlU);   // the failed command is kept for editing
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
}

}  // namespace
