// The interrupt trap: what it undoes, where it jumps, and when it does not jump.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "conn/connections.h"
#include "interp/loop.h"
#include "sys/files.h"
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
