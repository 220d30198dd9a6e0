// Server command handlers and the directory operations they share with MKDIR and RMDIR.
#include "core/limits.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/packets.h"
#include "xfercmd/display.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdarg>
#include <cstring>
#include <string>
#include "core/service.h"
#include "settings/set.h"
#include "sys/shell.h"
#include "xfercmd/xfer.h"
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "interp/commands.h"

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

// File record settings a client may set with REMOTE SET FILE; kept for the
// attribute packets of systems that use them.
int fblksiz = -1, frecfm = 0, forg = 0, fcctrl = 0;

// REMOTE CD: the field is the directory with its length character in front.
int cwd(char *vdir)
{
    char dir[QZ_MAXPATH + 1];
    int n = vdir && *vdir ? unchar(static_cast<unsigned char>(*vdir)) : 0;
    if (n > 94)
        n = 0;
    // A blank length is a name longer than 94 characters: the rest of the field. One
    // too long to hold is refused, not cut to another directory.
    if (n == 0 && vdir && *vdir && vdir[1]) {
        size_t len = strlen(vdir + 1);
        if (len > QZ_MAXPATH)
            return 0;
        n = static_cast<int>(len);
    }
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
    ackdata(data, std::max(enchdr(now), 0));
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
    char head[QZ_MSGBUF];
    // The version text already begins with the program's name.
    snprintf(head, sizeof head, "%s,%s\n\n", versio, qzxsys ? qzxsys : "");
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
        line += "-- " + shword(arg);
    if (zxcmd(ZIFILE, line.c_str()) < 1)
        return 0;
    srvsources();
    hcflg = 1;
    i_isopen = 1;
    return startreply(line.c_str());
}

// ---- REMOTE DIRECTORY and REMOTE DELETE: one line of the reply per name ----

namespace {

int sd_hdg = 0, sd_bkp = 0, sd_dot = 0;
int nxpnd = 0;
long nfiles = 0, ndirs = 0;
int64_t nbytes = 0;
char endline[] = "\n";

void addtext(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void addtext(const char *fmt, ...)
{
    if (funclen >= FUNCBUFSIZ - 1)
        return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(funcbuf + funclen, static_cast<size_t>(FUNCBUFSIZ - funclen), fmt, ap);
    va_end(ap);
    if (n > 0)
        funclen = funclen + n < FUNCBUFSIZ ? funclen + n : FUNCBUFSIZ - 1;
}

const char *plural(int64_t n, const char *one, const char *many) { return n == 1 ? one : many; }

// The next name of the expansion, or false after the last one.
bool nextname(char *name)
{
    if (nxpnd <= 0)
        return false;
    znext(name);
    if (!*name) {
        nxpnd = 0;
        return false;
    }
    nxpnd--;
    return true;
}

bool dirline()
{
    char name[QZ_MAXPATH + 1];
    for (;;) {
        if (nxpnd < 0)
            return false;
        if (!nextname(name)) {
            nxpnd = -1;
            if (!sd_hdg)
                return false;
            char total[QZ_NUMBUF];
            snprintf(total, sizeof total, "%lld", static_cast<long long>(nbytes));
            addtext("%sSummary: %ld director%s, %ld file%s, %s byte%s%s",
                    (ndirs && nfiles && nbytes) ? "" : endline, ndirs, plural(ndirs, "y", "ies"), nfiles,
                    plural(nfiles, "", "s"), total, plural(nbytes, "", "s"), endline);
            return true;
        }
        if (!sd_bkp && qzmatch("*.~[0-9]*~", name, filecase, 0))
            continue;
        int64_t size = zgetfs(name);
        bool isdirectory = size < 0 && zgfs_dir;
        const char *link = zgfs_link ? linkname : "";
        std::string date = zfcdat(name);
        if (date.size() >= 8)
            date = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6);
        else
            date = "0000-00-00 00:00:00";
        const char *perm = ziperm(name);
        if (isdirectory) {
            ndirs++;
            if (perm)
                addtext("%10s%-10s  %s  %s\n", perm, "<DIR>", date.c_str(), name);
            else
                addtext("%-10s  %s  %s\n", "<DIR>", date.c_str(), name);
        } else {
            nfiles++;
            nbytes = addfsize(nbytes, size);
            char sz[QZ_NUMBUF];
            snprintf(sz, sizeof sz, "%lld", static_cast<long long>(size));
            const char *arrow = *link ? " -> " : "";
            if (perm)
                addtext("%10s%10s  %s  %s%s%s\n", perm, sz, date.c_str(), name, arrow, link);
            else
                addtext("%10s  %s  %s%s%s\n", sz, date.c_str(), name, arrow, link);
        }
        return true;
    }
}

int nxtdir() { return nextbyte(dirline); }

const char *lastsegment(const char *name)
{
    const char *s = strrchr(name, '/');
    return s ? s + 1 : name;
}

bool delline()
{
    char name[QZ_MAXPATH + 1];
    if (nxpnd < 0)
        return false;
    if (!nextname(name)) {
        nxpnd = -1;
        char total[QZ_NUMBUF];
        snprintf(total, sizeof total, "%lld", static_cast<long long>(nbytes));
        addtext("%s%ld file%s deleted, %s byte%s freed%s", endline, nfiles, plural(nfiles, "", "s"), total,
                plural(nbytes, "", "s"), endline);
        return true;
    }
    if (zchki(name) < 0) {
        addtext(" directory: %s%s", lastsegment(name), endline);
        return true;
    }
    int64_t size = zchki(name);
    if (zdelet(name) < 0) {
        addtext(" %10s: %s%s", "skipping", lastsegment(name), endline);
    } else {
        addtext(" %10s: %s%s", "deleted", lastsegment(name), endline);
        nfiles++;
        nbytes = addfsize(nbytes, size);
    }
    return true;
}

int nxtdel() { return nextbyte(delline); }

void funcsource(int (*fn)())
{
    memstr = 0;
    funcstr = 1;
    funcptr = fn;
}

} // namespace

