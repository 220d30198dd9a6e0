// Questions a script asks a person at the terminal (ASK, ASKQ, GETOK, GETC) with their
// time-outs and defaults, READ of the READ file, and end of input that never loops.
#include "tests/support/prompt_session.h"
#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// A session at its prompt on a terminal.
struct AskAtPrompt : PromptSession {
    void run(const std::string &cmd) { t.send(cmd + "\r"); }
};

TEST_F(AskAtPrompt, AskStoresTheReplyAsTyped)
{
    run("ask \\%a {Your name: }");
    ASSERT_TRUE(t.expect("Your name: ")) << t.text();
    t.send("Ann \\v(version) $HOME\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("echo [\\fcontents(\\%a)] \\v(status)");
    ASSERT_TRUE(t.expect("[Ann \\v(version) $HOME] 0")) << t.text();
}

TEST_F(AskAtPrompt, AskqDoesNotEchoAndEmptyReplyUndefines)
{
    run("askq /echo:# \\%p {Password: }");
    ASSERT_TRUE(t.expect("Password: ")) << t.text();
    t.mark();
    t.send("secret\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    EXPECT_EQ(t.text().find("secret"), std::string::npos) << t.text();
    run("echo [\\%p]");
    ASSERT_TRUE(t.expect("[secret]")) << t.text();
    run("ask \\%p {Again: }");
    ASSERT_TRUE(t.expect("Again: ")) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("echo [\\%p] \\v(status)");
    ASSERT_TRUE(t.expect("[] 0")) << t.text();
}

TEST_F(AskAtPrompt, TimeoutsGiveTheDefaultOrTheirMessage)
{
    // The time-outs are a second; the waits below only bound them, on a loaded machine too.
    run("ask /timeout:1 /default:dflt \\%d {Q1: }");
    ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
    run("echo [\\%d] \\v(status)");
    ASSERT_TRUE(t.expect("[dflt] 0")) << t.text();
    run("ask /timeout:1 \\%e {Q2: }");
    ASSERT_TRUE(t.expect("?Timed out", 20000)) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("getok /timeout:1 {Sure: }");
    ASSERT_TRUE(t.expect("?Timed out, assuming \"No\"", 20000)) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.mark();
    run("getok /timeout:1 /quiet /default:yes {Sure: }");
    ASSERT_TRUE(t.expect(kPrompt, 20000)) << t.text();
    EXPECT_EQ(t.since_mark().find("Timed out"), std::string::npos) << t.text();
    run("echo \\v(status)");
    ASSERT_TRUE(t.expect("0")) << t.text();
}

TEST_F(AskAtPrompt, GetokAsksAgainOnEmptyReply)
{
    run("getok {Proceed: }");
    ASSERT_TRUE(t.expect("Proceed: ")) << t.text();
    t.send("\r");
    ASSERT_TRUE(t.expect("Please respond Yes or No")) << t.text();
    t.send("ok\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("echo \\v(status)");
    ASSERT_TRUE(t.expect("0")) << t.text();
    run("getok {Proceed: }");
    ASSERT_TRUE(t.expect("Proceed: ")) << t.text();
    t.send("no\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("echo \\v(status)");
    ASSERT_TRUE(t.expect("1")) << t.text();
}

TEST_F(AskAtPrompt, GetcTakesOneKey)
{
    run("getc \\%k {Key: }");
    ASSERT_TRUE(t.expect("Key: ")) << t.text();
    t.send("z");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    run("echo [\\%k]");
    ASSERT_TRUE(t.expect("[z]")) << t.text();
}

struct Case {
    const char *name;
    const char *script;
    const char *out;
};

const Case cases[] = {
    {"ReadLinesThenEnd",
     "open read data.txt\nread \\%a\nread \\%b\nread \\%c\necho [\\%a][\\fcontents(\\%b)][\\%c] \\v(status)\n",
     "[one][two \\%x][] 1"},
    {"ReadBufferSize", "open read data.txt 2\nread \\%a\necho [\\%a]\n", "[on]"},
    {"ReadNotOpen", "read \\%a\n", "?Read file not open"},
    {"ReadFromCommand", "open !read {echo piped}\nread \\%a\necho [\\%a]\n", "[piped]"},
    {"ReadNeedsVariable", "open read data.txt\nread\n", "?Variable name required"},
    {"WriteAppendThenRead",
     "open write w.txt\nwrite-line file one\nclose write\nopen append w.txt\n"
     "write file two\nwrite-line file {}\nclose write\nopen read w.txt\nread \\%a\nread \\%b\n"
     "echo [\\%a][\\%b]\n",
     "[one][two]"},
    {"WriteToCommandThenRead",
     "open !write {cat > p.txt}\nwrite-line file piped-out\nclose write\n"
     "open read p.txt\nread \\%a\necho [\\%a]\n",
     "[piped-out]"},
    {"PipeCommandStatusKept",
     "open !read {echo x; exit 5}\nread \\%a\nread \\%a\nclose read\necho status=\\v(pexitstat)\n",
     "status=5"},
    {"AskAtEndOfInput", "ask \\%a {Q? }\necho [\\%a] \\v(status)\n", "[] 1"},
    {"GetokAtEndOfInput", "getok {Q? }\necho after \\v(status)\n", "after 1"},
    {"GetcAtEndOfInput", "getc \\%k {Q? }\necho after \\v(status)\n", "after 1"},
    {"SwitchNeedsArgument", "ask /timeout \\%a x\n", "?This switch requires an argument"},
    {"SwitchTakesNone", "ask /quiet:1 \\%a x\n", "?This switch does not take an argument"},
};

class ReadAndEndOfInput : public ::testing::TestWithParam<Case> {};

TEST_P(ReadAndEndOfInput, Output)
{
    const Case &c = GetParam();
    TempDir dir;
    dir.write("data.txt", "one\ntwo \\%x\n");
    RunOptions opt;
    opt.cwd = dir.path;
    opt.timeout_ms = 10000;
    RunResult r = run_script(std::string(c.script) + "exit\n", opt);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.out), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadAndEndOfInput, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

}   // namespace

namespace {

const Case wait_cases[] = {
    {"ModemSignalsOnNoLineFail", "wait 3 modem-signals cd cts\necho \\v(status)\n", "1"},
    {"HiddenSignalKeyword", "wait 3 cd\necho \\v(status)\n", "1"},
    {"DeletionOfMissingFile", "wait 3 file deletion nothere.txt\necho \\v(status)\n", "0"},
    {"CreationOfExistingFile", "wait 3 file creation data.txt\necho \\v(status)\n", "0"},
    {"ModificationWildcard", "wait 3 file modification *.txt\n", "?Wildcards not valid here"},
    {"BadTime", "pause xyz\n", "?Number, expression, or time of day required"},
    {"PlainWaitZeroFails", "wait 0\necho \\v(status)\n", "1"},
    {"MsleepDefault", "msleep\necho \\v(status)\n", "0"},
    {"TimeTooBigFails",   // refused as a number, never read as a time of day
     "pause 999999999999\nwait 999999999999\nmsleep 99999999999\necho status=\\v(status)\n",
     "status=1"},
    {"HugeTimeOfDayRefused", "pause 99999999999999999999:00\n",
     "?Number, expression, or time of day required"},
};

class WaitObjects : public ::testing::TestWithParam<Case> {};

// None of these may take the full three seconds: each ends at its first look.
TEST_P(WaitObjects, EndAtOnce)
{
    const Case &c = GetParam();
    TempDir dir;
    dir.write("data.txt", "x\n");
    RunOptions opt;
    opt.cwd = dir.path;
    opt.timeout_ms = 2500;
    RunResult r = run_script(std::string(c.script) + "exit\n", opt);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.out), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitObjects, ::testing::ValuesIn(wait_cases),
                         [](const auto &i) { return std::string(i.param.name); });

// A sleep longer than an int of milliseconds still sleeps; it is stopped here.
TEST(WaitObjectsLong, SleepBeyondAnIntOfMillisecondsSleeps)
{
    for (const char *sleep : {"set sleep cancellation off\npause 2147484\n",
                              "msleep 3000000000000:00\n"}) {
        TempDir dir;
        RunOptions opt;
        opt.cwd = dir.path;
        opt.timeout_ms = 1500;
        RunResult r = run_script(std::string(sleep) + "echo woke\nexit\n", opt);
        EXPECT_TRUE(r.timed_out) << sleep << r.out << r.err;
        EXPECT_EQ(r.out.find("woke"), std::string::npos) << sleep << r.out;
        EXPECT_EQ(sanitizer_report(r.err), "") << sleep;
    }
}

// A pseudo-terminal opened as the line has no modem signals either: the wait fails at
// once, not after its time.
TEST(WaitOnAPtyLine, ModemSignalsFailAtOnce)
{
    PtyLine line;
    ASSERT_TRUE(line.open());
    TempDir dir;
    RunOptions opt;
    opt.cwd = dir.path;
    opt.timeout_ms = 2500;
    RunResult r = run_script("set line " + line.slave_name +
                                 "\nwait 3 modem-signals cd cts\necho status=\\v(status)\n"
                                 "set exit warning off\nexit\n",
                             opt);
    ASSERT_EQ(problems(r), "") << r.err;
    EXPECT_NE(r.out.find("status=1"), std::string::npos) << r.out << r.err;
}

TEST_F(AskAtPrompt, KeyEndsWaitEarly)
{
    run("wait 20");
    t.send("x");
    ASSERT_TRUE(t.expect(kPrompt, 15000)) << t.text();   // well before the 20 seconds
    run("echo \\v(status)");
    ASSERT_TRUE(t.expect("1")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();   // the next command starts after it
    // A terminal has no modem signals to read: the wait fails at its first look.
    run("wait 20 modem-signals cd");
    ASSERT_TRUE(t.expect(kPrompt, 15000)) << t.text();
    run("echo \\v(status)");
    ASSERT_TRUE(t.expect("1")) << t.text();
}

}   // namespace
