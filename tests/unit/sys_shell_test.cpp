// Shell commands and command pipes: true exit statuses, pipes on channels, closing
// one channel leaves another's command alone, and NOPUSH refuses everything.
#include "sys/shell.h"
#include "sys/files.h"
#include "settings/set.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Shell : ::testing::Test {
    qztest::TempDir dir;
    void TearDown() override
    {
        for (int n = 2; n < ZNFILS; n++)
            if (n != ZSYSFN)
                zclose(n);
        nopush = 0;
    }
};

std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct StatusCase {
    const char *name;
    const char *command;
    int result;      // zshcmd
    int exitstat;    // pexitstat after it
};

const StatusCase status_cases[] = {
    {"Success", "true", 1, 0},
    {"ExitCode", "exit 3", 0, 3},
    {"NotFound", "/nonexistent/program", 0, 127},
    {"Killed", "kill -9 $$", 0, SIGKILL},
};

struct ShellStatus : Shell, ::testing::WithParamInterface<StatusCase> {};

TEST_P(ShellStatus, ForegroundCommandGivesTrueStatus)
{
    const StatusCase &c = GetParam();
    EXPECT_EQ(zshcmd(c.command), c.result);
    EXPECT_EQ(pexitstat, c.exitstat);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellStatus, ::testing::ValuesIn(status_cases),
                         [](const auto &i) { return std::string(i.param.name); });

TEST_F(Shell, SyscmdGivesRawWaitStatus)
{
    int s = zsyscmd("exit 5");
    ASSERT_TRUE(WIFEXITED(s));
    EXPECT_EQ(WEXITSTATUS(s), 5);
    EXPECT_EQ(zsyscmd("true"), 0);
    s = zsyscmd("kill -TERM $$");
    ASSERT_TRUE(WIFSIGNALED(s));
    EXPECT_EQ(WTERMSIG(s), SIGTERM);
}

TEST_F(Shell, InputPipeReadsOutputThenEnd)
{
    ASSERT_EQ(zxcmd(ZIFILE, "echo hi"), 1);
    int c;
    std::string got;
    while (zchin(ZIFILE, &c) >= 0)
        got += (char)c;
    EXPECT_EQ(got, "hi\n");
    EXPECT_EQ(zclose(ZIFILE), 1);
    EXPECT_EQ(pexitstat, 0);
}

