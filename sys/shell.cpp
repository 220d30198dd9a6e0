// Shell commands and command pipes on file channels: foreground commands (PUSH, RUN,
// "!"), commands whose status the caller checks, channels connected to a command, EXEC.
#include "sys/shell.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

int pexitstat = -2;

// The child of the open input pipe and its channel; the commands of output pipes.
static pid_t inpid = 0;
static int inchan = -1;
static pid_t outpid[ZNFILS];

// The exit code when the command ended normally, else the raw wait status (the
// signal in its low bits), so that a killed command never reads as a success.
static int exitstatus(int status)
{
    return (status & 0xff) == 0 ? (status >> 8) & 0xff : status;
}

static const char *usershell()
{
    const char *s = std::getenv("SHELL");
    if (s && *s)
        return s;
    struct passwd *pw = getpwuid((uid_t)real_uid());
    if (pw && pw->pw_shell && *pw->pw_shell)
        return pw->pw_shell;
    return "/bin/sh";
}

static const char *lastpart(const char *path)
{
    const char *p = std::strrchr(path, '/');
    return p ? p + 1 : path;
}

// In a new child: no privileges, the start-up signal dispositions. A child that cannot
// give up the privileges never runs anything.
static void childsetup()
{
    if (priv_can())
        _exit(127);
    restorsigs();
}

// Runs the command through shell (or sh when shell is null) in the child; never returns.
// 127 when the shell cannot be run, as a shell reports a command it cannot run.
[[noreturn]] static void childexec(const char *shell, const char *command)
{
    const char *sh = shell ? shell : "/bin/sh";
    if (command && *command)
        execl(sh, lastpart(sh), "-c", command, (char *)nullptr);
    else
        execl(sh, lastpart(sh), "-i", (char *)nullptr);
    _exit(127);
}

static int waitchild(pid_t pid, int *status)
{
    pid_t r;
    do {
        r = waitpid(pid, status, 0);
    } while (r < 0 && errno == EINTR);
    constale = 1;   // an interactive shell may have moved the terminal's foreground
    return r == pid ? 0 : -1;
}

int zshcmd(const char *command)
{
    if (nopush)
        return -1;
    debug(F110, "zshcmd", command ? command : "", 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        childsetup();
        childexec(usershell(), command);
    }
    qzhandler oldint = qzsignal(SIGINT, SIG_IGN);
    qzhandler oldquit = qzsignal(SIGQUIT, SIG_IGN);
    int status = 0;
    int r = waitchild(pid, &status);
    qzsignal(SIGINT, oldint);
    qzsignal(SIGQUIT, oldquit);
    if (r < 0)
        return -1;
    pexitstat = exitstatus(status);
    debug(F101, "zshcmd status", "", status);
    return status == 0 ? 1 : 0;
}

int zsyscmd(const char *command)
{
    if (nopush)
        return -1;
    debug(F110, "zsyscmd", command, 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (priv_can()) {
            qzxfprintf(stderr, "?Privilege cancellation failure\n");
            _exit(255);
        }
        restorsigs();
        execl("/bin/sh", "sh", "-c", command ? command : "", (char *)nullptr);
        qzxperror("/bin/sh");
        _exit(127);
    }
    int status = 0;
    if (waitchild(pid, &status) < 0)
        return -1;
    return status;
}

// A command with its standard input (forread false) or its standard output and error
// (forread true) on a new pipe; the other end in *fd. The child's pid, or -1.
static pid_t startpipe(const char *shell, const char *command, bool forread, int *fd)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) < 0)
        return -1;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        close(p[0]);
        close(p[1]);
        return -1;
    }
    if (pid == 0) {
        childsetup();
        if (forread) {
            int nul = open("/dev/null", O_RDONLY);
            if (nul < 0 || dup2(nul, 0) < 0 || dup2(p[1], 1) < 0 || dup2(p[1], 2) < 0)
                _exit(127);
        } else if (dup2(p[0], 0) < 0) {
            _exit(127);
        }
        childexec(shell, command);
    }
    close(forread ? p[1] : p[0]);
    *fd = forread ? p[0] : p[1];
    return pid;
}

int zxcmd(int n, const char *command)
{
    if (nopush || n < 0 || n >= ZNFILS)
        return -1;
    if (n == ZCTERM || n == ZSTDIO || !command || !*command)
        return 0;
    debug(F111, "zxcmd", command, n);
    if (fp[n])
        return 0;
    int fd = -1;
    if (n != ZIFILE && n != ZRFILE) {
        qzstrncpy(fullname, "(pipe)", sizeof fullname);
        if (priv_chk())
            return 0;
        pid_t pid = startpipe(nullptr, command, false, &fd);
        if (pid < 0)
            return 0;
        fp[n] = fdopen(fd, "w");
        if (!fp[n]) {
            close(fd);
            int st;
            waitchild(pid, &st);
            return 0;
        }
        outpid[n] = pid;
        ispipe[n] = 1;
        if (n == ZOFILE) {
            zoutcnt = 0;
            zoutptr = zoutbuffer;
        }
        return 1;
    }
    if (inpid)   // one input pipe at a time
        return 0;
    pid_t pid = startpipe(usershell(), command, true, &fd);
    if (pid < 0)
        return 0;
    if (n == ZIFILE && qactive)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fp[n] = fdopen(fd, "r");
    if (!fp[n]) {
        close(fd);
        kill(pid, SIGKILL);
        int st;
        waitchild(pid, &st);
        return 0;
    }
    inpid = pid;
    inchan = n;
    ispipe[n] = 1;
    fp[ZSYSFN] = fp[n];
    if (n == ZIFILE) {
        zincnt = 0;
        zinptr = zinbuffer;
    }
    fullname[0] = '\0';
    return 1;
}

