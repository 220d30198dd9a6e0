// Clocks, sleeps, the SIGALRM/SIGHUP/SIGWINCH handlers, window size, and the one
// wait primitive every wait on a descriptor goes through.
#pragma once
#include <csignal>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include "core/startup.h"

extern long tcount;            // time of the last rtimer
extern int ztmsec, ztusec;     // sub-second part of the last ztime (-1 until then)

long rtimer();
int gtimer();
long rftimer();
double gftimer();
void ztime(char **out);
struct tm *cmdate2tm(const char *text, int utc);
int msleep(int ms);

// Timed operations of the line and console layers. A wait through qzpoll with a
// deadline needs none of this; an operation that must be cut off by the alarm runs as
// alrm_execute(&sjbuf, seconds, timerh, work, fail): when the alarm fires during a wait,
// timerh puts the previous handler back and jumps, and fail runs instead of the rest.
extern qzjmpbuf sjbuf;         // the one jump target of timed operations
extern qzhandler saval;        // SIGALRM handler in force before the timed operation
void timerh(int sig);          // ttimoff, then jump to sjbuf
void xtimerh(int sig);         // jump to sjbuf, alarm left alone
qzhandler ttimoff();

void sighup(int sig);
void winchh(int sig);

extern int tt_rows, tt_cols, tt_xpixel, tt_ypixel;
extern int cmd_rows, cmd_cols;
extern int pty_fork_pid;       // child on a pseudo-terminal, -1 when none
int ttgwsiz();
int xttgwsiz();
// Dispositions found at start (sysinit), put back in a child by restorsigs.
extern qzhandler savquit, savpipe, savusr1, savusr2;
void restorsigs();

// Waits on fds up to timeout_ms (negative: no limit; at most an int of seconds). A signal
// cuts the wait short and its handler runs (qzchkjump, which may throw qzjump); then the
// wait goes on for the time that is left. Returns the count of ready descriptors, 0 on
// time-out, -1 on error.
int qzpoll(struct pollfd *fds, int nfds, int64_t timeout_ms);
// Waits for a child as waitpid does, through qzpoll on the child's pidfd; a signal runs
// its handler (qzchkjump, which may throw), then the wait goes on. The child's pid,
// 0 (WNOHANG, still running) or -1. qzpoll allocates nothing for a handful of fds.
int qzwaitpid(int pid, int *status, int options);