TEST_F(Shell, InputPipeKeepsCommandStatus)
{
    ASSERT_EQ(zxcmd(ZRFILE, "echo x; exit 4"), 1);
    char buf[64];
    ASSERT_EQ(zsinl(ZRFILE, buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(zclose(ZRFILE), -1);
    EXPECT_EQ(pexitstat, 4);
}

TEST_F(Shell, ClosingInputPipeStopsARunningCommand)
{
    ASSERT_EQ(zxcmd(ZIFILE, "yes"), 1);
    int c;
    ASSERT_GE(zchin(ZIFILE, &c), 0);
    EXPECT_EQ(zclose(ZIFILE), -1);
    EXPECT_NE(pexitstat, 0);
    ASSERT_EQ(zxcmd(ZIFILE, "sleep 30"), 1);   // writes nothing: killed, not waited for
    EXPECT_EQ(zclose(ZIFILE), -1);
    EXPECT_EQ(pexitstat, SIGKILL);
}

TEST_F(Shell, OutputPipeFeedsCommandAndGivesItsStatus)
{
    std::string out = dir.file("out.txt");
    std::string cmd = "cat > '" + out + "'";
    ASSERT_EQ(zxcmd(ZWFILE, cmd.c_str()), 1);
    EXPECT_EQ(zsoutl(ZWFILE, "line one"), 0);
    EXPECT_EQ(zclose(ZWFILE), 1);
    EXPECT_EQ(slurp(out), "line one\n");
    ASSERT_EQ(zxcmd(ZWFILE, "cat >/dev/null; exit 2"), 1);
    EXPECT_EQ(zclose(ZWFILE), -1);
    EXPECT_EQ(pexitstat, 2);
}

TEST_F(Shell, ClosingAnotherChannelLeavesInputPipeRunning)
{
    ASSERT_EQ(zxcmd(ZRFILE, "echo a; sleep 1; echo b"), 1);
    std::string f = dir.file("w.txt");
    ASSERT_EQ(zopeno(ZWFILE, f.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(zclose(ZWFILE), 1);
    char buf[64];
    ASSERT_EQ(zsinl(ZRFILE, buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "a");
    ASSERT_EQ(zsinl(ZRFILE, buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "b");
    EXPECT_EQ(zclose(ZRFILE), 1);
}

TEST_F(Shell, NopushRefusesEverything)
{
    nopush = 1;
    EXPECT_EQ(zshcmd("true"), -1);
    EXPECT_EQ(zsyscmd("true"), -1);
    EXPECT_EQ(zxcmd(ZIFILE, "true"), -1);
    EXPECT_EQ(zxcmd(ZWFILE, "true"), -1);
}

TEST_F(Shell, ChannelRangeAndProcessCheck)
{
    EXPECT_EQ(zxcmd(13, "true"), -1);
    EXPECT_EQ(zxcmd(ZSTDIO, "true"), 0);
    EXPECT_EQ(zchkpid(getpid()), 1);
    EXPECT_EQ(zchkpid(0), 0);
}

}   // namespace

namespace {
TEST_F(Shell, ShellThatCannotRunGives127)
{
    const char *old = getenv("SHELL");
    std::string keep = old ? old : "";
    setenv("SHELL", "/nonexistent/shell", 1);
    EXPECT_EQ(zshcmd("true"), 0);
    EXPECT_EQ(pexitstat, 127);
    if (old)
        setenv("SHELL", keep.c_str(), 1);
    else
        unsetenv("SHELL");
}
}   // namespace

namespace {
// A text quoted as one word comes back from the shell exactly as it was, and the
// fixed-buffer form refuses what does not fit rather than cutting it.
TEST_F(Shell, QuotedWordComesBackLiterally)
{
    const char *texts[] = {"plain", "a b", "q'z", "''", "$(echo X)`echo Y`;|&", "a\\b\"c", "-n", ""};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        ASSERT_EQ(zxcmd(ZIFILE, ("printf %s. " + shword(t)).c_str()), 1);
        int c;
        std::string got;
        while (zchin(ZIFILE, &c) >= 0)
            got += (char)c;
        zclose(ZIFILE);
        EXPECT_EQ(got, std::string(t) + ".");
    }
    EXPECT_EQ(shword(nullptr), "''");
    EXPECT_EQ(shword("it's"), "'it'\\''s'");
    char q[9];
    EXPECT_EQ(shquote("it's", q, sizeof q), -1);   // 9 characters and the NUL
    EXPECT_STREQ(q, "");
    char r[10];
    EXPECT_EQ(shquote("it's", r, sizeof r), 9);
    EXPECT_STREQ(r, "'it'\\''s'");
}
}   // namespace

namespace {
// A pattern of the expander handed to the shell matches the files it names and no
// more: its literal part is quoted whatever it holds, its pattern characters are the
// shell's, wherever a template puts the word.
TEST_F(Shell, PatternWordMatchesWhatItSays)
{
    for (const char *f : {"a1", "b1", "c;1", "-x", "q'z", "[x]", "$(echo M)"})
        dir.write(f, "");
    struct Case {
        const char *pattern, *matches;
    };
    const Case cases[] = {
        {"*1", "a1|b1|c;1|"},     {"[ab]1", "a1|b1|"},  {"[!a]1", "b1|"},   {"[a-b]1", "a1|b1|"},
        {"c;*", "c;1|"},          {"q'*", "q'z|"},      {"\\[x\\]", "[x]|"},    {"$(echo M)", "$(echo M)|"},
        {"-*", "-x|"},            {"[;]*", ""},         {"[", ""},
    };
    const char *places[] = {"printf '%s|' ", "printf '%s|' '", "printf '%s|' \""};
    for (const char *place : places) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(place) + c.pattern);
            std::string words = shword((dir.path + "/").c_str()) + shpattern(c.pattern);
            std::string cmd = place + shat(shwhere(place, std::strlen(place)), words);
            if (place[std::strlen(place) - 1] != ' ')
                cmd += place[std::strlen(place) - 1];
            cmd += " 2>/dev/null | sed 's|" + dir.path + "/||g'";
            ASSERT_EQ(zxcmd(ZIFILE, cmd.c_str()), 1);
            int ch;
            std::string got;
            while (zchin(ZIFILE, &ch) >= 0)
                got += (char)ch;
            zclose(ZIFILE);
            // A pattern that matches nothing stays itself, as the shell leaves it.
            EXPECT_EQ(got, *c.matches ? c.matches : wildunquote(c.pattern) + "|");
        }
    }
}
}   // namespace
