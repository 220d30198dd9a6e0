// Receiving one FTP file or listing into a file, a pipe or the screen: restart after
// the bytes already here, text translated through UCS-2 or with network line ends
// taken off, binary unchanged; an interrupt or a cancel key aborts it at the server.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

int ftprecvret = 0;
int out2screen = 0;

// The one receive request.
static struct {
    int reply, lcs, rcs, recover, xlate, retrieve;
    qzhandler oldintr, oldintp;
    std::string cmd, local, remote, lmode, pipename;
    int64_t localsize;
    int din;
} ftprecv{};

static qzjmpbuf recvjb = {"ftprecv", 0};
static constexpr int RCVBUFL = 10240;
static char *rcvbuf = nullptr;
static char madefile[QZ_MAXPATH + 1];   // the output file this receive made, for deletion
static int outopen = 0;                 // channel 3 is open for this receive

static bool showerr()
{
    return !dpyactive || ftp_deb;
}

int pipeout(char c)
{
    return putfil(c);
}

int scrnout(char c)
{
    return qzxprintf("%c", c) < 0 ? -1 : 0;
}

int iscanceled()
{
    if (cancelfile)
        return 1;
    if (conchk() <= 0)
        return 0;
    int r = 0;
    switch (coninc(0)) {
    case 24: case 'X': case 'x':
        cancelfile++;
        r = 1;
        break;
    case 26: case 'Z': case 'z':
        cancelgroup++;
        cancelfile++;
        r = 1;
        break;
    case 12: case 23: case 'L': case 'l':
        qz_repaint();
        break;
    default: break;
    }
    while (conchk() > 0)
        if (coninc(0) < 0)
            break;
    return r;
}

// Closes the output; a partial file goes when SET FILE INCOMPLETE says so.
static void closeout(bool failed)
{
    if (outopen) {
        if (zclose(ZOFILE) < 0 && !failed) {
            if (showerr())
                qzxprintf("%s: short write\n", visible(ftprecv.local).c_str());
            ftpcode = -2;
            failed = true;
        }
        outopen = 0;
    }
    // Only the plain file of this receive's own making goes: never a device such as
    // /dev/full that the output was written to, nor another copy's file of the name.
    if (failed && madefile[0] && (keep == 0 || (keep == 2 && curtype == FTT_ASC))) {
        debug(F110, "ftp recv deleting incomplete", madefile, 0);
        (void)zdelmade(madefile);
    }
    madefile[0] = '\0';
}

// Replies still outstanding after a failure; a server that has gone ends it.
static void drainreplies()
{
    for (int i = 0; i < 4 && cpend && connected; i++)
        getreply(0, -1, -1, 0, 0);
}

static void endrecv()
{
    what &= ~(W_FTP | W_RECV);
    if (havesigint) {
        havesigint = 0;
        ftpchain(ftprecv.oldintr);
    }
}

void cancelrecv(int)
{
    havesigint = 1;
    cancelfile = 0;
    cancelgroup++;
    secure_getc(0, 1);
    qzxprintf(" Canceling...\n");
    qzlongjmp(&recvjb, 1);
}

static void failftprecv(void *)
{
    drainreplies();
    dropdata();
    qzsignal(SIGINT, ftprecv.oldintr);
    ftpcode = -1;
    ftprecvret = -1;
    endrecv();
}

static void doftprecv(void *)
{
    const char *local = ftprecv.local.c_str();
    if (!out2screen && ftprecv.pipename.empty() && zchko(local) < 0) {
        if (showerr())
            qzxprintf("Temporary file %s: %s\n", local, std::strerror(errno ? errno : EACCES));
        ftpcode = -2;
        ftprecvret = -1;
        qzsignal(SIGINT, ftprecv.oldintr);
        return;
    }
    changetype(ftprecv.retrieve ? ftp_typ : FTT_ASC, 0);
    if (initconn() == 0) {
        secure_getc(0, 1);
        ftprecvret = 0;
    } else {
        ftpcode = -1;
        ftprecvret = -3;
        qzsignal(SIGINT, ftprecv.oldintr);
    }
}

