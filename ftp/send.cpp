// Sending one local file to the FTP server (STOR, APPE or STOU), resuming after the
// bytes the server already has, and comparing or setting modification times with the
// server's MDTM time.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "cmd/dates.h"
#include "core/logs.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

struct ftpsndreq ftpsnd {};
int ftpsndret = 0;
char *havemdtm = nullptr;
qzjmpbuf ftpsndjb = {"ftpsnd", 0};

static constexpr int SNDBUFL = 10239;
static char ftpsndbuf[SNDBUFL + 1];
static constexpr int BRIEF = 4;

static void restorehandlers()
{
    qzsignal(SIGINT, ftpsnd.oldintr);
    qzsignal(SIGPIPE, ftpsnd.oldintp);
}

static void endinput()
{
    zclose(ZIFILE);
    if (sndfilter)
        pipesend = 0;
}

static void dropout()
{
    dropdata();
    dout = -1;
    nout = 0;
}

// Every way out of a send puts the handlers back first.
static void endsend()
{
    restorehandlers();
    what &= ~(W_FTP | W_SEND);
    if (havesigint) {
        havesigint = 0;
        ftpchain(ftpsnd.oldintr);
    }
}

void cancelsend(int)
{
    havesigint = 1;
    cancelgroup++;
    cancelfile = 0;
    qzxprintf(" Canceled...\n");
    secure_getc(0, 1);
    qzlongjmp(&ftpsndjb, 1);
}

void failftpsend(void *)
{
    for (int i = 0; i < 4 && cpend && connected; i++)
        getreply(0, -1, -1, 0, 0);
    dropout();
    restorehandlers();
    ftpcode = -1;
    ftpsndret = -1;
    endinput();
    endsend();
}

void failftpsend2(void *)
{
    tfc += ffc;
    fpfsecs = gftimer();
    endinput();
    restorehandlers();
    if (cpend) {
        dropout();
        getreply(0, ftpsnd.incs, ftpsnd.outcs, ftp_vbm, 0);
    }
    dropout();
    ftpcode = -1;
    ftpsndret = -1;
    endsend();
}

void doftpsend(void *)
{
    what |= W_FTP | W_SEND;
    if (initconn() == 0) {
        ftpsndret = 0;
        return;
    }
    while (tcp_http_proxy && *tcp_http_proxy &&
           (tcp_http_proxy_errno == 401 || tcp_http_proxy_errno == 407)) {
        char user[257], pass[257];
        if (!ftp_proxyauth(user, pass, 257)) {
            ftp_wipe(pass, sizeof pass);
            break;
        }
        char *su = tcp_http_proxy_user, *sp = tcp_http_proxy_pwd;
        tcp_http_proxy_user = user;
        tcp_http_proxy_pwd = pass;
        int r = initconn();
        ftp_wipe(pass, sizeof pass);
        tcp_http_proxy_user = su;
        tcp_http_proxy_pwd = sp;
        if (r == 0) {
            ftpsndret = 0;
            return;
        }
    }
    restorehandlers();
    ftpcode = -1;
    zclose(ZIFILE);
    ftpsndret = -1;
    endsend();
}

// The size in a SIZE reply: its digits, -1 when the reply carries none cleanly.
static int64_t replysize()
{
    const char *p = std::strlen(ftp_reply_str) > 4 ? ftp_reply_str + 4 : "";
    int64_t v = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        if (v > (INT64_MAX - (*p - '0')) / 10)
            return -1;   // past 64 bits: no size this side can use
        v = v * 10 + (*p++ - '0');
        n++;
    }
    return n > 0 && (*p == '\0' || *p == '\r') ? v : -1;
}