// Waits at most ms milliseconds for pid to end: 1 ended (status set), 0 still running.
static int reapwithin(pid_t pid, int ms, int *status)
{
    for (int left = ms;; left -= 20) {
        pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return 1;
        if (left <= 0)
            return 0;
        struct pollfd none {};
        none.fd = -1;
        qzpoll(&none, 0, 20);
    }
}

int zclosf(int n)
{
    debug(F101, "zclosf", "", n);
    if (n < 0 || n >= ZNFILS || !fp[n])
        return -1;
    int status = 0;
    if (n != inchan) {
        // An output pipe: its command reads to end of input and is waited for.
        int rc = std::fclose(fp[n]);
        fp[n] = nullptr;
        ispipe[n] = 0;
        pid_t pid = outpid[n];
        outpid[n] = 0;
        if (pid > 0 && waitchild(pid, &status) < 0)
            status = -1;
        pexitstat = status < 0 ? -1 : exitstatus(status);
        return (rc == 0 && status == 0) ? 1 : -1;
    }
    // The input pipe: closing the read end stops a command that is still writing; one
    // that neither writes nor ends soon is killed. A finished one is only reaped.
    std::fclose(fp[n]);
    fp[n] = nullptr;
    fp[ZSYSFN] = nullptr;
    ispipe[n] = 0;
    if (inpid > 0) {
        if (!reapwithin(inpid, 200, &status)) {
            kill(inpid, SIGKILL);
            if (waitchild(inpid, &status) < 0)
                status = SIGKILL;
        }
        pexitstat = exitstatus(status);
    }
    inpid = 0;
    inchan = -1;
    return pexitstat == 0 ? 1 : -1;
}

void z_exec(const char *program, char **arguments, int redirect)
{
    if (redirect && ttyfd > 2) {
        ttblock();
        dup2(ttyfd, 0);
        dup2(ttyfd, 1);
        close(ttyfd);
    }
    restorsigs();
    execvp(program, arguments);
}

int zchkpid(long pid)
{
    if (pid <= 0)
        return 0;
    return (kill((pid_t)pid, 0) == 0 || errno == EPERM) ? 1 : 0;
}

std::string shword(const char *s)
{
    std::string w = "'";
    for (const char *p = s ? s : ""; *p; p++) {
        if (*p == '\'')
            w += "'\\''";
        else
            w += *p;
    }
    return w + "'";
}

int shquote(const char *s, char *out, int n)
{
    if (n <= 0)
        return -1;
    std::string w = shword(s);
    if (w.size() >= (size_t)n) {
        out[0] = '\0';
        return -1;
    }
    std::memcpy(out, w.c_str(), w.size() + 1);
    return (int)w.size();
}

std::string shpattern(const char *pattern)
{
    std::string out, lit;
    auto flush = [&] {
        if (!lit.empty())
            out += shword(lit.c_str());
        lit.clear();
    };
    for (const char *p = pattern ? pattern : ""; *p; p++) {
        if (*p == '\\' && p[1]) {
            lit += *++p;
            continue;
        }
        if (*p == '*' || *p == '?') {
            flush();
            out += *p;
            continue;
        }
        if (*p == '[') {
            const char *first = p + 1;
            if (*first == '!' || *first == '^')
                first++;
            const char *q = *first == ']' ? first + 1 : first;
            for (; *q && *q != ']'; q++)
                if (*q == '\\' && q[1])
                    q++;
            if (*q == ']') {
                flush();
                out += '[';
                if (first > p + 1)
                    out += '!';
                for (const char *c = first; c < q; c++) {
                    if (*c == '-' && c > first && c + 1 < q) {
                        out += '-';   // a range
                        continue;
                    }
                    if (*c == '\\' && c + 1 < q)
                        c++;
                    char one[2] = {*c, 0};
                    out += shword(one);
                }
                out += ']';
                p = q;
                continue;
            }
        }
        lit += *p;
    }
    flush();
    return out.empty() ? shword("") : out;
}

shplace shwhere(const char *text, size_t n)
{
    shplace at;
    const char *end = text ? text + n : text;
    for (const char *p = text; p && p < end; p++) {
        at.esc = false;
        if (at.quote == '\'') {
            if (*p == '\'')
                at.quote = 0;
        } else if (*p == '\\') {
            if (p + 1 == end)
                at.esc = true;
            else
                p++;
        } else if (*p == '\'' && !at.quote) {
            at.quote = '\'';
        } else if (*p == '"') {
            at.quote = at.quote ? 0 : '"';
        }
    }
    return at;
}

std::string shat(shplace at, const std::string &words)
{
    std::string r;
    if (at.esc)
        r += '\\';
    if (at.quote)
        r += at.quote;
    r += words;
    if (at.quote)
        r += at.quote;
    return r;
}
