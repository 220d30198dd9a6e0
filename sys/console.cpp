// The console: the terminal modes found at start, cbreak mode for the command parser
// and raw mode for terminal sessions; reading with a time limit, writing, background
// and job-control state, and the console's signal handlers. In service mode (remote)
// the console is the line.
#include "sys/console.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/startup.h"
#include "conn/connections.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

int cgmf = 0, constate = 0, qzxech = 0, escchr = 0, backgrd = 0, jc = 0, sigint_ign = 0;

static struct termios ccold, cccbrk, ccraw;   // as found, cbreak and raw working copies

// The console is the line when the program is the service in remote mode.
static inline bool con_is_line()
{
    return inserver && !local;
}

// Asked each time, not remembered: standard input can be replaced while we run.
static bool stdin_tty()
{
    return isatty(0) == 1;
}

int congm()
{
    if (!backgrd && isatty(0)) {
        if (cgmf > 0)
            return 0;
        int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        int use = fd >= 0 ? fd : 0;
        bool ok = tcgetattr(use, &ccold) == 0 && tcgetattr(use, &cccbrk) == 0 &&
                  tcgetattr(use, &ccraw) == 0;
        if (fd >= 0)
            close(fd);
        if (!ok)
            return -1;
        cgmf = 1;
        return 1;
    }
    cgmf = -1;
    return -1;
}

// The part character and binary modes share: Ctrl-C interrupts, the escape
// character quits, one byte at a time; the mode is applied and recorded in constate.
static int conkeys(struct termios &t, char esc, int state, const char *who)
{
    escchr = esc;
    qzxech = 1;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = (cc_t)esc;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 1;
    int x = tcsetattr(0, TCSADRAIN, &t);
    if (x == 0)
        constate = state;
    debug(F101, who, "", x);
    return x;
}

int concb(char esc)
{
    if (constate == 1)
        return 0;
    if (cgmf < 1) {
        if (backgrd)
            return 0;
        if (congm() < 0)
            return 0;
    }
    if (!isatty(0) || backgrd)
        return 0;
    cccbrk.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    cccbrk.c_lflag |= ISIG;
    cccbrk.c_iflag |= IGNBRK;
    cccbrk.c_iflag &= ~BRKINT;
    return conkeys(cccbrk, esc, 1, "concb");
}