static void failftprecv2(void *)
{
    fpfsecs = gftimer();
    qzsignal(SIGPIPE, ftprecv.oldintp);
    qzhandler during = qzsignal(SIGINT, SIG_IGN);
    if (!cpend) {
        ftpcode = -1;
        qzsignal(SIGINT, ftprecv.oldintr);
        dropdata();
        closeout(true);
        ftprecvret = -1;
        endrecv();
        return;
    }
    (void)during;
    // Tell the server to abort: Telnet IP and the data mark as urgent data, then ABOR.
    static const char ipx[3] = {'\xff', '\xf4', '\xff'};
    if (send(csocket, ipx, 3, MSG_OOB | MSG_NOSIGNAL) != 3)
        qzxperror("cancel");
    static const char dm = '\xf2';
    (void)ftp_sendall(csocket, &dm, 1);
    scommand("ABOR");
    int fds[2] = {csocket, ftpdata};
    int nf = ftpdata >= 0 ? 2 : 1;
    int r = empty(fds, nf, 10);
    if (r <= 0) {
        if (r < 0)
            qzxperror("cancel");
        lostpeer();
    } else if (ftpdata >= 0) {
        // What has come is thrown away; then the data connection goes, so that a server
        // still sending (one that reads ABOR only after its transfer) sees it end.
        char junk[RCVBUFL];
        for (;;) {
            struct pollfd p {ftpdata, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0 || recv(ftpdata, junk, sizeof junk, 0) <= 0)
                break;
        }
    }
    dropdata();
    // The reply to the transfer (a second one after 552), then the one to ABOR; a server
    // that sends none within the time limit is given up.
    ftpkeep w(ftpctlwait, 10000);
    for (int i = 0; i < 3 && connected; i++) {
        int x = getreply(0, -1, -1, 9, 0);
        if (i == 0 && !(x == 5 && ftpcode == 552))
            i++;
    }
    if (ftp_timed_out && out2screen && !quiet)
        qzxprintf("\n?Timed out.\n");
    if (ftpcode >= 0)
        ftpcode = -1;
    dropdata();
    closeout(true);
    ftprecvret = -1;
    qzsignal(SIGINT, ftprecv.oldintr);
    endrecv();
}

// The output's sink for the translating stream.
static bytesink outsink()
{
    if (!ftprecv.pipename.empty())
        return pipeout;
    return out2screen ? scrnout : putfil;
}

// A failed read: the local code for it, or a jump to the abort for a cancel.
static void readfail(int c)
{
    if (c == -9)
        qzlongjmp(&recvjb, 1);
    if (c == -3) {
        ftp_timed_out = 1;
        ftpcode = -3;
        qzlongjmp(&recvjb, 1);
    }
    if (c == -2)
        ftpcode = -4;
}

static void doftprecv2(void *)
{
    ftprecvret = -1;
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    if (ftprecv.recover) {
        if (ftpcmd("REST", qzfstoa(ftprecv.localsize), -1, -1, ftp_vbm) == 3) {
            ftprecv.lmode = "ab";
        } else {
            ftprecv.recover = 0;
            ftprecv.lmode = "wb";
        }
    }
    if (ftpcmd(ftprecv.cmd.c_str(), ftprecv.remote.c_str(), lcs, rcs, ftp_vbm) != 1) {
        qzsignal(SIGINT, ftprecv.oldintr);
        dropdata();
        endrecv();
        return;
    }
    int din = dataconn();
    if (din < 0) {
        ftpcode = -3;
        qzlongjmp(&recvjb, 1);
        return;
    }
    ftprecv.din = din;
    const char *local = ftprecv.local.c_str();
    madefile[0] = '\0';
    if (!ftprecv.pipename.empty()) {
        if (zxcmd(ZOFILE, ftprecv.pipename.c_str()) < 0) {
            if (showerr()) {
                const char *why = std::strerror(errno);
                qzxprintf("local(2): %s: %s\n", visible(local).c_str(), why);
            }
            ftpcode = -2;
            qzlongjmp(&recvjb, 1);
        }
        outopen = 1;
    } else if (!out2screen) {
        struct zfcb fcb {};
        fcb.typ = curtype == FTT_ASC ? 0 : 1;
        fcb.dsp = ftprecv.lmode == "ab" ? XYFZ_A : ftprecv.lmode == "wbx" ? XYFZ_B : 0;
        fcb.os = "";
        if (zopeno(ZOFILE, local, nullptr, &fcb) <= 0) {
            if (showerr()) {
                const char *why = std::strerror(errno);
                qzxprintf("local(2): %s: %s\n", visible(local).c_str(), why);
            }
            ftpcode = -2;
            qzlongjmp(&recvjb, 1);
        }
        outopen = 1;
        qzstrncpy(madefile, zofmade, sizeof madefile);
    }
    if (!rcvbuf && !(rcvbuf = (char *)std::malloc(RCVBUFL))) {
        ftpcode = -2;
        errno = ENOMEM;
        if (showerr())
            qzxperror("malloc");
        qzlongjmp(&recvjb, 1);
    }
    ffc = 0;
    cps = oldcps = 0;
    rftimer();
    ftp_timed_out = 0;
    bytesink sink = outsink();
    if (curtype == FTT_ASC && ftprecv.xlate) {
        initxlate(ftprecv.rcs, ftprecv.lcs);
        for (;;) {
            int c = xgnbyte(FC_UCS2, ftprecv.rcs, netgetc);
            if (c < 0) {
                readfail(c);
                break;
            }
            if (xpnbyte(c, TC_UCS2, ftprecv.lcs, sink) < 0) {
                ftpcode = -2;
                break;
            }
        }
    } else if (curtype == FTT_ASC) {
        int bare = 0;
        bool aftercr = false;
        for (;;) {
            int c = secure_getc(din, 0);
            if (c < 0) {
                readfail(c);
                break;
            }
            if (c == '\r') {
                aftercr = true;
                continue;
            }
            if (aftercr && c == 0) {
                aftercr = false;
                continue;
            }
            if (c == '\n' && !aftercr)
                bare++;
            aftercr = false;
            if (sink((char)c) < 0) {
                ftpcode = -2;
                break;
            }
            ffc++;
        }
        if (bare && showerr()) {
            qzxprintf("WARNING! %d bare linefeeds received in ASCII mode\n", bare);
            qzxprintf("File might not have transferred correctly.\n");
        }
    } else {
        for (bool more = true; more;) {
            int n = 0, c = 0;
            while (n < RCVBUFL && (c = secure_read(din, rcvbuf + n, RCVBUFL - n)) > 0)
                n += c;
            if (c < 0) {
                more = false;
                if (c == -9 || (c == -3 && n == 0))
                    readfail(c);
            }
            // Into the file a block at a time; a pipe or the screen takes bytes.
            bool wfail = false;
            if (sink == putfil) {
                wfail = putfilblk(rcvbuf, n) < 0;
            } else {
                for (int i = 0; i < n && !wfail; i++)
                    wfail = sink(rcvbuf[i]) < 0;
            }
            if (wfail) {
                if (showerr())
                    qzxprintf("%s: short write\n", visible(local).c_str());
                ftpcode = -2;
                more = false;
            }
            ffc += n;
            if (c == -3) {
                ftp_timed_out = 1;
                ftpcode = -3;
            } else if (c == -2) {
                ftpcode = -4;
            }
        }
    }
    int localfail = ftpcode < 0 ? ftpcode : 0;
    qzsignal(SIGINT, ftprecv.oldintr);
    qzsignal(SIGPIPE, ftprecv.oldintp);
    fpfsecs = gftimer();
    tfc += ffc;
    dropdata();
    if (outopen && zclose(ZOFILE) < 0) {
        if (showerr())
            qzxprintf("%s: short write\n", visible(local).c_str());
        localfail = -2;
    }
    outopen = 0;
    ftprecv.reply = getreply(0, ftprecv.lcs, ftprecv.rcs, ftp_vbm, 0);
    if (localfail)
        ftpcode = localfail;
    bool failed = localfail < 0 || ftprecv.reply == 4 || ftprecv.reply == 5 || ftprecv.reply == 0;
    // A file the server did not finish is no complete file either.
    closeout(failed);
    ftprecvret = failed ? -1 : 0;
    endrecv();
}