// Where a resumed send starts: the bytes the server already has, 0 to send it whole.
static int64_t resumeoffset(int lcs, int rcs)
{
    changetype(FTT_BIN, 0);
    int64_t off = 0;
    if (ftpcmd("SIZE", ftpsnd.remote, lcs, rcs, 0) == 2) {
        off = replysize();
        if (off < 0 || off > fsize)
            off = 0;
    }
    if (off > 0 && chkmodtime(ftpsnd.local, ftpsnd.remote, 0) == 2)
        off = 0;   // the local copy changed since
    changetype(ftp_typ, 0);
    return off;
}

// Binary data from channel 2 in blocks; 0 at the end, -1 after a write failure.
static int sendbinary(int fd)
{
    for (;;) {
        int n = zxin(ZIFILE, ftpsndbuf, SNDBUFL);
        if (n <= 0 || cancelfile)
            return 0;
        ffc += n;
        ftpsnd.bytes += n;
        if (check_data_connection(fd, 1) < 0) {
            ftp_timed_out = 1;
            return -1;
        }
        if (nout > 0 && secure_flush(fd) < 0)
            return -1;
        if (ftp_sendall(fd, ftpsndbuf, (size_t)n) < 0)
            return -1;
        iscanceled();
        spackets++;
        pktnum++;
        if (fdispla != BRIEF) {
            spktl = n;
            ftscreen(7, 'D', spackets, nullptr);
        }
    }
}

// Text through xxout, translated or as it stands; 0 at the end, -1 after a failure.
static int sendtext()
{
    if (ftpsnd.xlate) {
        initxlate(ftpsnd.incs, ftpsnd.outcs);
        while (!cancelfile) {
            int c = xgnbyte(FC_UCS2, ftpsnd.incs, nullptr);
            if (c < 0)
                return c == -1 ? 0 : -1;
            if (xpnbyte(c, TC_UCS2, ftpsnd.outcs, xxout) < 0)
                return -1;
        }
        return 0;
    }
    while (!cancelfile) {
        int c = sndarray ? agnbyte() : zminchar();
        if (c < 0)
            return c == -1 ? 0 : -1;
        ffc++;
        if (xxout((char)c) < 0)
            return -1;
    }
    return 0;
}

void doftpsend2(void *)
{
    what |= W_FTP | W_SEND;
    ftpsndret = -1;
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    const char *cmd = ftpsnd.cmd ? ftpsnd.cmd : "STOR";
    if (ftpsnd.restart && (curtype == FTT_BIN || alike)) {
        int64_t off = resumeoffset(lcs, rcs);
        if (off > 0 && off == fsize) {
            endinput();
            ftpsndret = 9;
            endsend();
            return;
        }
        if (off > 0) {
            if (zfseek(off) < 0) {
                qzxprintf("FSEEK: %s: %s\n", ftpsnd.local, std::strerror(errno));
                endinput();
                endsend();
                return;
            }
            sendstart = off;
            sendmode = 2;
            cmd = "APPE";
        }
    }
    bool stou = !std::strcmp(cmd, "STOU");
    const char *remote = stou && !stouarg ? nullptr : ftpsnd.remote;
    int r = ftpcmd(cmd, remote, lcs, rcs, ftp_vbm);
    if (r == 5 && stou && stouarg && ftpcode != 502) {
        r = ftpcmd("STOU", nullptr, lcs, rcs, ftp_vbm);
        if (r == 1)
            stouarg = 0;
    }
    if (r != 1) {
        restorehandlers();
        endinput();
        dropout();
        endsend();
        return;
    }
    dout = dataconn();
    if (dout < 0)
        qzlongjmp(&ftpsndjb, 1);
    ffc = 0;
    cps = oldcps = 0;
    rftimer();
    ftp_timed_out = 0;
    ftpsnd.oldintp = qzsignal(SIGPIPE, SIG_IGN);
    nout = 0;
    errno = 0;
    int err = curtype == FTT_ASC ? sendtext() : sendbinary(dout);
    if (secure_flush(dout) < 0)
        err = -1;
    if (err < 0) {
        ftpsnd.bytes = -1;
        if (errno && errno != EPIPE)
            qzxperror("netout");
    }
    tfc += ffc;
    fpfsecs = gftimer();
    endinput();
    dropout();
    ftpsnd.reply = getreply(0, ftpsnd.incs, ftpsnd.outcs, ftp_vbm, 0);
    restorehandlers();
    // A send that failed here, timed out or was cancelled is no complete file either.
    bool failed = ftpsnd.reply == 4 || ftpsnd.reply == 5 || ftpsnd.reply == 0 || cancelfile ||
                  err < 0 || ftp_timed_out;
    ftpsndret = failed ? -1 : 0;
    endsend();
}

