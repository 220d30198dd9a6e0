// Command recall at the prompt: Up/Down and Ctrl-P/Ctrl-N through the ring and its limit,
// a recalled command edited and run, commands with a password kept out, and a command
// run by \fexecute while the typed command is half parsed.
#include "tests/support/prompt_session.h"
#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

constexpr std::string_view CtrlP = "\x10", CtrlN = "\x0e";

struct Recall : PromptSession {
    void run(const std::string &cmd, const std::string &shows)
    {
        t.send(cmd + "\r");
        ASSERT_TRUE(t.expect(shows)) << t.text();
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    }
    // Keys, then Return: the output line the recalled command gives (not the command
    // line shown while walking).
    void recalls(std::string_view keys, const std::string &shows)
    {
        t.send(keys);
        t.send("\r");
        ASSERT_TRUE(t.expect("\n" + shows + "\n")) << t.text();
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    }
};

TEST_F(Recall, UpDownAndControlKeysWalkTheRing)
{
    run("echo one-1", "one-1");
    run("echo two-2", "two-2");
    run("echo three-3", "three-3");
    recalls(key::Up, "three-3");
    std::string up2 = std::string(key::Up) + std::string(key::Up);
    recalls(up2 + std::string(key::Down), "three-3");   // down right after up moves on by two
    recalls(std::string(CtrlP) + std::string(CtrlP) + std::string(CtrlP), "one-1");
    std::string p3 = std::string(CtrlP) + std::string(CtrlP) + std::string(CtrlP);
    recalls(p3 + std::string(CtrlN), "three-3");
}

// Up at the oldest command rings the bell and stays there: Down then shows the one after it.
TEST_F(Recall, UpPastTheOldestDoesNotMove)
{
    run("echo one-1", "one-1");
    run("echo two-2", "two-2");
    run("echo three-3", "three-3");
    std::string up4, p6;
    for (int i = 0; i < 4; i++)
        up4 += key::Up;
    recalls(up4 + std::string(key::Down), "two-2");
    // Now one, two, three, two, four: the sixth Ctrl-P rings at one-1.
    run("echo four-4", "four-4");
    for (int i = 0; i < 6; i++)
        p6 += CtrlP;
    recalls(p6 + std::string(CtrlN), "two-2");
}

TEST_F(Recall, SameCommandTwiceIsRecordedOnce)
{
    run("echo aa", "aa");
    run("echo bb", "bb");
    run("echo bb", "bb");
    recalls(std::string(key::Up) + std::string(key::Up), "aa");
}

TEST_F(Recall, RingKeepsOnlyItsCapacity)
{
    run("set command recall-buffer-size 3", "");
    for (int i = 1; i <= 5; i++)
        run("echo c" + std::to_string(i) + "x", "c" + std::to_string(i) + "x");
    // Three entries: c5x, c4x, c3x; further Ups stay on the oldest.
    std::string keys;
    for (int i = 0; i < 6; i++)
        keys += key::Up;
    recalls(keys, "c3x");
}

TEST_F(Recall, RecalledCommandIsEditedThenRun)
{
    run("echo first", "first");
    t.send(key::Up);
    t.send(key::Backspace);
    t.send(key::Backspace);
    t.send("ZZ\r");
    ASSERT_TRUE(t.expect("firZZ")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
}

TEST_F(Recall, PasswordCommandsAreNotRecalled)
{
    run("echo visible", "visible");
    t.send("http /password:hunter2 get x\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.mark();
    t.send(key::Up);
    t.send("\r");
    ASSERT_TRUE(t.expect("visible")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_EQ(t.since_mark().find("hunter2"), std::string::npos) << t.text();
}

TEST_F(Recall, ExecuteRunsAMacroInsideATypedCommand)
{
    run("define m1 echo inner-ran", "");
    t.send("echo [\\fexecute(m1)] after\r");
    ASSERT_TRUE(t.expect("inner-ran")) << t.text();
    ASSERT_TRUE(t.expect("[] after")) << t.text();   // the typed command went on
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    recalls(key::Up, "[] after");
}

}   // namespace