int snddir(const char *spec)
{
    sd_hdg = dir_head > 0;
    sd_bkp = dir_back > 0;
    sd_dot = dir_dots >= 0 ? dir_dots : matchdot;
    std::string name = spec && *spec ? spec : "./*";
    ndirs = nfiles = 0;
    nbytes = 0;
    funcnxt = funclen = 0;
    if (sd_hdg) {
        char full[QZ_MAXPATH + 1];
        const char *q = zfnqfp(name.c_str(), QZ_MAXPATH, full) ? full : name.c_str();
        addtext("Listing files: %s%s%s", q, endline, endline);
    }
    if (!iswild(name.c_str()) && isdir(name.c_str()) > 0)
        name += name.back() == '/' ? "*" : "/*";
    int opts = (sd_dot > 0 ? ZX_MATCHDOT : 0) | (recursive ? ZX_RECURSE : 0);
    nxpnd = nzxpand(name.c_str(), opts);
    if (nxpnd < 1) {
        funclen = 0;
        return -1;
    }
    sh_sort(mtchs, nullptr, nxpnd, 0, 0, filecase);
    zxrewind();
    char title[CMDSTRSIZ + 1];
    if (name.size() > CMDSTRSIZ - 12)
        qzstrncpy(title, "DIRECTORY", sizeof title);
    else
        snprintf(title, sizeof title, "DIRECTORY %s", name.c_str());
    funcsource(nxtdir);
    return startreply(title);
}

int snddel(const char *spec)
{
    if (!spec || !*spec)
        return 0;
    nfiles = 0;
    nbytes = 0;
    funcnxt = funclen = 0;
    addtext("Deleting \"%s\"%s", spec, endline);
    nxpnd = nzxpand(spec, ZX_FILONLY | (matchdot ? ZX_MATCHDOT : 0));
    if (nxpnd < 1) {
        funclen = 0;
        return -1;
    }
    funcsource(nxtdel);
    return startreply("REMOTE DELETE");
}

// ---- REMOTE SET ----

namespace {

// A decimal number as the client sends it: blanks skipped, digits up to the first
// other character, none gives 0. One past an int gives -1: kept to its first digits
// it would be taken as another number.
long remnum(const char *s)
{
    while (*s == ' ')
        s++;
    long n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 + (*s - '0');
        if (n > INT_MAX)
            return -1;
    }
    return n;
}

} // namespace

