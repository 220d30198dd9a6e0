// Opening and closing the communication line: a serial device (or the controlling
// terminal), a descriptor by number, a Telnet socket by number, a command on a
// pseudo-terminal, a pipe pair to a shell command, or a network connection.
#include "sys/line.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/shell.h"
#include "sys/sysinit.h"
#include "sys/timers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int ttyfd = -1;
char ttnmsv[TTNMSVL] = "";
char dftty[] = "/dev/tty";
int dfloc = 0;
int dfprty = 0;
int exithangup = 1;
int ttfdflg = 0;
int ttmdm = 0;
int ttnet = 0;
int xlocal = 0;
int netconn = 0;
int ttpipe = 0, ttpty = 0;
int fdflag = 0;
int wasclosed = 0;
int ttotmo = 0;
int ttpid = 0;
int fdin = -1, fdout = -1;
int telnetfd = 0;
int gotsigs = 0;
int nosigs = 0;
int linesock = -1;

// What was learnt about a line holds until it is closed or another is opened.
void forgetline()
{
    ttblock();
    gotsigs = 0;
    nosigs = 0;
    linesock = -1;
}

struct termios ttold, ttraw, tttvt;

static volatile sig_atomic_t opnint = 0;   // an interrupt came while a device opened
static void opnintr(int) { opnint = 1; }

