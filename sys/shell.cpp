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
