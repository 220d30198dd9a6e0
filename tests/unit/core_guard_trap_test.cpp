// The interrupt trap: what it undoes, where it jumps, and when it does not jump.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/files.h"
#include "core/logs.h"
#include "xfercmd/xfer.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include <sys/stat.h>
#include "tests/support/harness.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

int failed;
void on_fail(void *) { failed++; }

struct Trap : ::testing::Test {
    qztest::TempDir dir;
    void SetUp() override
    {
        failed = 0;
        interrupted = 0;
        what = 0;
    }
    void TearDown() override
    {
        what = 0;
        i_active = 0;
        zclose(ZIFILE);
        zclose(ZOFILE);
    }
};

// An interrupt while a file is received and a script is learned: the output file and
// the script are closed, INPUT is ended, the text is shown and the command level's
// guarded call runs its failure function.
void interrupted_work(void *)
{
    raise(SIGINT);
    qzchkjump();
}

TEST_F(Trap, UndoesTheCommandAndJumpsToTheCommandLevel)
{
    dir.write("in.txt", "data");
    ASSERT_GT(zopeni(ZIFILE, dir.file("in.txt").c_str()), 0);
    ASSERT_GT(zopeno(ZOFILE, dir.file("out.txt").c_str(), nullptr, nullptr), 0);
    learnfp = std::fopen(dir.file("learned.qz").c_str(), "w");
    ASSERT_NE(learnfp, nullptr);
    learning = 1;
    i_active = 1;
    instatus = 0;
    qzsignal(SIGINT, trap);
    testing::internal::CaptureStdout();
    int rc = cc_execute(&cmjbuf, interrupted_work, on_fail);
    std::string shown = testing::internal::GetCapturedStdout();
    qzsignal(SIGINT, SIG_DFL);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(shown, "^C...\n");
    EXPECT_EQ(interrupted, 1);
    EXPECT_LE(chkfn(ZIFILE), 0);
    EXPECT_LE(chkfn(ZOFILE), 0);
    EXPECT_EQ(learnfp, nullptr);
    EXPECT_EQ(learning, 0);
    EXPECT_EQ(i_active, 0);
    EXPECT_EQ(instatus, 2);
}

// During a terminal session the session handles the key: the trap only notes it.
void connect_work(void *)
{
    raise(SIGINT);
    qzchkjump();
    failed += 10;   // reached: the trap returned
}

TEST_F(Trap, DuringConnectOnlyNotesTheInterrupt)
{
    what = W_CONNECT;
    qzsignal(SIGINT, trap);
    testing::internal::CaptureStdout();
    int rc = cc_execute(&cmjbuf, connect_work, on_fail);
    std::string shown = testing::internal::GetCapturedStdout();
    qzsignal(SIGINT, SIG_DFL);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(failed, 10);
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(shown, "");
}

TEST_F(Trap, TerminationEndsTheProgram)
{
    EXPECT_EXIT(
        {
            qzsignal(SIGTERM, trap);
            cc_execute(&cmjbuf, [](void *) { raise(SIGTERM); qzchkjump(); }, on_fail);
            std::exit(7);
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(Trap, InterruptWhileOptionsAreParsedEndsWithOne)
{
    EXPECT_EXIT(
        {
            qzsignal(SIGINT, cl_int);
            raise(SIGINT);
            qzchkjump();
            std::exit(7);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

TEST(Exit, StatusIsOredWithTheCodeUnlessMinusOne)
{
    struct Case {
        int status, code, want;
    } cases[] = {{0, -1, 0}, {0, 6, 6}, {1, -1, 1}, {1, 8, 9}, {0, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EXIT(doexit(c.status, c.code), testing::ExitedWithCode(c.want), "")
            << c.status << "," << c.code;
}

// An incompletely received file is removed at exit unless such files are kept.
TEST(Exit, IncompleteReceivedFile)
{
    for (int keepit : {0, 1}) {
        qztest::TempDir d;
        std::string name = d.file("partial.bin");
        EXPECT_EXIT(
            {
                keep = keepit;
                if (zopeno(ZOFILE, name.c_str(), nullptr, nullptr) <= 0)
                    std::exit(9);
                zsout(ZOFILE, "half");
                qzstrncpy(filnam, name.c_str(), QZ_PATHBUF);
                doexit(0, -1);
            },
            testing::ExitedWithCode(0), "");
        struct stat st;
        EXPECT_EQ(stat(name.c_str(), &st) == 0, keepit == 1) << "keep " << keepit;
    }
}

// The RESET form of the clean-up: logs and files closed, the debug log too.
TEST(Exit, CleanUpWithoutExitClosesLogsAndFiles)
{
    qztest::TempDir d;
    d.write("read.txt", "x\n");
    ASSERT_NE(debopn(d.file("debug.log").c_str(), 0), 0);
    ASSERT_EQ(deblog, 1);
    ASSERT_GT(zopeni(ZRFILE, d.file("read.txt").c_str()), 0);
    doclean(0);
    EXPECT_EQ(deblog, 0);
    EXPECT_LE(chkfn(ZDFILE), 0);
    EXPECT_LE(chkfn(ZRFILE), 0);
    doclean(0);   // a second run finds nothing to close
    EXPECT_EQ(deblog, 0);
}

}  // namespace

namespace {

// The interrupt macro runs once, from the command level's failure function, and the
// command levels are unwound.
// Interrupted inside a macro two levels down.
void nested_work(void *)
{
    int x = mxlook(mactab, "inner", nmac);
    ASSERT_GE(x, 0);
    ASSERT_GT(dodo(x, nullptr, 0), 0);
    ASSERT_GT(dodo(x, nullptr, 0), 0);
    ASSERT_EQ(cmdlvl, 2);
    raise(SIGINT);
    qzchkjump();
}

TEST(TrapMacro, OnCtrlcRunsOnceAndLevelsAreUnwound)
{
    cmdini();
    ASSERT_GE(addmac("on_ctrlc", "echo CTRLC-RAN"), 0);
    ASSERT_GE(addmac("inner", "echo never"), 0);
    qzsignal(SIGINT, trap);
    for (int round = 0; round < 2; round++) {
        testing::internal::CaptureStdout();
        int rc = cc_execute(&cmjbuf, nested_work, failicp);
        std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(cmdlvl, 0);
        EXPECT_EQ(maclvl, -1);
        EXPECT_EQ(shown.find("CTRLC-RAN") != std::string::npos, round == 0) << shown;
        EXPECT_NE(shown.find("^C..."), std::string::npos) << shown;
    }
    qzsignal(SIGINT, SIG_DFL);
}

}  // namespace
