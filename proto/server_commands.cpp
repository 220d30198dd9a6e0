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
#include <string>
#include "core/service.h"
#include "settings/set.h"
#include "sys/shell.h"
#include "xfercmd/xfer.h"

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
        // The conversion drops the closing "/" that tells the file layer the last
        // component is the directory itself.
        size_t k = strlen(path);
        if (k && path[k - 1] != '/' && k < QZ_MAXPATH)
            qzstrncat(path, "/", sizeof path);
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

// PENDING: REMOTE SET FILE BLOCKSIZE is not built yet; it would set this.
int fblksiz = -1;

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

// ---- Text replies: a byte source is prepared, named, and sent as an X transfer ----

namespace {

constexpr int CMDSTRSIZ = 1024;
char cmdstr[CMDSTRSIZ + 1];

int startreply(const char *name)
{
    qzstrncpy(cmdstr, name ? name : "", sizeof cmdstr);
    cmdstr_x = cmdstr;
    nfils = 0;
    xflg = 1;
    binary = 0;
    first = 1;
    return sinit();
}

constexpr int FUNCBUFSIZ = 8256;
char funcbuf[FUNCBUFSIZ];
int funcnxt = 0, funclen = 0;
int srvhlpnum = 0;

// The next byte of funcbuf, refilled a line at a time by `line` (false: nothing more).
int nextbyte(bool (*line)())
{
    if (funcnxt < funclen)
        return static_cast<unsigned char>(funcbuf[funcnxt++]);
    funcnxt = funclen = 0;
    if (!line() || funclen <= 0)
        return -1;
    return static_cast<unsigned char>(funcbuf[funcnxt++]);
}

void addline(const char *fmt, const char *a, const char *b)
{
    if (funclen >= FUNCBUFSIZ - 1)
        return;
    int n = snprintf(funcbuf + funclen, static_cast<size_t>(FUNCBUFSIZ - funclen), fmt, a, b);
    if (n > 0)
        funclen = funclen + n < FUNCBUFSIZ ? funclen + n : FUNCBUFSIZ - 1;
}

struct HelpLine {
    const char *fmt;
    int *flag;
    const char *desc;
    bool serviceoff;   // shown as disabled in the Internet service
};

bool hlpline()
{
    static const HelpLine rows[] = {
        {" GET                %-14s%s\n", &en_get, "Transfer file(s) from server to client.", false},
        {" SEND               %-14s%s\n", &en_sen, "Transfer file(s) from client to server.", false},
        {" MAIL               %-14s%s\n", &en_mai, "Send file(s) as e-mail.", true},
        {" REMOTE ASSIGN      %-14s%s\n", &en_asg, "Assign value to server variable or macro.", false},
        {" REMOTE CD          %-14s%s\n", &en_cwd, "Change server's directory.", false},
        {" REMOTE COPY        %-14s%s\n", &en_cpy, "Copy a file on the server.", false},
        {" REMOTE DELETE      %-14s%s\n", &en_del, "Delete a file on the server.", false},
        {" REMOTE DIRECTORY   %-14s%s\n", &en_dir, "List files on the server.", false},
        {" REMOTE EXIT        %-14s%s\n", &en_xit, "Exit from Quenzo server program.", false},
        {" REMOTE HOST        %-14s%s\n", &en_hos, "Execute a shell command on the server.", true},
        {" REMOTE PRINT       %-14s%s\n", &en_pri, "Send a file to the server for printing.", true},
        {" REMOTE QUERY       %-14s%s\n", &en_que, "Get value of server variable or macro.", false},
        {" REMOTE MKDIR       %-14s%s\n", &en_mkd, "Create a directory on the server.", false},
        {" REMOTE RMDIR       %-14s%s\n", &en_rmd, "Remove a directory on the server.", false},
        {" REMOTE RENAME      %-14s%s\n", &en_ren, "Rename a file on the server.", false},
        {" REMOTE SET         %-14s%s\n", &en_set, "Set a parameter on the server", false},
        {" REMOTE SPACE       %-14s%s\n", &en_spa, "Inquire about disk space on the server.", false},
        {" REMOTE TYPE        %-14s%s\n", &en_typ, "Display a server file on your screen.", false},
        {" REMOTE WHO         %-14s%s\n", &en_who, "List who is logged in to the server.", true},
        {" FINISH             %-14s%s\n", &en_fin, nullptr, false},
        {" BYE                %-14s%s\n\n", &en_bye, "Log the server out and disconnect.", false},
    };
    constexpr int nrows = static_cast<int>(sizeof rows / sizeof rows[0]);
    if (srvhlpnum >= nrows)
        return false;
    const HelpLine &r = rows[srvhlpnum];
    if (srvhlpnum == 0) {
        addline("%s%s", "Client Command     Status        Description\n", "");
        if (x_login && !x_logged)
            addline("%s%s", " REMOTE LOGIN       required\n", "");
    }
    int on = (r.serviceoff && inserver) ? 0 : *r.flag;
    const char *desc = r.desc ? r.desc
                       : xfinish ? "Exit from Quenzo server program."
                                 : "Return the server to its command prompt.";
    if (srvhlpnum > 0 || FUNCBUFSIZ - funclen >= 75)
        addline(r.fmt, xnm(on), desc);
    srvhlpnum++;
    return true;
}

int nxthlp() { return nextbyte(hlpline); }

// Quotes one argument for the shell so that it stays one word, taken literally.
void quotearg(std::string &line, const char *arg)
{
    line += "-- '";
    for (const char *p = arg; *p; p++) {
        if (*p == '\'')
            line += "'\\''";
        else
            line.push_back(*p);
    }
    line += "'";
}

} // namespace

void srvsources()
{
    memstr = 0;
    funcstr = 0;
    funcptr = nullptr;
}

int sndhlp()
{
    funcnxt = funclen = 0;
    char head[256];
    snprintf(head, sizeof head, "C-Quenzo %s,%s\n\n", versio, qzxsys ? qzxsys : "");
    addline("%s%s", head, inserver ? "Internet Quenzo Service (EXPERIMENTAL)\n\n" : "");
    srvhlpnum = 0;
    memstr = 0;
    funcstr = 1;
    funcptr = nxthlp;
    return startreply("REMOTE HELP");
}

int sndstring(const char *text)
{
    funcstr = 0;
    memstr = 1;
    memptr = reinterpret_cast<unsigned char *>(const_cast<char *>(text ? text : ""));
    return startreply(versio);
}

int sndtype(const char *name)
{
    if (!name || !*name || zchki(name) == -2)
        return 0;
    if (!zopeni(ZIFILE, name))
        return 0;
    srvsources();
    i_isopen = 1;
    return startreply("type");
}

int syscmd(const char *cmd, const char *arg)
{
    if (!cmd || !*cmd)
        return 0;
    std::string line = cmd;
    // The argument of a fixed command is one word to it, never an option or shell text.
    if (arg && *arg)
        quotearg(line, arg);
    if (zxcmd(ZIFILE, line.c_str()) < 1)
        return 0;
    srvsources();
    hcflg = 1;
    i_isopen = 1;
    return startreply(line.c_str());
}

// PENDING: the reply senders are not built yet; each reports that
// it could not start, so the client gets the command's refusal.
int snddir(const char *) { return 0; }
int snddel(const char *) { return 0; }
int remset(char *) { return 0; }
