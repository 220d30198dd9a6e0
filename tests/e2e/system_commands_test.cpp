// Commands that reach the system: RUN, PUSH and "!" with true exit statuses, the names
// handed to programs kept as one word, and NOPUSH refusing each of them.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// One row of the table: script is fed to the program and out is the text that must turn up. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Case {
    const char *name;
    const char *script;
    const char *out;   // standard output contains this
};

// Backslashes are doubled for C++, so the program reads \v(pexitstat). For "run exit 3" that
// variable gives 3 while \v(status) gives only 1 for failure; a shell killed by signal 9 gives 9.
// Rows that expect just "done" show that the script went on, and leave the proof that nothing was
// injected to the check in the test body.
const Case cases[] = {
    {"RunExitCode", "run exit 3\necho status=\\v(pexitstat) \\v(status)\n",
     "status=3 1"},
    {"BangSuccess", "! true\necho status=\\v(pexitstat) \\v(status)\n",
     "status=0 0"},
    {"PushCannotRun", "push /nonexistent/program\necho status=\\v(pexitstat)\n",
     "status=127"},
    {"RunKilled", "run kill -9 $$\necho status=\\v(pexitstat)\n", "status=9"},
    {"RunOutput", "run echo from-the-shell\n", "from-the-shell"},
    {"WhoNameIsOneWord",
     "define \\%n {x;echo INJECTED}\nwho \\%n\necho done\n", "done"},
    {"ExecWithoutCommand", "exec\n", "?Command required"},
    {"RedirectNeedsLine", "redirect cat\n", "?SET LINE or SET HOST required first"},
    {"NopushRun", "nopush\nrun echo no\n", "?Access to system disabled"},
    {"NopushPush", "nopush\npush echo no\n", "?Access to system disabled"},
    {"NopushBangIgnoresTheLine", "nopush\n! echo INJECTED\necho status=\\v(status)\n",
     "status=1"},
    {"NopushBangSaysSo", "nopush\n! echo INJECTED\n", "?Access to system disabled"},
    {"NopushAtSaysSo", "nopush\n@ echo INJECTED\n", "?Access to system disabled"},
    {"NopushLessThanSaysSo", "nopush\n< echo INJECTED\n", "?Access to system disabled"},
    {"PingHostIsOneWord", "ping {127.0.0.1;echo INJECTED}\necho done\n", "done"},
    {"ManualTopicIsOneWord", "manual {x;echo INJECTED}\necho done\n", "done"},
    {"BrowseUrlIsOneWord", "set browser /bin/echo\nbrowse {x;echo INJECTED}\n", "x;echo INJECTED"},
    {"EditNameIsOneWord", "set editor /bin/echo\nedit {a;echo INJECTED;:}\n", "/a;echo INJECTED;:"},
    {"NopushWho", "nopush\nwho\n", "?Access to system disabled"},
    {"NopushPing", "nopush\nping 127.0.0.1\n", "?Access to system disabled"},
    {"NopushManual", "nopush\nmanual\n", "?Access to system disabled"},
    {"NopushBrowse", "nopush\nbrowse x\n", "?Access to system disabled"},
    {"NopushEdit", "nopush\nedit x\n", "?Access to system disabled"},
    {"NopushRedirect", "nopush\nredirect cat\n", "?Access to system disabled"},
    {"NopushExecQuiet", "nopush\nexec /bin/echo INJECTED\n", ""},
    {"EditorOptionsTakeName",
     "set editor /bin/echo [%s]\nedit a.txt\n", "/a.txt]"},
};

class SystemCommands : public ::testing::TestWithParam<Case> {};

TEST_P(SystemCommands, OutputAndStatus)
{
    const Case &c = GetParam();
    // The exit command is glued on directly, so a script has to end with a newline or its last
    // command would swallow it.
    RunResult r = run_script(std::string(c.script) + "exit\n");
    ASSERT_EQ(problems(r), "") << r.err;
    // Messages and command output are searched together, so a row need not say which stream
    // carries its text.
    std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.out), std::string::npos) << all;
    // The newline matters: a shell that split the name would run echo and print the word at a
    // line's end, while EditNameIsOneWord rightly prints it followed by ";:".
    EXPECT_EQ(all.find("INJECTED\n"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCommands, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// The command-line option closes the same doors as the command.
TEST(SystemCommandsNopushOption, BangIsRefusedWithTheMessage)
{
    RunOptions o;
    o.args = {"--nopush"};
    RunResult r = run_script("! echo INJECTED\necho status=\\v(status)\nexit\n", o);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string all = r.out + r.err;
    EXPECT_NE(all.find("?Access to system disabled"), std::string::npos) << all;
    // A status of 1 also shows that the refusal counts as a failure and that the script continues
    // after it.
    EXPECT_NE(all.find("status=1"), std::string::npos) << all;
    EXPECT_EQ(all.find("INJECTED\n"), std::string::npos) << all;
}

// At the prompt a shell command's output reaches the terminal and the prompt returns.
TEST(SystemCommandsAtPrompt, BangRunsAndPromptReturns)
{
    Pty t{RunOptions{}, 24, 80};
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    // The terminal may echo the typed line, but that holds $((6*7)); only a shell that evaluated
    // it can print typed-42.
    t.send("! echo typed-$((6*7))\r");
    ASSERT_TRUE(t.expect("typed-42")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo \\v(pexitstat)\r");
    ASSERT_TRUE(t.expect("0")) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.text();
}

}   // namespace
