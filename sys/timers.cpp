// Clocks, sleeps, the time-out handlers of the line and console layers, hang-up and
// window-change handling, the window size, and the one wait on descriptors.
#include "sys/timers.h"
#include "core/logs.h"
#include "core/limits.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/line.h"
#include "net/telnet.h"
#include "net/tcp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

long tcount = 0;
int ztmsec = -1, ztusec = -1;
qzjmpbuf sjbuf = {"sjbuf", 0};
qzhandler saval = nullptr;
int tt_rows = -1, tt_cols = -1, tt_xpixel = 0, tt_ypixel = 0;
int cmd_rows = 24, cmd_cols = 80;

static struct timeval tzero;
static char ztimebuf[64];
static struct tm cmdtm;

// Saved at start by sysinit, put back in children before they run another program.
qzhandler savquit = SIG_DFL, savpipe = SIG_DFL, savusr1 = SIG_DFL, savusr2 = SIG_DFL;

long rtimer()
{
    tcount = (long)time(nullptr);
    return tcount;
}

int gtimer()
{
    long d = (long)time(nullptr) - tcount;
    return d < 0 ? 0 : (int)d;
}

long rftimer()
{
    return gettimeofday(&tzero, nullptr);
}

double gftimer()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    double s = (double)(now.tv_sec - tzero.tv_sec) + (double)(now.tv_usec - tzero.tv_usec) / 1e6;
    return s < 0.005 ? 0.005 : s;
}

void ztime(char **out)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    ztmsec = (int)(tv.tv_usec / 1000);
    ztusec = (int)tv.tv_usec;
    if (!out)
        return;
    time_t t = tv.tv_sec;
    struct tm lt;
    if (!localtime_r(&t, &lt) || !asctime_r(&lt, ztimebuf))
        ztimebuf[0] = '\0';
    *out = ztimebuf;
}

struct tm *cmdate2tm(const char *text, int utc)
{
    if (!text || std::strlen(text) != 17 || text[8] != ' ' || text[11] != ':' || text[14] != ':')
        return nullptr;
    time_t now = time(nullptr);
    if (utc)
        gmtime_r(&now, &cmdtm);
    else
        localtime_r(&now, &cmdtm);
    auto two = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    cmdtm.tm_year = two(0) * 100 + two(2) - 1900;
    cmdtm.tm_mon = two(4) - 1;
    cmdtm.tm_mday = two(6);
    cmdtm.tm_hour = two(9);
    cmdtm.tm_min = two(12);
    cmdtm.tm_sec = two(15);
    cmdtm.tm_wday = 0;
    cmdtm.tm_yday = 0;
    return &cmdtm;
}

// Waits the given milliseconds; a signal only interrupts the wait long enough for its
// handler to run (which may abandon the sleep by throwing).
static int waitms(long ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        qzchkjump();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return 0;
        if (qzpoll(nullptr, 0, (int)left) < 0)
            return -1;
    }
}

int msleep(int ms)
{
    if (ms <= 0)
        return 0;
    long whole = ms / 1000, rest = ms % 1000;
    if (whole > 0) {
        if (waitms(whole * 1000) < 0)
            return -1;
        if (rest < 10)
            return 0;
    }
    return waitms(rest) < 0 ? -1 : 0;
}

qzhandler ttimoff()
{
    alarm(0);
    qzhandler h;
    if (saval) {
        h = qzsignal(SIGALRM, saval);
        saval = nullptr;
    } else {
        h = qzsignal(SIGALRM, SIG_IGN);
    }
    return h;
}

void timerh(int)
{
    ttimoff();
    qzlongjmp(&sjbuf, 1);
}

void xtimerh(int)
{
    qzlongjmp(&sjbuf, 1);
}

void sighup(int)
{
    backgrd = 1;
    debug(F100, "sighup", "", 0);
    doexit(1, -1);
}

// A positive decimal number from the environment; 0 when set but not positive,
// -1 when not set.
static int envnum(const char *name)
{
    const char *v = std::getenv(name);
    if (!v)
        return -1;
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end == v || n <= 0 || n > 100000)
        return 0;
    return (int)n;
}

int xttgwsiz()
{
    int rows = envnum("LINES");
    if (rows <= 0)
        return -1;
    int cols = envnum("COLUMNS");
    if (cols < 0)
        return -1;
    if (cols == 0)
        return 0;
    tt_rows = rows;
    tt_cols = cols;
    return 1;
}

