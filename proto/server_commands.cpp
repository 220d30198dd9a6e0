// Server command handlers and the directory operations they share with MKDIR and RMDIR.
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "core/startup.h"
#include "core/strings.h"
#include <cstdio>
#include <cstring>

int qzmkdir(int mode, const char *name, char **result, int msg, int convert)
{
    static char msgbuf[QZ_MAXPATH + 64];
    msgbuf[0] = '\0';
    if (result)
        *result = msgbuf;
    if (!name || !*name) {
        snprintf(msgbuf, sizeof msgbuf, "%s: no name given", mode ? "rmdir" : "mkdir");
        return -2;
    }
    char path[QZ_MAXPATH + 2];
    qzstrncpy(path, zexpname(name), QZ_MAXPATH + 1);
    size_t n = strlen(path);
    if (n && path[n - 1] != '/' && n < QZ_MAXPATH)
        qzstrncat(path, "/", sizeof path);
    if (convert) {
        char local[QZ_MAXPATH + 2];
        nzrtol(path, local, 1, 1, QZ_MAXPATH);
        qzstrncpy(path, local, sizeof path);
    }
    int x = mode ? zrmdir(path) : zmkdir(path);
    if (x < 0) {
        if (msg)
            qzxperror(name);
        const char *err = qz_errstr();
        snprintf(msgbuf, sizeof msgbuf, "%s: %s", name, err);
        return x;
    }
    if (mode) {
        snprintf(msgbuf, sizeof msgbuf, "%s: removed", name);
    } else {
        char full[QZ_MAXPATH + 1];
        if (zfnqfp(path, QZ_MAXPATH, full))
            qzstrncpy(msgbuf, full, sizeof msgbuf);
    }
    return x;
}

// PENDING: REMOTE SET FILE BLOCKSIZE sets it with the server-commands issue.
int fblksiz = -1;
