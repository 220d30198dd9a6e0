// LOG opens the logs on files or commands and CLOSE ends them, and the READ and WRITE
// files of scripts.
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace qztest;

namespace {

// Scripts open and close logs and script files, and the tests check the messages, the files left
// behind and that passwords stay out of the debug log. LogAndClose runs each Case in its own
// TempDir, searches the combined output and then, where a file is named, its contents. The
// password tests run a command that carries a password and then echo a marker. They search the log
// for both: the marker must be there and the password must not.
struct Case {
    const char *name;
    const char *script;
    const char *out;     // output holds this
    const char *file;    // this file exists afterwards ("" none)
    const char *holds;   // and holds this text
};

const Case cases[] = {
    {"DebugInDirectory", "log debug d\nclose debug-log\nclose debug-log\n",
     "?Debugging log wasn't open", "d/debug.log", "Debug Log "},
    {"DebugInDirectorySlash", "log debug d/\nclose debug\n", "", "d/debug.log",
     "Debug Log Closed"},
    {"PacketToCommand", "log packets {|cat > pk.txt}\nclose packet-log\necho done\n", "done",
     "", ""},
    {"SessionAppend", "log session s.log append\nclose session-log\n", "", "s.log", ""},
    {"CloseReadWithNothingOpen", "close read-file\necho \\v(status)\n", "0", "", ""},
    {"WriteLogThenClose", "open write w.txt\nclose write-file\necho \\v(status)\n", "0",
     "w.txt", ""},
    {"CloseNothingSaid", "close debug-log\n", "?Debugging log wasn't open", "", ""},
    {"SessionNotOpen", "close session-log\n", "?Session log wasn't open", "", ""},
    {"ReadFileClosedThenReopened",
     "open read data.txt\nclose read-file\nopen read data.txt\necho \\v(status)\n", "0",
     "", ""},
};

class LogAndClose : public ::testing::TestWithParam<Case> {};

TEST_P(LogAndClose, Output)
{
    const Case &c = GetParam();
    TempDir dir;
    RunOptions opt;
    // Relative names in the scripts resolve against this directory, which is also where dir.file
    // and dir.read look afterwards.
    opt.cwd = dir.path;
    opt.home = dir.path;
    // Every case gets data.txt and the directory d, though only some use them. Both must exist
    // before the program starts.
    dir.write("data.txt", "x\n");
    ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
    // The exit line is added here, so table scripts must end with a newline and need no exit of
    // their own.
    RunResult r = run_script(std::string(c.script) + "exit\n", opt);
    ASSERT_EQ(problems(r), "") << r.err;
    // A message may come on either stream, so both are searched as one text.
    std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.out), std::string::npos) << all;
    // This looks at the first character, so the field must point to a string and never be null.
    if (*c.file) {
        std::string text = dir.read(c.file);
        EXPECT_NE(text.find(c.holds), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LogAndClose, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

}   // namespace

namespace {

TEST(DebugLogSecrets, CommandWithPasswordIsNotLogged)
{
    TempDir dir;
    RunOptions opt;
    opt.cwd = dir.path;
    // The log is opened before the http command so that the command is traced. Whether the request
    // itself works does not matter here.
    RunResult r = run_script("log debug dbg.log\nhttp /password:hunter2 get x\n"
                             "echo visible-cmd\nclose debug-log\nexit\n",
                             opt);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string text = dir.read("dbg.log");
    // The marker is checked first because a log with nothing in it would pass the password check
    // for the wrong reason.
    EXPECT_NE(text.find("visible-cmd"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

// Every command that takes a password, run with the debug log on from the start: the
// log never holds the password, whatever step of the command traces its fields.
struct SecretCase {
    const char *name;
    const char *command;   // gives the password pw9secret
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure.
// Without it the struct would appear as raw bytes.
void PrintTo(const SecretCase &c, std::ostream *os) { *os << c.name; }
// Each command has to contain pw9secret exactly, since that is the text the test searches for. The
// \fliteral entry covers a password that appears when a function is expanded rather than as a
// plain argument.
const SecretCase secret_cases[] = {
    {"FtpOpenSwitches", "ftp open 127.0.0.1 1 /user:bob /password:pw9secret"},
    {"FtpOpenFromVariable", "ftp open 127.0.0.1 1 /user:bob /password:\\fliteral(pw9secret)"},
    {"FtpUser", "ftp user bob pw9secret"},
    {"HttpSwitches", "http /user:bob /password:pw9secret get http://127.0.0.1:1/x"},
    {"HttpProxy", "set tcp http-proxy /user:bob /password:pw9secret 127.0.0.1:1"},
    {"SetLoginPassword", "set login password pw9secret"},
    {"SetServerLogin", "set server login bob pw9secret"},
    {"RemoteLogin", "remote login bob pw9secret"},
};

class DebugLogPasswords : public ::testing::TestWithParam<SecretCase> {};

TEST_P(DebugLogPasswords, NeverLogged)
{
    TempDir dir;
    RunOptions opt;
    opt.cwd = dir.path;
    // With -d the log goes to debug.log in the working directory, which is why cwd is set and that
    // name is read below.
    opt.args = {"-d"};
    RunResult r = run_script(std::string(GetParam().command) + "\necho visible-cmd\nexit\n", opt);
    ASSERT_EQ(problems(r), "") << r.err;
    std::string text = dir.read("debug.log");
    // The marker is echoed after the command, so finding it shows that logging was still going on
    // once the command had finished.
    EXPECT_NE(text.find("visible-cmd"), std::string::npos) << text;
    EXPECT_EQ(text.find("pw9secret"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Commands, DebugLogPasswords, ::testing::ValuesIn(secret_cases),
                         [](const auto &i) { return std::string(i.param.name); });

}   // namespace