int recvrequest(const char *cmd, const char *local, const char *remote, const char *lmode,
                int, int recover, const char *pipename, int xlate, int lcs, int rcs)
{
    std::string loc = local ? local : "", pip = pipename ? pipename : "";
    std::string mode = lmode && *lmode ? lmode : "wb";
    if (remfile && remdest && *remdest) {
        if (rempipe) {
            pip = remdest;
        } else {
            loc = remdest;
            if (remappd)
                mode = "ab";
        }
    }
    out2screen = 0;
    if (!pip.empty() && loc.empty()) {
        loc = pip;
        recover = 0;
    } else if (pip.empty() && loc.empty()) {
        loc = "-";
    }
    if (pip.empty() && loc == "-")
        out2screen = 1;
    bool retrieve = cmd && !std::strcmp(cmd, "RETR");
    int64_t lsize = 0;
    if (recover && (!retrieve || ftp_typ == FTT_ASC || out2screen))
        recover = 0;
    if (recover) {
        lsize = zchki(loc.c_str());
        if (lsize < 0 || (fsize >= 0 && lsize > fsize))
            recover = 0;
        else if (lsize == fsize)
            return 1;
    }
    ftprecv.reply = 0;
    ftprecv.lcs = lcs;
    ftprecv.rcs = rcs;
    ftprecv.recover = recover;
    ftprecv.xlate = xlate && lcs >= 0 && rcs >= 0;
    ftprecv.retrieve = retrieve;
    ftprecv.cmd = cmd ? cmd : "";
    ftprecv.local = loc;
    ftprecv.remote = remote ? remote : "";
    ftprecv.lmode = mode;
    ftprecv.pipename = pip;
    ftprecv.localsize = lsize;
    ftprecv.din = -1;
    ftpcode = 0;
    havesigint = 0;
    ftp_timed_out = 0;
    outopen = 0;
    madefile[0] = '\0';
    what |= W_FTP | W_RECV;
    ftprecv.oldintp = qzgetsignal(SIGPIPE);
    ftpintr guard(cancelrecv);   // put back also when an interrupt goes past this receive
    ftprecv.oldintr = guard.prev;
    ftprecvret = 0;
    if (cc_execute(&recvjb, doftprecv, failftprecv) < 0 || ftprecvret < 0)
        return -1;
    if (ftp_timed_out)
        return -1;
    if (cc_execute(&recvjb, doftprecv2, failftprecv2) < 0)
        return -1;
    return ftprecvret;
}
