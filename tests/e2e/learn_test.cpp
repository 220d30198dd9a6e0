// LEARN records the commands typed at the prompt into a script with its header; CONNECT,
// LEARN and commands that carry a password are left out.
#include "tests/support/prompt_session.h"
#include <string>

using namespace qztest;

namespace {

struct Learn : PromptSession {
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
    run("learn /close");
    run("echo after-close");
    std::string text = dir.read("rec.qz");
    auto l = lines(text);
    ASSERT_GE(l.size(), 4u) << text;
    EXPECT_EQ(l[0], "; Scriptfile: " + f);
    EXPECT_EQ(l[1].rfind("; Directory:  ", 0), 0u) << text;
    EXPECT_EQ(l[2].rfind("; Recorded:   ", 0), 0u) << text;
    EXPECT_EQ(l[3], "echo one");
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
    EXPECT_NE(text.find("\necho recorded\n"), std::string::npos) << text;
}

TEST_F(Learn, SwitchTakesNoArgument)
{
    t.send("learn /on:1\r");
    ASSERT_TRUE(t.expect("?This switch does not take an argument")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
}

}   // namespace