int ttgwsiz()
{
    tt_xpixel = tt_ypixel = 0;
    if (!inserver) {
        struct winsize ws {};
        if (ioctl(0, TIOCGWINSZ, &ws) >= 0 && ws.ws_row && ws.ws_col) {
            tt_rows = ws.ws_row;
            tt_cols = ws.ws_col;
            tt_xpixel = ws.ws_xpixel;
            tt_ypixel = ws.ws_ypixel;
            return 1;
        }
    }
    return xttgwsiz();
}

void winchh(int)
{
    qzsignal(SIGWINCH, winchh);
    int x = ttgwsiz();
    cmd_rows = tt_rows;
    cmd_cols = tt_cols;
    debug(F101, "winchh rows", "", tt_rows);
    debug(F101, "winchh cols", "", tt_cols);
    if (ttyfd < 0)
        return;
    if (pty_fork_pid > 0) {   // 0 would signal our own process group
        struct winsize ws {};
        // The size set may pass 16 bits: the largest they hold, not what is left of it.
        ws.ws_row = (unsigned short)std::clamp(tt_rows, 0, 65535);
        ws.ws_col = (unsigned short)std::clamp(tt_cols, 0, 65535);
        ws.ws_xpixel = (unsigned short)tt_xpixel;
        ws.ws_ypixel = (unsigned short)tt_ypixel;
        ioctl(ttyfd, TIOCSWINSZ, &ws);
        kill(pty_fork_pid, SIGWINCH);
    }
    if (x > 0 && tt_rows > 0 && tt_cols > 0) {
        tn_snaws();
        rlog_naws();
    }
}

void restorsigs()
{
    qzsignal(SIGQUIT, savquit);
    qzsignal(SIGPIPE, savpipe);
    qzsignal(SIGUSR1, savusr1);
    qzsignal(SIGUSR2, savusr2);
}

int qzpoll(struct pollfd *fds, int nfds, int64_t timeout_ms)
{
    using clock = std::chrono::steady_clock;
    if (nfds < 0)
        nfds = 0;
    // The longest a user can ask for is an int of seconds; one poll waits at most an int
    // of milliseconds, and the loop below waits out the rest.
    timeout_ms = std::min<int64_t>(timeout_ms, (int64_t)INT_MAX * 1000);
    auto until = clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    // The caller's descriptors and, last, the self-pipe of recorded signals. The set
    // lives on the stack: a wait costs no allocation, and a handler run from inside
    // it may wait again without touching this one.
    struct pollfd local[QZ_POLLFDS];
    std::vector<struct pollfd> big;
    struct pollfd *set = local;
    if (nfds + 1 > QZ_POLLFDS) {
        big.resize((size_t)nfds + 1);
        set = big.data();
    }
    for (;;) {
        qzchkjump();
        int wait = -1;
        if (timeout_ms >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - clock::now()).count();
            wait = left > 0 ? (int)std::min<int64_t>(left, INT_MAX) : 0;
        }
        for (int i = 0; i < nfds; i++)
            set[i] = {fds[i].fd, fds[i].events, 0};
        set[nfds] = {qzsigfd(), POLLIN, 0};
        int n = poll(set, (nfds_t)nfds + 1, wait);
        if (n < 0) {
            if (errno != EINTR)
                return -1;
            continue;
        }
        for (int i = 0; i < nfds; i++)
            fds[i].revents = set[i].revents;
        if (set[nfds].revents) {
            qzsigdrain();
            n--;
            qzrunsigs();   // the flags are set even when the check before the wait missed them
        }
        if (n > 0 || wait == 0)
            return n;
    }
}

// The wait for a child is a wait on its pidfd beside the self-pipe, so that a signal
// recorded just before it is acted on at once, not when the child ends.
int qzwaitpid(int pid, int *status, int options)
{
    if (pid > 0 && !(options & (WNOHANG | WUNTRACED | WCONTINUED))) {
        int pfd = (int)syscall(SYS_pidfd_open, (pid_t)pid, 0);
        if (pfd >= 0) {
            struct pollfd p = {pfd, POLLIN, 0};
            int r;
            try {
                do
                    r = qzpoll(&p, 1, -1);
                while (r == 0);
            } catch (...) {
                close(pfd);
                throw;
            }
            close(pfd);   // on an error the plain wait below still takes the child
        }
    }
    for (;;) {
        qzchkjump();
        pid_t r = waitpid((pid_t)pid, status, options);
        if (r > 0)
            constale = 1;   // the child may have taken the terminal and given it back
        if (r >= 0)
            return (int)r;
        if (errno != EINTR)
            return -1;
    }
}
