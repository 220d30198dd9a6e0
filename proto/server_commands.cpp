// Server command handlers and the directory operations they share with MKDIR and RMDIR.
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/packets.h"
#include "xfercmd/display.h"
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

// PENDING: running a host command for a client comes with the server-commands issue.
int syscmd(const char *, const char *)
{
    return 0;
}

// REMOTE CD: the field is the directory with its length character in front.
int cwd(char *vdir)
{
    char dir[QZ_MAXPATH + 1];
    int n = vdir && *vdir ? unchar(static_cast<unsigned char>(*vdir)) : 0;
    if (n > 94)
        n = 0;
    int i = 0;
    for (; i < n && i < QZ_MAXPATH && vdir[1 + i]; i++)
        dir[i] = vdir[1 + i];
    dir[i] = '\0';
    vtlog("Directory requested: ", dir);
    if (!zchdir(dir)) {
        vtlog("Failed to change directory to", dir);
        return 0;
    }
    const char *now = zgtdir();
    if (!now)
        now = "";
    if (srvcdmsg) {
        for (const char *m : cdmsgfile) {
            if (m && *m && zchki(m) >= 0) {
                qzscreen(16, 0, 0, now);
                vtlog("Changed directory to", now);
                return 2;
            }
        }
    }
    encstr(now);
    ack1(reinterpret_cast<char *>(data));
    qzscreen(16, 0, 0, now);
    vtlog("Changed directory to", now);
    return 1;
}

// PENDING: the reply senders come with the server-commands issue; each reports that
// it could not start, so the client gets the command's refusal.
int snddir(const char *) { return 0; }
int snddel(const char *) { return 0; }
int sndtype(const char *) { return 0; }
int sndhlp() { return 0; }
int sndstring(const char *) { return 0; }
int remset(char *) { return 0; }
