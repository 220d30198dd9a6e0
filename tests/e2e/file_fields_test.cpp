// File-name fields as a user meets them on a terminal: ESC and Tab complete a name as
// far as the files allow, through directories and with quotes around blanks, "?"
// lists the matching files, and the completed name is the file the command uses.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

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
        Keys{"AMissingFileIsNamed", {{"take nosuch\r", "?File not found - nosuch"}}}),
    [](const ::testing::TestParamInfo<Keys> &info) { return std::string(info.param.name); });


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
