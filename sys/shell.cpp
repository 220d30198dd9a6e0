// Shell commands and command pipes on file channels.
#include "sys/shell.h"
#include "core/logs.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/sysinit.h"
#include "sys/timers.h"

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int pexitstat = -2;

int zsyscmd(const char *command)
{
    if (nopush)
        return -1;
    fflush(stdout);   // what the program printed comes before the command's output
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (priv_can()) {
            const char m[] = "?Privilege cancellation failure\n";
            (void)!write(2, m, sizeof m - 1);
            _exit(255);
        }
        restorsigs();
        execl("/bin/sh", "sh", "-c", command ? command : "", (char *)nullptr);
        qzxperror("/bin/sh");
        _exit(255);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// PENDING: command pipes on channels come with the shell-command issue; refused until then.
int zxcmd(int n, const char *command)
{
    debug(F111, "zxcmd not available", command, n);
    return -1;
}

// PENDING: closing a command pipe comes with the shell-command issue; no pipe can be open yet.
int zclosf(int n)
{
    debug(F101, "zclosf not available", "", n);
    return -1;
}

int shquote(const char *s, char *out, int n)
{
    int k = 0;
    auto put = [&](char c) {
        if (k < n - 1)
            out[k] = c;
        k++;
    };
    put('\'');
    for (const char *p = s ? s : ""; *p; p++) {
        if (*p == '\'') {
            put('\'');
            put('\\');
            put('\'');
        }
        put(*p);
    }
    put('\'');
    if (n <= 0)
        return -1;
    if (k >= n) {
        out[0] = '\0';
        return -1;
    }
    out[k] = '\0';
    return k;
}