int conbin(char esc)
{
    if (constate == 2 || !isatty(0))
        return 0;
    if (cgmf < 1 && congm() < 0)
        return 0;
    ccraw.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
    ccraw.c_iflag |= IGNPAR;
    ccraw.c_iflag &= ~(IGNBRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    ccraw.c_oflag &= ~OPOST;
    return conkeys(ccraw, esc, 2, "conbin");
}

int conres()
{
    if (cgmf < 1 || constate == 0 || !isatty(0))
        return 0;
    qzxech = 0;
    int x = tcsetattr(0, TCSADRAIN, &ccold);
    if (x == 0)
        constate = 0;
    debug(F101, "conres", "", x);
    return x;
}

// Standard input that is not a terminal (a pipe, a file) is read a block at a time;
// a terminal is read a byte at a time, so that keys typed ahead stay in its queue,
// where conchk sees them.
static unsigned char conbuf[QZ_CONBUF];
static int conpos = 0, conlen = 0;

// Reads one byte from standard input. The wait goes through the one poll primitive, so
// an interrupt raises its jump there. End of input gives -1 with or without a time
// limit, so that no caller spins on it.
int coninc(int timo)
{
    if (con_is_line()) {
        int c = ttinc(timo);
        if (c >= 0)
            return c;
        return ttinctimo ? -2 : -1;
    }
    if (conpos < conlen)
        return conbuf[conpos++];
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::seconds(timo > 0 ? timo : 0);
    for (;;) {
        int ms = -1;
        if (timo > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            ms = left.count() > 0 ? (int)left.count() : 0;
        }
        struct pollfd pfd = {0, POLLIN, 0};
        int r = qzpoll(&pfd, 1, ms);
        if (r == 0)
            return -2;
        if (r < 0)
            return -1;
        ssize_t n = read(0, conbuf, stdin_tty() ? 1 : sizeof conbuf);
        if (n > 0) {
            conpos = 1;
            conlen = (int)n;
            return conbuf[0];
        }
        if (n < 0 && errno == EINTR) {
            qzchkjump();
            continue;
        }
        if (n < 0 && errno == EAGAIN)
            continue;
        // A terminal that went away reads as an I/O error, and its hang-up signal may
        // come a moment later: take it now, so that the program ends as a hang-up and
        // not as a plain end of input (an ignored hang-up stays ignored).
        if (n < 0 && errno == EIO && isatty(0))
            raise(SIGHUP);
        qzchkjump();
        return -1;
    }
}

int conchk()
{
    if (backgrd || !stdin_tty())
        return 0;
    int n = 0;
    if (ioctl(0, FIONREAD, &n) < 0)
        return 0;
    return n > 0 ? n : 0;
}

// All console writes go through stdout's stream, so that they stay in order with the
// formatted output helpers.
static int conwrite(const char *s, size_t n)
{
    if (n == 0)
        return 0;
    size_t w = std::fwrite(s, 1, n, stdout);
    if (std::fflush(stdout) != 0 || w != n)
        return -1;
    return (int)n;
}

int conoc(char c)
{
    if (con_is_line())
        return ttoc(c) < 0 ? -1 : 1;
    return conwrite(&c, 1) == 1 ? 1 : -1;
}

int conxo(int n, const char *s)
{
    if (n <= 0 || !s)
        return 0;
    if (con_is_line())
        return ttol((const unsigned char *)s, n);
    return conwrite(s, (size_t)n);
}

int conol(const char *s)
{
    if (!s || !*s)
        return 0;
    int n = 0;
    while (s[n])
        n++;
    return conxo(n, s);
}

int conoll(const char *s)
{
    if (conol(s) < 0)
        return -1;
    return conxo(2, "\r\n");
}

int conola(const char *s[])
{
    if (!s)
        return 0;
    for (int i = 0; s[i] && *s[i]; i++) {
        if (conol(s[i]) < 0)
            return -1;
    }
    return 0;
}

long congspd()
{
    struct termios t;
    if (!isatty(0) || tcgetattr(0, &t) < 0)
        return -1;
    static constexpr struct { speed_t code; long bps; } speeds[] = {
        {B50, 50}, {B75, 75}, {B110, 110}, {B134, 134}, {B150, 150}, {B200, 200},
        {B300, 300}, {B600, 600}, {B1200, 1200}, {B1800, 1800}, {B2400, 2400},
        {B4800, 4800}, {B9600, 9600}, {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B921600, 921600},
    };
    speed_t s = cfgetospeed(&t);
    for (const auto &e : speeds) {
        if (e.code == s)
            return e.bps;
    }
    return -1;
}

// What the kernel last said of the process group and the terminals. Asking costs
// system calls, and setint asks before every command, so it is asked again only when
// constale says the answer may have changed: a stop and continue, a window change, a
// child that may have taken the terminal, a new command source.
volatile sig_atomic_t constale = 1;
static int known_bg = -1;   // 1 background group, 0 foreground, -1 undecided
static bool known_tty0 = false, known_tty1 = false;
static long known_jobctl = -1;

static void conask()
{
    constale = 0;   // first: a signal that comes while we ask marks it again
    pid_t mine = getpgrp();
    pid_t fg = tcgetpgrp(1);
    known_bg = mine > 0 && fg > 0 ? (mine != fg ? 1 : 0) : -1;
    known_jobctl = sysconf(_SC_JOB_CONTROL);
    known_tty0 = isatty(0) == 1;
    known_tty1 = isatty(1) == 1;
}

// An undecided answer is settled by the SIGINT test. With probe the test ignores
// interrupts; conint, which sets SIGINT itself right after, only asks what the test
// would find, so that a Ctrl-C recorded meanwhile is not dropped.
static void bgstate(int flag, bool probe)
{
    if (constale)
        conask();
    int bg = known_bg;
    jc = known_jobctl > 0 ? (jcshell != 0) : (jcshell == 1);
    if (bg < 0 && !flag && !sigint_ign) {
        // Started with interrupts ignored: in the background. They stay ignored
        // until conint installs a handler.
        bg = (probe ? qzsignal(SIGINT, SIG_IGN) : qzgetsignal(SIGINT)) == SIG_IGN ? 1 : 0;
        sigint_ign = 1;
    }
    if (inserver)
        backgrd = 0;
    else
        backgrd = (!known_tty0 || !known_tty1 || bg == 1) ? 1 : 0;
    debug(F101, "conbgt backgrd", "", backgrd);
    debug(F101, "conbgt jc", "", jc);
}

void concont(int)
{
    // The catcher has marked constale; nothing else to do.
}

void conbgt(int flag)
{
    bgstate(flag, true);
}

// Everything conint reads and writes, apart from what constale and the debug log stand for.
struct intstate {
    void (*handler)(int), (*stophandler)(int);
    int jc, backgrd, sigint_ign, jcshell, inserver;
    unsigned sigs;
    bool operator==(const intstate &) const = default;
};

static intstate intnow(void (*handler)(int), void (*stophandler)(int))
{
    return {handler, stophandler, jc, backgrd, sigint_ign, jcshell, inserver, qzsigchanges};
}

// What the last conint left, when it left things as it found them: called again on the
// same state it would do the same again, which is the case before nearly every command.
static intstate intlast {};
static bool intsteady = false;

void conint(void (*handler)(int), void (*stophandler)(int))
{
    intstate in = intnow(handler, stophandler);
    if (intsteady && !constale && !deblog && in == intlast)
        return;
    intsteady = false;
    bgstate(0, false);
    // qzsignal makes no system call for a handler already in place.
    qzsignal(SIGTERM, handler);
    if (!backgrd || jc) {
        qzsignal(SIGINT, handler);
        sigint_ign = handler == SIG_IGN ? 1 : 0;
        qzsignal(SIGTSTP, jc ? stophandler : SIG_IGN);
    } else {
        qzsignal(SIGTSTP, SIG_IGN);
        qzsignal(SIGQUIT, SIG_IGN);
        qzsignal(SIGINT, SIG_IGN);
        sigint_ign = 1;
    }
    intlast = intnow(handler, stophandler);
    intsteady = intlast == in;
}

void connoi()
{
    qzsignal(SIGTSTP, SIG_IGN);
    conint(SIG_IGN, SIG_IGN);
    sigint_ign = 1;
    qzsignal(SIGQUIT, SIG_IGN);
    qzsignal(SIGTERM, SIG_IGN);
}

int psuspend(int allowed)
{
    if (!allowed)
        return -1;
    if (kill(0, SIGSTOP) < 0) {
        qzxperror("suspend");
        return -1;
    }
    constale = 1;   // continued, perhaps in the background
    return 0;
}
