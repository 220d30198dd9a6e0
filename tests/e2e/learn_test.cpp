// LEARN records the commands typed at the prompt into a script with its header; CONNECT,
// LEARN and commands that carry a password are left out.
#include "tests/support/prompt_session.h"
#include <algorithm>
#include <string>

using namespace qztest;

namespace {

struct Learn : PromptSession {
    // Returns once the prompt is back, so the command has finished before the next one is typed. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    void run(const std::string &cmd)
    {
        t.send(cmd + "\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    }
};

TEST_F(Learn, RecordsTypedCommandsAfterItsHeader)
{
    TempDir dir;
    std::string f = dir.file("rec.qz");
    run("learn " + f);
    EXPECT_NE(t.text().find("Recording to "), std::string::npos) << t.text();
    run("echo one");
    run("http /password:hunter2 get x");
    run("set login userid olga");
    run("set login password hunter3");
    run("set login prompt {Name:}");
    run("learn /close");
    run("echo after-close");
    std::string text = dir.read("rec.qz");
    auto l = lines(text);
    ASSERT_GE(l.size(), 4u) << text;
    EXPECT_EQ(l[0], "; Scriptfile: " + f);
    EXPECT_EQ(l[1].rfind("; Directory:  ", 0), 0u) << text;
    EXPECT_EQ(l[2].rfind("; Recorded:   ", 0), 0u) << text;
    EXPECT_EQ(l[3], "echo one");
    // Three header lines and three commands. The exact count shows that neither password line left
    // a trace, hunter3 included, and makes l[4] and l[5] valid to index.
    ASSERT_EQ(l.size(), 6u) << text;
    EXPECT_EQ(l[4], "set login userid olga");
    EXPECT_EQ(l[5], "set login prompt {Name:}");
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find("learn"), std::string::npos) << text;
    EXPECT_EQ(text.find("after-close"), std::string::npos) << text;
}

TEST_F(Learn, OffOpensButDoesNotRecord)
{
    TempDir dir;
    run("learn /off " + dir.file("off.qz"));
    run("echo not-recorded");
    run("learn /on");
    run("echo recorded");
    run("learn /close");
    std::string text = dir.read("off.qz");
    EXPECT_EQ(text.find("not-recorded"), std::string::npos) << text;
    // The newlines on both sides demand a whole line, not a piece of a longer one.
    EXPECT_NE(text.find("\necho recorded\n"), std::string::npos) << text;
}

// On a full disk the recording stops at the first command that does not fit, with the
// file and the error named; the script keeps only whole commands.
TEST(LearnFullDisk, StopsAndKeepsWholeCommands)
{
    TempDir d;
    RunOptions o;
    o.cwd = o.home = d.path;
    // Each echo line below takes 5 + 600 + 1 = 606 bytes, so at most six fit (3636) and a seventh
    // would pass 4096 even without the header.
    o.file_size_limit = 4096;
    o.input = "learn rec.qz\n";
    for (int i = 0; i < 10; i++)
        o.input += "echo " + std::string(600, (char)('0' + i)) + "\n";
    // Short enough to fit where a long line did not, so its absence from the script shows that
    // recording stopped for good.
    o.input += "echo after\nexit\n";
    RunResult r = run(o);
    ASSERT_EQ(problems(r), "");
    auto out = all_lines(r);
    // Exactly one message, though more commands follow the failed write.
    EXPECT_EQ(std::count(out.begin(), out.end(), d.file("rec.qz") + ": File too large"), 1)
        << r.out;
    std::string text = d.read("rec.qz");
    auto l = lines(text);
    ASSERT_GE(l.size(), 4u) << text;
    EXPECT_EQ(text.back(), '\n');
    // Commands start after the three header lines, so l[3] must hold the '0' line and l[4] the '1'
    // line; a cut line fails the comparison.
    for (size_t i = 3; i < l.size(); i++)
        EXPECT_EQ(l[i], "echo " + std::string(600, (char)('0' + i - 3))) << i;
    EXPECT_EQ(text.find("after"), std::string::npos);
}

TEST_F(Learn, SwitchTakesNoArgument)
{
    // Sent without run() so that the message is awaited before the prompt.
    t.send("learn /on:1\r");
    ASSERT_TRUE(t.expect("?This switch does not take an argument")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
}

}   // namespace
