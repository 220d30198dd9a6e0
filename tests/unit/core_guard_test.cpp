// Guarded execution, deferred signals, alarms, sleeps and the waits that signals cut short.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "sys/timers.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int worked, failed;
qzjmpbuf testbuf = {"testbuf", 0};
qzjmpbuf otherbuf = {"otherbuf", 0};

void work_ok(void *) { worked++; }
void on_fail(void *) { failed++; }
void work_jump(void *)
{
    worked++;
    qzlongjmp(&testbuf, 1);
    worked += 100;   // never reached
}

struct Guard : ::testing::Test {
    void SetUp() override
    {
        worked = failed = 0;
        alarm(0);
    }
    void TearDown() override
    {
        alarm(0);
        qzsignal(SIGALRM, SIG_IGN);
        qzsignal(SIGUSR1, SIG_DFL);
    }
};

TEST_F(Guard, NormalCompletionGivesZeroAndNoFailure)
{
    EXPECT_EQ(cc_execute(&testbuf, work_ok, on_fail), 0);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(testbuf.armed, 0);
}

TEST_F(Guard, JumpRunsFailureFunction)
{
    EXPECT_EQ(cc_execute(&testbuf, work_jump, on_fail), -1);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(testbuf.armed, 0);
}

// A jump to an outer target passes through the inner guarded call untouched.
void inner_jumps_outer(void *)
{
    cc_execute(&otherbuf, [](void *) { qzlongjmp(&testbuf, 1); }, on_fail);
    worked += 100;   // the inner call must not return here
}