int remset(char *s)
{
    if (!s || !*s)
        return 0;
    int len = unchar(static_cast<unsigned char>(*s));
    if (len < 1 || len > 94 || static_cast<int>(strlen(s + 1)) < len)
        return 0;
    std::string codetext(s + 1, static_cast<size_t>(len));
    const char *rest = s + 1 + len;
    // The value: after the second field's length character, to the end of the text.
    const char *val = *rest ? rest + 1 : rest;
    int code = static_cast<int>(remnum(codetext.c_str()));
    long n = remnum(val);
    if (n < 0 && code != 320 && code != 405)
        return 0;
    int v = static_cast<int>(n);
    switch (code) {
    case 132: case 232: atcapr = v; return 1;
    case 133: case 148: case 233: case 248: atleno = atleni = v; return 1;
    case 134: case 234: attypo = attypi = v; return 1;
    case 135: case 235: atdato = atdati = v; return 1;
    case 139: case 239: atblko = atblki = v; return 1;
    case 141: case 241: atenco = atenci = v; return 1;
    case 142: case 242: atdiso = atdisi = v; return 1;
    case 145: case 245: atsido = atsidi = v; return 1;
    case 147: case 247: atsyso = atsysi = v; return 1;
    case 300:
        binary = b_save = v;
        g_binary = -1;
        return 1;
    case 301:
        fncnv = f_save = 1 - v;
        g_fncnv = -1;
        return 1;
    case 302:
        if (inserver && isguest)
            return 0;
        // Every action that replaces or changes an existing file needs DELETE.
        if ((v == 1 || v == 2 || v == 3 || v == 6) && !en_permitted(en_del))
            return 0;
        fncact = v;
        if (v == 0)
            qzwarn = 1;
        else if (v == 1)
            qzwarn = 0;
        return 1;
    case 310: keep = v; return 1;
    case 311: fblksiz = v; return 1;
    case 312: frecl = v; return 1;
    case 313: frecfm = v; return 1;
    case 314: forg = v; return 1;
    case 315: fcctrl = v; return 1;
    case 320: {
        int idx = 0;
        int x = lookup(fcstab, val, nfilc, &idx);
        if (x < 0)
            return 0;
        fcharset = x;
        s_cset = r_cset = x;
        setxlatype(tcharset, fcharset);
        fcs_save = -1;
        return 1;
    }
    case 330:
        matchdot = v;
        dir_dots = -1;
        return 1;
    case 331: matchfifo = v; return 1;
    case 400:
        if (*val == 'B')
            v = 4;
        if (v < 1 || v > 4)
            return 0;
        bctr = v;
        c_save = -1;
        return 1;
    case 401:
        urpsiz = rpsiz = v;
        if (urpsiz > QZ_MAXRPS) {
            urpsiz = QZ_MAXRPS;
            rpsiz = 94;
        } else if (urpsiz > 94) {
            rpsiz = 94;
        }
        urpsiz = adjpkl(urpsiz, wslots, bigrbsiz);
        return 1;
    case 402:
        if (n < 0 || n > 998)
            return 0;
        pkttim = chktimo(v, timef);
        return 1;
    case 403:
        if (n < 0 || n > 94)
            return 0;
        maxtry = v;
        return 1;
    case 404:
        srvtim = v;
        return 1;
    case 405:
        for (int i = 0; i < MAXTCSETS; i++) {
            const char *d = tcsinfo[i].designator;
            if (d && *d && strcmp(d, val) == 0) {
                tcharset = tcsinfo[i].code;
                setxlatype(tcharset, fcharset);
                tcs_save = -1;
                return 1;
            }
        }
        return 0;
    case 406:
        if (v == 0)
            v = 1;
        if (v < 1 || v > 32)
            return 0;
        wslotr = v;
        swcapr = 1;
        urpsiz = adjpkl(urpsiz, v, bigrbsiz);
        return 1;
    case 410: xfermode = n ? 1 : 0; return 1;
    case 420: srvcdmsg = v; return 1;
    default: return 0;
    }
}
