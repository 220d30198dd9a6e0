// The option parser read the way a command reads it (errors printed, not fatal): what
// each action leaves for the protocol engine.
#include "core/options.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "sys/files.h"
#include <sys/stat.h>
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Runs cmdlin on a made-up argument vector inside a temporary directory, then checks the action
// letter it returns, the text it prints and the globals it leaves. Those globals outlive a parse,
// so parse puts back what, and TearDown clears the output flags and the argument vector before the
// next test.
struct Options : TempCwd {
    qztest::ArgVector av;
    std::string out;
    int parse(std::vector<std::string> args)
    {
        xargv = av.set(std::move(args));
        xargc = av.count();
        int savewhat = what;
        // Must be set before cmdlin runs, as it makes the parser treat the options as a command's.
        what = W_COMMAND;
        testing::internal::CaptureStdout();
        int r = cmdlin();
        out = testing::internal::GetCapturedStdout();
        what = savewhat;
        qzsignal(SIGINT, SIG_DFL);
        return r;
    }
    void TearDown() override
    {
        // "-k" leaves stdouf and quiet set, which would otherwise carry over into later tests.
        stdouf = stdinf = pipesend = 0;
        quiet = 0;
        xargv = nullptr;
        xargc = 0;
        TempCwd::TearDown();
    }
};

TEST_F(Options, SendListKeepsOnlyWhatExists)
{
    dir.write("here.txt", "x");
    EXPECT_EQ(parse({"-s", "missing.txt", "here.txt"}), 's');
    ASSERT_EQ(nfils, 1);
    EXPECT_STREQ(cmlist[0], "here.txt");
    EXPECT_EQ(parse({"-s", "missing.txt"}), 0);
    EXPECT_EQ(out, "No files for -s\n");
}

TEST_F(Options, ReceiveToStandardOutput)
{
    EXPECT_EQ(parse({"-k"}), 'v');
    EXPECT_EQ(stdouf, 1);
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(displa, 0);
}

TEST_F(Options, AsNameDirectoryBecomesTheCurrentOne)
{
    ASSERT_EQ(mkdir(at("sub").c_str(), 0755), 0);
    // An existing directory given to "-a" is entered and leaves cmarg2 empty; any other name, such
    // as local.txt below, stays in cmarg2 as the file name.
    EXPECT_EQ(parse({"-r", "-a", "sub"}), 'v');
    char buf[4097];
    ASSERT_TRUE(getcwd(buf, sizeof buf));
    EXPECT_EQ(std::string(buf), at("sub"));
    EXPECT_STREQ(cmarg2, "");
    EXPECT_EQ(parse({"-g", "remote.txt", "-a", "local.txt"}), 'r');
    EXPECT_STREQ(cmarg, "remote.txt");
    EXPECT_STREQ(cmarg2, "local.txt");
}

TEST_F(Options, FinishAndPacketSettings)
{
    EXPECT_EQ(parse({"-f"}), 'g');
    EXPECT_STREQ(cmarg, "F");
    EXPECT_EQ(parse({"-e", "4000", "-v", "5"}), 0);
    EXPECT_EQ(urpsiz, 4000);
    // The 4000 asked for is kept in urpsiz alone; rpsiz stays at 94.
    EXPECT_EQ(rpsiz, 94);
    EXPECT_EQ(wslotr, 5);
    EXPECT_EQ(swcapr, 1);
}

TEST_F(Options, ErrorsFromACommandArePrinted)
{
    EXPECT_EQ(parse({"-x", "-r"}), 0);
    EXPECT_EQ(out, "conflicting actions\n");
    EXPECT_EQ(parse({"-q", "=", "-Z"}), 0) << "\"=\" ends the options";
    EXPECT_EQ(out, "");
}

}  // namespace