TEST_F(Guard, JumpToOuterTargetSkipsInnerFailure)
{
    EXPECT_EQ(cc_execute(&testbuf, inner_jumps_outer, [](void *) { worked = -1; }), -1);
    EXPECT_EQ(worked, -1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(otherbuf.armed, 0);
}

TEST_F(Guard, JumpWithoutGuardedCallReturns)
{
    qzlongjmp(&testbuf, 1);   // no guarded call owns it: a no-op, not a crash
    SUCCEED();
}

// A signal is only recorded by the system's handler; the program's handler runs at
// the next check, in the normal flow.
int usr1_seen;
void on_usr1(int sig) { usr1_seen = sig; }

TEST_F(Guard, SignalRunsHandlerOnlyAtCheck)
{
    usr1_seen = 0;
    EXPECT_EQ(qzsignal(SIGUSR1, on_usr1), SIG_DFL);
    EXPECT_EQ(qzgetsignal(SIGUSR1), on_usr1);
    raise(SIGUSR1);
    EXPECT_EQ(usr1_seen, 0);
    EXPECT_NE(qzsigany, 0);
    qzchkjump();
    EXPECT_EQ(usr1_seen, SIGUSR1);
    usr1_seen = 0;
    qzchkjump();   // handled once only
    EXPECT_EQ(usr1_seen, 0);
}

TEST_F(Guard, IgnoringDropsRecordedSignal)
{
    usr1_seen = 0;
    qzsignal(SIGUSR1, on_usr1);
    raise(SIGUSR1);
    EXPECT_EQ(qzsignal(SIGUSR1, SIG_IGN), on_usr1);
    qzchkjump();
    EXPECT_EQ(usr1_seen, 0);
}

// A disposition set before the program first touches the signal is reported as the
// previous one; a second program handler replaces the first while the system's stays.
int usr2_seen;
void on_usr2(int sig) { usr2_seen = sig; }

TEST_F(Guard, HandlerChangesReportWhatWasInPlace)
{
    struct Case {
        const char *name;
        qzhandler inherited;
    } cases[] = {{"ignored", SIG_IGN}, {"default", SIG_DFL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            struct sigaction sa {};
            sa.sa_handler = c.inherited;
            sigaction(SIGUSR2, &sa, nullptr);
            bool ok = qzgetsignal(SIGUSR2) == c.inherited;
            ok = ok && qzsignal(SIGUSR2, SIG_IGN) == c.inherited;
            ok = ok && qzsignal(SIGUSR2, on_usr1) == SIG_IGN;
            ok = ok && qzsignal(SIGUSR2, on_usr2) == on_usr1;
            ok = ok && qzgetsignal(SIGUSR2) == on_usr2;
            usr1_seen = usr2_seen = 0;
            raise(SIGUSR2);
            qzchkjump();
            ok = ok && usr2_seen == SIGUSR2 && usr1_seen == 0;
            ok = ok && qzsignal(SIGUSR2, SIG_DFL) == on_usr2;
            struct sigaction now {};
            sigaction(SIGUSR2, nullptr, &now);
            ok = ok && now.sa_handler == SIG_DFL;
            _exit(ok ? 0 : 1);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
}

void alarm_jumps(int) { qzlongjmp(&testbuf, 1); }

// Waits until the alarm cuts the wait short; qzpoll then runs the handler, which jumps.
void wait_forever(void *)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct pollfd p = {fds[0], POLLIN, 0};
    worked++;
    try {
        qzpoll(&p, 1, 10000);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[0]);
    close(fds[1]);
    worked += 100;
}

TEST_F(Guard, AlarmEndsGuardedWait)
{
    EXPECT_EQ(alrm_execute(&testbuf, 1, alarm_jumps, wait_forever, on_fail), -1);
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(alarm(0), 0u);   // no alarm left behind
}

TEST_F(Guard, AlarmExecuteKeepsOuterAlarm)
{
    qzsignal(SIGALRM, alarm_jumps);
    alarm(30);
    EXPECT_EQ(alrm_execute(&testbuf, 5, alarm_jumps, work_ok, on_fail), 0);
    unsigned int left = alarm(0);
    EXPECT_GE(left, 29u);
    EXPECT_LE(left, 30u);
    EXPECT_EQ(qzgetsignal(SIGALRM), alarm_jumps);
}

// A signal that came after the last check but before the wait began still ends it.
void usr1_jumps(int) { qzlongjmp(&testbuf, 1); }
void wait_after_missed_check(void *)
{
    raise(SIGUSR1);
    qzsigany = 0;   // as if the check had run just before the signal
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct pollfd p = {fds[0], POLLIN, 0};
    try {
        qzpoll(&p, 1, 10000);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[0]);
    close(fds[1]);
    worked += 100;
}

TEST_F(Guard, SignalJustBeforeWaitIsNotMissed)
{
    qzsignal(SIGUSR1, usr1_jumps);
    rftimer();
    EXPECT_EQ(cc_execute(&testbuf, wait_after_missed_check, on_fail), -1);
    EXPECT_EQ(failed, 1);
    EXPECT_LT(gftimer(), 5.0);   // well before the wait's own limit
}

TEST_F(Guard, PollWithoutSignalTimesOut)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct pollfd p = {fds[0], POLLIN, 0};
    EXPECT_EQ(qzpoll(&p, 1, 20), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(qzpoll(&p, 1, 1000), 1);
    close(fds[0]);
    close(fds[1]);
}

// A signal that only notes something does not end a sleep early.
TEST_F(Guard, SleepGoesOnAfterHarmlessSignal)
{
    usr1_seen = 0;
    qzsignal(SIGUSR1, on_usr1);
    struct itimerval it {};
    it.it_value.tv_usec = 20000;
    qzsignal(SIGALRM, on_usr1);
    setitimer(ITIMER_REAL, &it, nullptr);
    rftimer();
    EXPECT_EQ(msleep(120), 0);
    EXPECT_GE(gftimer(), 0.11);
    EXPECT_EQ(usr1_seen, SIGALRM);
}

// A signal during the wait for a child runs its handler, and the wait goes on.
TEST_F(Guard, ChildWaitGoesOnAfterHarmlessSignal)
{
    usr1_seen = 0;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        usleep(1500000);   // long past the alarm, even when the parent is slow to set it
        _exit(5);
    }
    qzsignal(SIGALRM, on_usr1);
    struct itimerval it {};
    it.it_value.tv_usec = 50000;
    setitimer(ITIMER_REAL, &it, nullptr);
    int st = 0;
    EXPECT_EQ(qzwaitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 5);
    EXPECT_EQ(usr1_seen, SIGALRM);
}

// The wait for a child is one more wait on the self-pipe: a signal that came just
// before it began is acted on at once, not when the child ends.
pid_t sleeper = -1;
void wait_child_after_missed_check(void *)
{
    raise(SIGUSR1);
    qzsigany = 0;   // as if the check had run just before the signal
    int st = 0;
    qzwaitpid(sleeper, &st, 0);
    worked += 100;
}

TEST_F(Guard, SignalJustBeforeChildWaitIsNotMissed)
{
    sleeper = fork();
    ASSERT_GE(sleeper, 0);
    if (sleeper == 0) {
        usleep(5000000);
        _exit(0);
    }
    qzsignal(SIGUSR1, usr1_jumps);
    rftimer();
    EXPECT_EQ(cc_execute(&testbuf, wait_child_after_missed_check, on_fail), -1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(worked, 0);
    EXPECT_LT(gftimer(), 3.0);   // well before the child ends
    kill(sleeper, SIGKILL);
    int st = 0;
    EXPECT_EQ(qzwaitpid(sleeper, &st, 0), sleeper);
    EXPECT_TRUE(WIFSIGNALED(st));
}

TEST(Timers, SleepEdgeValues)
{
    EXPECT_EQ(msleep(0), 0);
    EXPECT_EQ(msleep(-5), 0);
    // Right after a reset: the floor. Looked at again should the test itself be held
    // up for 5 ms between the two calls, as on a loaded machine.
    double t = 0;
    for (int tries = 0; tries < 5 && t != 0.005; tries++) {
        rftimer();
        t = gftimer();
    }
    EXPECT_EQ(t, 0.005);
}

TEST(Timers, Cmdate2tm)
{
    struct tm *t = cmdate2tm("20061220 10:11:12", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tm_year, 106);
    EXPECT_EQ(t->tm_mon, 11);
    EXPECT_EQ(t->tm_mday, 20);
    EXPECT_EQ(t->tm_hour, 10);
    EXPECT_EQ(t->tm_min, 11);
    EXPECT_EQ(t->tm_sec, 12);
    EXPECT_EQ(cmdate2tm("2006122 10:11:12", 0), nullptr);
    EXPECT_EQ(cmdate2tm("20061220-10:11:12", 0), nullptr);
    EXPECT_EQ(cmdate2tm(nullptr, 0), nullptr);
}

TEST(Timers, ZtimeGivesDateText)
{
    char *t = nullptr;
    ztime(&t);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::strlen(t), 25u);   // asctime text with its line feed
    EXPECT_EQ(t[24], '\n');
    EXPECT_GE(ztmsec, 0);
    EXPECT_LT(ztmsec, 1000);
}

TEST(Timers, WindowSizeFromEnvironment)
{
    struct Case {
        const char *lines, *cols;
        int result, rows, columns;
    } cases[] = {
        {"30", "100", 1, 30, 100},
        {"30", "0", 0, -7, -7},
        {nullptr, "100", -1, -7, -7},
        {"30", nullptr, -1, -7, -7},
        {"0", "80", -1, -7, -7},
    };
    for (const Case &c : cases) {
        if (c.lines) setenv("LINES", c.lines, 1); else unsetenv("LINES");
        if (c.cols) setenv("COLUMNS", c.cols, 1); else unsetenv("COLUMNS");
        tt_rows = tt_cols = -7;
        EXPECT_EQ(xttgwsiz(), c.result) << (c.lines ? c.lines : "-") << "x" << (c.cols ? c.cols : "-");
        EXPECT_EQ(tt_rows, c.rows);
        EXPECT_EQ(tt_cols, c.columns);
    }
    unsetenv("LINES");
    unsetenv("COLUMNS");
}

}  // namespace