// ---- Modification times -------------------------------------------------------------

// Reads n decimal digits at *p: the value, -1 when a digit is missing.
static int digits(const char *&p, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++, p++) {
        if (*p < '0' || *p > '9')
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

bool parsemdtm(const char *s, struct tm *t)
{
    const char *p = s;
    int year;
    if (!std::strncmp(p, "191", 3)) {
        year = digits(p, 5);   // a year written as 19100 for 2000
        if (year >= 0)
            year -= 17100;
    } else {
        year = digits(p, 4);
    }
    int mon = digits(p, 2), day = digits(p, 2), hh = digits(p, 2), mm = digits(p, 2),
        ss = digits(p, 2);
    if (year < 0 || mon < 1 || day < 0 || hh < 0 || mm < 0 || ss < 0)
        return false;
    std::memset(t, 0, sizeof *t);
    t->tm_year = year - 1900;
    t->tm_mon = mon - 1;
    t->tm_mday = day;
    t->tm_hour = hh;
    t->tm_min = mm;
    t->tm_sec = ss;
    return true;
}

int chkmodtime(const char *local, const char *remote, int set)
{
    if (!mdtmok)
        return -1;
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    struct tm lt {};
    bool lknown = false;
    if (!set) {
        struct stat st {};
        if (local && stat(local, &st) == 0 && gmtime_r(&st.st_mtime, &lt))
            lknown = true;
    }
    std::string when;
    if (havemdtm && *havemdtm) {
        when = havemdtm;
    } else {
        if (ftpcmd("MDTM", remote, lcs, rcs, 0) != 2) {
            if (ftpcode == 202 || ftpcode == 500 || ftpcode == 502)
                mdtmok = 0;
            return -1;
        }
        const char *sp = std::strchr(ftp_reply_str, ' ');
        if (!sp)
            return -1;
        when = sp + 1;
    }
    if (fts_sto && *fts_sto) {
        std::string joined = when + " " + fts_sto;
        const char *c = cmcvtdate(joined.c_str(), 1);
        if (!c || std::strlen(c) < 17)
            return -1;
        // "yyyymmdd hh:mm:ss" to "yyyymmddhhmmss"
        when = std::string(c, 8) + std::string(c + 9, 2) + std::string(c + 12, 2) +
               std::string(c + 15, 2);
    }
    struct tm rt {};
    if (!parsemdtm(when.c_str(), &rt))
        return -1;
    if (set) {
        if (!ftp_dates || rt.tm_mon < 0 || rt.tm_mon > 11 || rt.tm_year < 70)
            return -1;
        time_t secs = timegm(&rt);
        struct stat st {};
        if (!local || stat(local, &st) != 0)
            return -1;
        struct utimbuf ub {};
        ub.actime = st.st_atime;
        ub.modtime = secs;
        return utime(local, &ub) == 0 ? 0 : -1;
    }
    if (!lknown)
        return -1;
    const int l[6] = {lt.tm_year, lt.tm_mon, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec};
    const int r[6] = {rt.tm_year, rt.tm_mon, rt.tm_mday, rt.tm_hour, rt.tm_min, rt.tm_sec};
    for (int i = 0; i < 6; i++) {
        if (l[i] < r[i])
            return 0;
        if (l[i] > r[i])
            return 2;
    }
    return 1;
}
