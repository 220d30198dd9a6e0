// Shell commands and command pipes on file channels.
#include "sys/shell.h"
#include "core/logs.h"

int pexitstat = -2;

// PENDING: commands through /bin/sh are not built yet; refused.
int zsyscmd(const char *command)
{
    debug(F110, "zsyscmd not available", command, 0);
    return -1;
}

// PENDING: command pipes on channels are not built yet; refused.
int zxcmd(int n, const char *command)
{
    debug(F111, "zxcmd not available", command, n);
    return -1;
}

// PENDING: command pipes are not built yet, so none can be open to close.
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