static bool alldigits(const char *s)
{
    for (; *s; s++)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

int do_open(const char *path)
{
    int flags = O_RDWR;
    if (xlocal) {
        // A line we drive never becomes our controlling terminal: its hang-up is carrier
        // loss to be handled, not a SIGHUP that would end the program.
        flags |= O_NOCTTY;
        if (ttcarr != 1)
            flags |= O_NONBLOCK;   // do not wait for the carrier
    }
    for (;;) {
        int fd = priv_opn(path, flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
        qzchkjump();   // the open's alarm, when it fired, jumps from here
    }
}

// The status of a waited-for child as pexitstat holds it: the terminating signal's
// full status when a signal ended it, else its exit code.
static int waitstat(int st)
{
    return (st & 0xff) ? st : (st >> 8) & 0xff;
}

// The device open, under the open's time limit.
static const char *opnpath;
static int opnfd;
static void opnwork(void *) { opnfd = do_open(opnpath); }
static void opnfail(void *) { opnfd = -1; ttotmo = 1; errno = 0; }

// The path a device is opened and locked under: qualified, but symbolic links kept as
// the user gave them, so the lock carries that name (and the link's target the second).
static void devpath(const char *name, char *buf, int n)
{
    if (!std::strcmp(name, "/dev/tty") || name[0] == '/') {
        qzstrncpy(buf, name, n);
        return;
    }
    char cwd[4097];
    if (!getcwd(cwd, sizeof cwd)) {
        qzstrncpy(buf, name, n);
        return;
    }
    const char *rest = name;
    while (rest[0] == '.' && rest[1] == '/')
        rest += 2;
    int len = std::snprintf(buf, (size_t)n, "%s%s%s", cwd,
                            cwd[std::strlen(cwd) - 1] == '/' ? "" : "/", rest);
    if (len < 0 || len >= n)
        qzstrncpy(buf, name, n);
}

static int opendevice(char *name, int *lcl, int modem, int timo)
{
    netconn = 0;
    opnint = 0;
    qzhandler oldint = qzsignal(SIGINT, opnintr);
    struct Restore {
        qzhandler h;
        ~Restore() { qzsignal(SIGINT, h); }
    } restore{oldint};
    tvtflg = 0;
    fdflag = !(isatty(0) && isatty(1));
    ttmdm = modem;
    xlocal = *lcl;

    char path[TTNMSVL];
    devpath(name, path, (int)sizeof path);
    if (xlocal < 0)
        xlocal = std::strcmp(path, "/dev/tty") ? 1 : 0;

    if (xlocal > 0) {
        int x = ttlock(path);
        if (x == -1)
            return -3;
        if (x == -2) {
            ttlockrpt();
            return -5;
        }
    }

    ttotmo = 0;
    if (timo < 1) {
        opnfd = do_open(path);
    } else {
        opnpath = path;
        saval = qzgetsignal(SIGALRM);   // what timerh puts back when it fires
        alrm_execute(&sjbuf, timo, timerh, opnwork, opnfail);
        saval = nullptr;
    }
    int fd = opnfd;
    if (fd < 0) {
        int e = errno;
        if (xlocal) {
            if (e > 0 && !quiet) {
                errno = e;
                qzxperror(path);
            }
            ttunlck();
            if (e == EACCES)
                return -4;
            return ttotmo ? -2 : -1;
        }
        fd = 0;
    }
    if (!ttfdflg && !isatty(fd) && std::strcmp(path, "/dev/null")) {
        std::fprintf(stderr, "%s is not a terminal device\n", path);
        ttunlck();
        if (fd > 0)
            close(fd);
        ttyfd = -1;
        wasclosed = 1;
        return -1;
    }
    ttyfd = fd;
    qzstrncpy(ttnmsv, name, TTNMSVL);

    if (*lcl < 0) {
        if (!std::strcmp(path, "/dev/tty") || (cttnam[0] && !std::strcmp(path, cttnam))) {
            xlocal = 0;
        } else if (cttnam[0]) {
            const char *tn = ttyname(ttyfd);
            xlocal = (tn && *tn && !std::strcmp(tn, cttnam)) ? 0 : 1;
        }
    }
    if (!xlocal && !fdflag && ttyfd != 0) {
        close(ttyfd);
        ttyfd = 0;
    }
    if (*lcl)
        *lcl = xlocal;

    tcgetattr(ttyfd, &ttold);
    ttraw = ttold;
    tttvt = ttold;
    if (xlocal) {
        int fl = fcntl(ttyfd, F_GETFL, 0);
        if (fl >= 0 && (fl & O_NONBLOCK) && fcntl(ttyfd, F_SETFL, fl & ~O_NONBLOCK) < 0)
            qzxperror("Can't unset O_NDELAY");
        carrctl(&ttraw, ttcarr == 1);
        ttraw.c_lflag &= ~(tcflag_t)ECHO;
        ttold.c_lflag &= ~(tcflag_t)ECHO;
        tcsetattr(ttyfd, TCSADRAIN, &ttraw);
    }
    ttspeed = (int)ttgspd();
    forgetline();
    return 0;
}

// A pipe pair to a shell command: we read its output and write its input.
static int openpipe(char *name, int *lcl)
{
    int out[2], in[2];
    if (pipe(out) < 0) {
        qzxperror("Pipe error");
        return -1;
    }
    if (pipe(in) < 0) {
        qzxperror("Pipe error");
        close(out[0]);
        close(out[1]);
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        qzxperror("Fork error");
        close(out[0]);
        close(out[1]);
        close(in[0]);
        close(in[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(in[0], 0);
        close(out[0]);
        close(out[1]);
        close(in[0]);
        close(in[1]);
        if (priv_can())
            _exit(1);
        restorsigs();
        // The shell itself ends the child, so the status we record is the command's.
        execl("/bin/sh", "sh", "-c", name, (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    close(in[0]);
    fdin = out[0];
    fdout = in[1];
    ttpid = (int)pid;
    qzstrncpy(ttnmsv, name, TTNMSVL);
    *lcl = xlocal = netconn = 1;
    ttmdm = 11;
    ttyfd = fdin;
    ttpipe = 1;
    return 0;
}

int ttopen(char *name, int *lcl, int modem, int timo)
{
    ttpmsk = 255;
    lockpid[0] = '\0';
    if (!name)
        name = const_cast<char *>("");
    // A URL-like host may carry user:password@ in front: only what follows is logged.
    debug(F111, "ttopen", std::strrchr(name, '@') ? std::strrchr(name, '@') + 1 : name, modem);
    if (ttyfd > -1) {
        if (!std::strncmp(name, ttnmsv, TTNMSVL - 1))
            return 0;
        ttnmsv[0] = '\0';
        ttclos(0);   // an adopted descriptor stays open; it is simply replaced
    }
    wasclosed = ttpipe = ttpty = 0;
    forgetline();

    if (!std::strncmp(name, ttnmsv, TTNMSVL - 1) && name[0] &&
        ((netconn && ttmdm < 0) ||
         (ttnet > 0 && std::strchr(name, ':') && !std::strchr(name, '/')))) {
        int r = netopen(name, lcl, ttmdm < 0 ? -ttmdm : ttnet);
        if (r >= 0) {
            netconn = 1;
            *lcl = xlocal = 1;
        } else {
            netconn = 0;
        }
        forgetline();
        return r;
    }

    if (modem >= 0) {
        ttfdflg = 0;
        if (alldigits(name)) {
            int fd = 0;
            for (const char *p = name; *p && fd < 100000; p++)
                fd = fd * 10 + (*p - '0');
            ttyfd = fd;
            qzstrncpy(ttnmsv, name, TTNMSVL);
            *lcl = xlocal = fd > 2 ? 1 : 0;
            netconn = fdflag = tvtflg = 0;
            ttmdm = modem;
            ttfdflg = 1;
            return 0;
        }
        return opendevice(name, lcl, modem, timo);
    }

    ttmdm = modem;
    fdflag = 0;
    netconn = 1;
    int r;
    if (alldigits(name) && name[0] && telnetfd) {
        int fd = 0;
        for (const char *p = name; *p && fd < 100000; p++)
            fd = fd * 10 + (*p - '0');
        ttyfd = fd;
        ttfdflg = 1;
        qzstrncpy(ttnmsv, name, TTNMSVL);
        ttnet = 1;
        if (ttnproto != 8)
            ttnproto = 1;
        r = 1;
        *lcl = xlocal = 1;
    } else if (modem == -15) {
        if (nopush) {
            netconn = 0;
            return -1;
        }
        ttnet = 15;
        ttnproto = 0;
        ttpty = 1;
        r = do_pty(name);
        if (r < 0) {
            ttpty = netconn = 0;
        } else {
            qzstrncpy(ttnmsv, name, TTNMSVL);
            *lcl = xlocal = 1;
        }
    } else if (modem == -11) {
        if (nopush) {
            netconn = 0;
            return -1;
        }
        r = openpipe(name, lcl);
        if (r < 0)
            netconn = 0;
    } else {
        r = netopen(name, lcl, -modem);
        if (r < 0)
            netconn = 0;
        else
            qzstrncpy(ttnmsv, name, TTNMSVL);
        *lcl = xlocal = 1;
    }
    forgetline();
    return r;
}

// Waits for the command of a pipe or pty line after its hang-up and keeps its status in
// pexitstat. One that ignores the hang-up is killed after 5 seconds, so that closing
// the line never hangs.
// Polls for the line's command to end for up to ms milliseconds: 1 it ended (pexitstat
// kept), -1 it is not ours to wait for, 0 still running.
// A command that ends as soon as its input does is looked at again within a millisecond
// or two; the steps grow to 20 ms for one that takes its time.
static int endedwithin(int pid, int ms)
{
    int st = 0;
    for (int waited = 0, step = 1;; waited += step, step = step < 10 ? step * 2 : 20) {
        int r = qzwaitpid(pid, &st, WNOHANG);
        if (r == pid) {
            pexitstat = waitstat(st);
            return 1;
        }
        if (r < 0)
            return -1;
        if (waited >= ms)
            return 0;
        msleep(step < ms - waited ? step : ms - waited);
    }
}

static void reapline(int pid)
{
    if (endedwithin(pid, 5000) != 0)
        return;
    int st = 0;
    kill((pid_t)pid, SIGKILL);
    if (qzwaitpid(pid, &st, 0) == pid)
        pexitstat = waitstat(st);
}

// The close steps of a local device, each cut off after 8 seconds; a step that timed
// out is not run again.
static int ttc_state = 0;
static int ttc_res = 0;
static int ttc_hung = 0;
static void ttcwork(void *)
{
    {
        ttc_state++;
        switch (ttc_state) {
        case 1:
            if (exithangup) {
                ttc_res = tthang();
                ttc_hung = ttc_res;
            } else {
                ttold.c_cflag &= ~(tcflag_t)HUPCL;
                ttc_res = tcsetattr(ttyfd, TCSANOW, &ttold);
                ttc_hung = ttc_res;
            }
            break;
        case 2:
            if (ttc_hung >= 0) {
                ttc_res = ttres();
            }
            break;
        case 3:
            ttc_res = ttyfd >= 0 ? close(ttyfd) : 0;
            break;
        }
        qzchkjump();   // a step cut off by the alarm jumps from here
    }
}
static void ttcfail(void *)
{
    static const char *names[] = {"setup", "hangup", "reset", "close"};
    qzxprintf("ttclos() timeout: %s\n", names[ttc_state < 0 || ttc_state > 3 ? 0 : ttc_state]);
    ttc_res = -1;
    if (ttc_state == 1)
        ttc_hung = -1;
}

int ttclos(int)
{
    if (ttyfd < 0 || ttfdflg)
        return 0;
    debug(F111, "ttclos", ttnmsv, ttyfd);
    tvtflg = 0;
    forgetline();
    if (inserver) {
        tn_push();
        tn_sopt(253, 18);
        tn_reset();
    }
    if (ttpipe) {
        if (ttpid > 0) {
            if (fdin >= 0)
                close(fdin);
            if (fdout >= 0)
                close(fdout);
            fdin = fdout = -1;
            // End of file first, so that the command takes in what was written to it
            // before it is hung up.
            if (endedwithin(ttpid, 1000) == 0) {
                kill((pid_t)ttpid, SIGHUP);
                reapline(ttpid);
            }
            ttpid = 0;
        }
        netconn = 0;
        wasclosed = 1;
        ttyfd = -1;
        ttpipe = 0;
        return 0;
    }
    if (ttpty) {
        int child = pty_fork_pid;
        end_pty();
        close(ttyfd);
        if (child > 0)
            reapline(child);   // it has seen the hang-up of its terminal
        netconn = 0;
        wasclosed = 1;
        ttpty = 0;
        ttyfd = -1;
        return 0;
    }
    if (netconn) {
        netclos();
        netconn = 0;
        ttyfd = -1;
        wasclosed = 1;
        return 0;
    }
    if (ttyfd > 0) {
        int fl = fcntl(ttyfd, F_GETFL, 0);
        if ((fl < 0 || fcntl(ttyfd, F_SETFL, fl | O_NONBLOCK) < 0) && deblog)
            qzxperror("Warning - Can't set O_NDELAY");
    }
    if (xlocal) {
        ttc_state = 0;
        ttc_res = 0;
        ttc_hung = 0;
        while (ttc_state < 3)
            alrm_execute(&sjbuf, 8, xtimerh, ttcwork, ttcfail);
        if (ttc_res < 0) {
            int e = errno;
            qzxprintf("?WARNING - close failed: %s\n", ttnmsv);
            if (deblog)
                qzxprintf("errno = %d\n", e);
        }
        ttunlck();
    }
    ttyfd = -1;
    wasclosed = 1;
    return 0;
}

int ttruncmd(char *cmd)
{
    if (ttyfd < 0) {
        qzxprintf("?Sorry, device is not open\n");
        return 0;
    }
    if (nopush)
        return 0;
    conres();
    ttblock();   // the command gets the line as it was opened
    pexitstat = -4;
    pid_t pid = fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        if (priv_can())
            _exit(1);
        int fd = ttyfd;
        dup2(fd, 0);
        dup2(fd, 1);
        restorsigs();
        execl("/bin/sh", "sh", "-c", cmd ? cmd : "", (char *)nullptr);
        _exit(127);
    }
    qzhandler si = qzsignal(SIGINT, SIG_IGN);
    qzhandler sq = qzsignal(SIGQUIT, SIG_IGN);
    int st = 0;
    int r = qzwaitpid((int)pid, &st, 0);
    if (r == (int)pid)
        pexitstat = waitstat(st);
    qzsignal(SIGINT, si);
    qzsignal(SIGQUIT, sq);
    concb((char)escchr);
    return (r == (int)pid && st == 0) ? 1 : 0;
}

int syscleanup()
{
    ttblock();
    if (iniflags >= 0)
        fcntl(0, F_SETFL, iniflags);
    if (ttpid > 0)
        kill((pid_t)ttpid, SIGKILL);
    return 0;
}

const char *ttgtpn()
{
    return "/dev/ttyS0";
}
