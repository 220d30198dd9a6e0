// Commands on a pseudo-terminal: the program keeps the master as its line, the
// command runs in a child whose controlling terminal is the slave.
#include "sys/line.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/timers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

char Xline[XLINEL] = "";
int pty_fork_pid = -1;
static struct termios termbuf, termbuf2;
static int ptymsgs = 0;   // only the first failure of a start says so
static char slavename[4097];

// Prints the error text once per start.
static void ptyerr(const char *what)
{
    if (ptymsgs++ == 0)
        qzxperror(what);
}

int getptyslave()
{
    if (!slavename[0]) {
        errno = ENOENT;
        ptyerr("getptyslave");
        return -1;
    }
    for (int i = 0; i < 2; i++) {
        setsid();
        int t = open("/dev/tty", O_RDWR);
        if (t >= 0) {
            ioctl(t, TIOCNOTTY, 0);
            close(t);
        }
    }
    int fd = open(slavename, O_RDWR);
    if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) < 0) {
        ptyerr(slavename);
        return -1;
    }
    pid_t pg = getpgrp();
    ioctl(fd, TIOCSPGRP, &pg);
    tcsetpgrp(fd, pg);
    if (tcgetattr(fd, &termbuf) < 0) {
        ptyerr(slavename);
        return -1;
    }
    termbuf.c_cc[VMIN] = 1;
    termbuf.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &termbuf);
    int t = open("/dev/tty", O_RDWR);
    if (t < 0) {
        ptyerr(slavename);
        return -1;
    }
    close(t);
    termbuf2 = termbuf;
    if (cmd_rows || cmd_cols) {
        struct winsize ws {};
        // The size may come from the terminal's, which passes 16 bits unchecked.
        ws.ws_row = (unsigned short)std::clamp(cmd_rows, 0, 65535);
        ws.ws_col = (unsigned short)std::clamp(cmd_cols, 0, 65535);
        ioctl(fd, TIOCSWINSZ, &ws);
    }
    termbuf.c_lflag |= ISIG | ICANON | ECHO | IEXTEN;
    termbuf.c_oflag |= OPOST | ONLCR;
    termbuf.c_iflag |= ICRNL | IGNPAR;
    termbuf.c_iflag &= ~(tcflag_t)IXOFF;
    termbuf.c_cflag |= HUPCL;
    if (std::memcmp(&termbuf, &termbuf2, sizeof termbuf))
        tcsetattr(fd, TCSANOW, &termbuf);
    for (int d = 0; d <= 2; d++)
        if (fd != d)
            dup2(fd, d);
    if (fd > 2)
        close(fd);
    if (ttyfd > 2)
        close(ttyfd);
    ttyfd = -1;
    return 0;
}

void exec_cmd(const char *cmd)
{
    if (!cmd || !*cmd)
        return;
    qz_split *sp = qzsplit(1, 0, cmd, nullptr, "\\%[]&$+-/=*^_@!{}<>|.#~'`:;?", 7, 0, 0);
    if (!sp || sp->count < 1)
        return;
    std::vector<char *> args(sp->words + 1, sp->words + 1 + sp->count);
    args.push_back(nullptr);
    restorsigs();
    // The command gets a terminal's usual signals, not what this program ignores.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTTOU, SIGTSTP})
        signal(sig, SIG_DFL);
    execvp(args[0], args.data());
}

int do_pty(const char *cmd)
{
    ptymsgs = 0;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, slavename, nullptr, nullptr) < 0) {
        ptyerr(slavename[0] ? slavename : "openpty");
        return -1;
    }
    qzstrncpy(Xline, slavename, XLINEL);
    close(slave);
    ttyfd = master;
    auto fail = [&]() {
        close(master);
        ttyfd = -1;
        Xline[0] = '\0';
        return -1;
    };
    qzsignal(SIGTTOU, SIG_IGN);
    int sync[2];
    if (pipe(sync) < 0) {
        ptyerr("pipe() failed");
        return fail();
    }
    pid_t pid = fork();
    if (pid < 0) {
        ptyerr("fork() failed");
        close(sync[0]);
        close(sync[1]);
        return fail();
    }
    if (pid == 0) {
        close(sync[0]);
        if (getptyslave() == 0) {
            (void)!write(sync[1], "y", 1);
            close(sync[1]);
            exec_cmd(cmd);
            _exit(127);   // the command could not be run
        }
        _exit(1);
    }
    close(sync[1]);
    char b = 0;
    ssize_t n;
    do {
        n = read(sync[0], &b, 1);
    } while (n < 0 && errno == EINTR);
    close(sync[0]);
    if (n != 1) {
        ptyerr("Pipe read() failed");
        int st;
        qzwaitpid((int)pid, &st, 0);
        return fail();
    }
    pty_fork_pid = (int)pid;
    return 0;
}

void end_pty()
{
    if (pty_fork_pid > 0 || Xline[0]) {
        Xline[0] = '\0';
        pty_fork_pid = -1;
    }
}
