// The state machine's actions that move files and replies, its start-letter and
// error actions, and the steps every action ends with. Each action returns -1 to
// keep the machine going, or the value drev is to return.
#include <cerrno>
#include <cstring>
#include "core/limits.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/tcp.h"
#include "proto/attributes.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int vstate = 0, vcmd = 0;
int retrieve = 0, reget = 0, opkt = 0;
char ipktack[IPKTACKSIZ];
int ipktlen = 0;
int urserver = 0, lastxfer = 0, cancel = 0, xferstat = -1;
int cxseen = 0, czseen = 0, discard = 0;
int idletmo = 0;
int xflg = 0;
fileattr iattr;
char *dldir = nullptr;

namespace {

int lastvcmd = 0;     // the command type of the I exchange, for a repeat
bool zreplied = false;   // a cancelled group's end of file was answered once
char refusal[EPKTMSGSIZ];   // why the last file failed by being refused, or empty

// After each file: a file that failed because it was refused leaves its reason for
// the end of the transaction, where \v(xfermsg) and the log take it when the
// transaction failed with nothing else to say.
void noterefusal(bool refused, const char *prefix, const char *why)
{
    if (refused && !success)
        snprintf(refusal, sizeof refusal, "%s%s", prefix, why && *why ? why : "unknown");
    else
        refusal[0] = '\0';
}

void saywhy()
{
    if (!success && !epktmsg[0] && refusal[0])
        qzstrncpy(epktmsg, refusal, EPKTMSGSIZ);
    refusal[0] = '\0';
}

void record(int activity, const char *a, const char *b, const char *c)
{
    if (iqdbopen)
        slotstate(activity, a, b, c);
}

// Sends one error packet with the text and ends the action.
int fail(const char *msg)
{
    char m[EPKTMSGSIZ];
    qzstrncpy(m, msg && *msg ? msg : "Error", sizeof m);
    errpkt(m);
    return resume();
}

int blockcheck()
{
    bctu = bctr;
    bctl = bctr == 4 ? 2 : bctr;
    return 0;
}

void tmpdir_back(const char *why)
{
    if (f_tmpdir) {
        zchdir(savdir);
        f_tmpdir = 0;
        debug(F110, why, savdir, 0);
    }
}

// Sends the command or the request that the I exchange led up to: 0 sent and done,
// above 0 more O packets to go, below 0 failed.
int request()
{
    int x = 0;
    if (vcmd) {
        if (tinit(0) < 0)
            return -9;
        lastvcmd = vcmd;
        x = scmd(vcmd, cmarg);
        if (x > 0)
            x = 0;
        vcmd = 0;
    } else if (vstate == ST_RSPKT) {
        x = srinit(reget, retrieve, opkt);
    }
    return x;
}

int requested(int x, bool refused)
{
    if (x == -9)
        return -9;
    if (x < 0) {
        success = 0;
        return fail(srimsg && *srimsg ? srimsg : "Error sending string");
    }
    if (x > 0) {
        state = ST_SSOPKT;
        return -1;
    }
    if (refused)
        freerpkt(winlo);
    else {
        rtimer();
        rftimer();
    }
    winlo = 0;
    nakstate = 1;
    state = vstate;
    return -1;
}

// Opens where the data of the file in hand goes: 1 open (or nothing needed), 0 not.
int openout(bool *calib)
{
    *calib = false;
    if (xflg) {
        if (remfile)
            return rempipe ? openc(ZOFILE, remdest) : opena(remdest, &iattr);
        return opent(&iattr);
    }
    if (calibrate) {
        *calib = true;
        return qzopenx();
    }
    if (dispos == 'M' || dispos == 'P') {
        const char *arg = iattr.disposition.val && iattr.disposition.len > 1 ? iattr.disposition.val + 1 : "";
        char cmd[QZ_SHCMDBUF], q1[QZ_SHWORDBUF], q2[QZ_SHWORDBUF];
        if (dispos == 'M') {
            // Subject and recipient are one word each, and the recipient can never
            // be taken for an option of the mail program; a word too long to quote
            // is not cut.
            if (shquote(ofilnam, q1, sizeof q1) < 0 || shquote(arg, q2, sizeof q2) < 0)
                return 0;
            snprintf(cmd, sizeof cmd, "%s -s %s -- %s", MAILCMD, q1, q2);
        } else {
            snprintf(cmd, sizeof cmd, "%s", PRINTCMD);
            char opts[QZ_SHWORDBUF];
            qzstrncpy(opts, arg, sizeof opts);
            for (char *w = opts; *w;) {
                while (*w == ' ')
                    w++;
                if (!*w)
                    break;
                char *e = w;
                while (*e && *e != ' ')
                    e++;
                char hold = *e;
                *e = '\0';
                if (*w == '-') {
                    // Options chosen by the peer are not options of our print program.
                    qzstrncpy(rf_err, "Print options refused", EPKTMSGSIZ);
                    return 0;
                }
                if (shquote(w, q1, sizeof q1) < 0 || strlen(cmd) + 1 + strlen(q1) >= sizeof cmd)
                    return 0;
                qzstrncat(cmd, " ", sizeof cmd);
                qzstrncat(cmd, q1, sizeof cmd);
                *e = hold;
                w = e;
            }
        }
        return openc(ZOFILE, cmd);
    }
    return opena(filnam, &iattr);
}

int decodedata()
{
    if (binary && !parity)
        return bdecode(rdatap, putfil);
    return decode(rdatap, putfil, 1);
}

int dataack() { return streaming ? fastack() : ack(); }

// What sdata's result means for the machine.
int datastep()
{
    if (streaming)
        streamdelay(1);
    int r = sdata();
    if (r < 0)
        streamdelay(0);
    if (r == -2) {
        window(1);
        clsif();
        success = 0;
        return 0;
    }
    if (r == -9) {
        errpkt("User cancelled");
        window(1);
        timint = s_timint;
        success = 0;
        return 0;
    }
    if (r < 0) {
        window(1);
        if (clsif() < 0)
            cxseen = 1;
        seof((cxseen || czseen) ? 1 : 0);
        state = ST_SSEOF;
        return -1;
    }
    state = ST_SSDATA;
    return -1;
}

// This side stopped the file (the X key) and the sender does not know it yet: its
// end of file had no "D". The sender then hears it from the acknowledgement, so
// that it does not take the file for sent.
bool ownstop()
{
    return cxseen && !czseen && !discard && !(rdatap && rdatap[0] == 'D');
}

int eofack(bool stopped) { return stopped ? ack1("X") : ack(); }

int skipfile()
{
    clsif();
    sxeof(1);
    state = ST_SSEOF;
    return -1;
}

} // namespace

int en_permitted(int flag)
{
    return (!local || tcp_incoming) ? (flag & 2) != 0 : (flag & 1) != 0;
}

// ---- Steps shared by every action ----

int resume()
{
    rdebug();
    if (!server) {
        wheremsg();
        return 0;
    }
    if (justone) {
        justone = 0;
        wheremsg();
        return 0;
    }
    return rtoserve();
}

int rtoserve()
{
    if (tinit(1) < 0)
        return -9;
    resetc();
    nakstate = 1;
    what = 0;
    cmarg2 = const_cast<char *>("");
    sendmode = 0;
    havefs = 0;
    recursive = r_save;
    fnspath = p_save;
    state = ST_SERVE;
    return -1;
}

int quitstep()
{
    int q = quiet;
    quiet = 1;
    clsif();
    clsof(1);
    quiet = q;
    tsecs = gtimer();
    fptsecs = gftimer();
    return success;
}

// ---- Start letters and errors ----

int a_start(int letter)
{
    if (letter == 'a') {
        if (!data && tinit(1) < 0)
            return -9;
        if (epktflg) {
            int u = bctu, l = bctl;
            bctu = bctl = 1;
            errpkt("User cancelled");
            bctu = u;
            bctl = l;
            epktflg = 0;
        } else {
            errpkt("User cancelled");
        }
        success = 0;
        return 0;
    }
    int j = justone;
    if (tinit(1) < 0)
        return -9;
    switch (letter) {
    case 's':
        if (sinit() > 0) {
            state = ST_SSSPKT;
            return -1;
        }
        return resume();
    case 'v':
        nakstate = 1;
        state = ST_RSPKT;
        return -1;
    case 'r': case 'h': case 'j': case 'o':
    case 'c': case 'k': case 'g':
        if (strchr("rhjo", letter)) {
            vstate = ST_RSPKT;
            reget = letter == 'j' ? 1 : letter == 'o' ? (oopts & 4) != 0 : 0;
            retrieve = letter == 'h' ? 1 : letter == 'o' ? (oopts & 1) != 0 : 0;
            opkt = letter == 'o';
            vcmd = 0;
            if (letter == 'r')
                ipktack[0] = '\0';
        } else {
            vstate = ST_RGEN;
            vcmd = letter == 'c' ? 'C' : letter == 'k' ? 'K' : 'G';
            ipktack[0] = '\0';
        }
        if (sipkt('I') < 0)
            return resume();
        state = ST_IPKT;
        return -1;
    case 'x': {
        justone = j;
        if (!en_permitted(en_del) && (fncact == 1 || fncact == 2 || fncact == 3 || fncact == 6)) {
            g_fncact = fncact;
            fncact = 0;
            debug(F100, "server DELETE disabled so fncact RENAME", "", 0);
        }
        int r = rtoserve();
        justone = j;
        record(0, "SERVER", "", "");
        return r;
    }
    }
    return a_unexpected();
}

int a_error()
{
    streamdelay(0);
    window(1);
    timint = s_timint;
    if (!epktmsg[0]) {
        int n = rln > 0 && rdatap ? rln : 0;
        if (n > EPKTMSGMAX)
            n = EPKTMSGMAX;
        if (n > 0)
            memcpy(epktmsg, rdatap, n);
        epktmsg[n] = '\0';
        if (!epktmsg[0])
            qzstrncpy(epktmsg, "Unknown error", EPKTMSGSIZ);
    }
    success = 0;
    xferstat = 0;
    if (!epktsent) {
        int q = quiet;
        quiet = 1;
        epktrcvd = 1;
        clsif();
        clsof(1);
        quiet = q;
        ermsg(epktmsg);
    }
    tstats();
    if (backgrd && !server && xcmdsrc == 0)
        fatal("Protocol error");
    xitsta |= what & 15;
    tmpdir_back("qzcpro.w E tmpdir restored");
    record(what, "ERROR", epktmsg, "");
    return resume();
}

int a_unexpected()
{
    errpkt("Unexpected packet type");
    window(1);
    xitsta |= what & 15;
    return resume();
}

// ---- A Send-Init, and the client's side of requests ----

int a_rcv_s_pkt(int fromrgen)
{
    int r;
    if (fromrgen)
        urserver = 1;
    if (srvloginneeded() && (server || inserver)) {
        // Whatever started the receive (server mode, a packet met at the service's login
        // prompt), nothing is stored for a client that has not logged in; a RECEIVE the
        // local user gives is theirs. Outside server mode the receive just ends, so the
        // refusal cannot turn it into a server.
        errpkt("Login required");
        r = server ? rtoserve() : resume();
    } else if (state == ST_SERVE && !en_permitted(en_sen)) {
        errpkt("SEND disabled");
        r = resume();
    } else {
        if (dldir && *dldir && !f_tmpdir) {
            char *here = zgtdir();
            if (here && *here) {
                char keep_dir[SAVDIRL];
                qzstrncpy(keep_dir, here, sizeof keep_dir);
                if (zchdir(dldir)) {
                    qzstrncpy(savdir, keep_dir, SAVDIRL);
                    f_tmpdir = 1;
                }
            }
        }
        nakstate = 1;
        zreplied = false;
        rinit(rdatap);
        blockcheck();
        what = 4;
        lastxfer = 4;
        resetc();
        rtimer();
        rftimer();
        streamon();
        state = ST_RFILE;
        r = -1;
    }
    cancel = 0;
    return r;
}

int a_ipkt_ack()
{
    int n = rln > 0 ? (rln < IPKTACKSIZ ? rln : IPKTACKSIZ - 1) : 0;
    memcpy(ipktack, rdatap, n);
    ipktack[n] = '\0';
    ipktlen = n;
    spar(rdatap);
    cancel = 0;
    winlo = 0;
    urserver = 1;
    return requested(request(), false);
}

int a_opkt_ack()
{
    int x = sopkt();
    if (x < 0) {
        success = 0;
        return fail(srimsg);
    }
    if (x > 0)
        return -1;
    return requested(0, false);
}

int a_ipkt_refused()
{
    winlo = 0;
    return requested(request(), true);
}

int a_rspkt_stray()
{
    freerpkt(0);
    resend(0);
    return -1;
}

int a_rgen_quit()
{
    if (bye_active && ttchk() < 0) {
        msleep(500);
        bye_active = 0;
        ttclos(0);
        clsof(0);
        success = 1;
        return 1;
    }
    success = 0;
    return 0;
}

int a_shortreply()
{
    success = 0;
    if (ipktack[0] && rdatap && !strncmp(reinterpret_cast<char *>(rdatap), ipktack, ipktlen)) {
        // The ACK of our I packet came again: the command goes once more.
        if (scmd(lastvcmd, cmarg) < 0)
            return fail(srimsg);
        return -1;
    }
    ipktack[0] = '\0';
    urserver = 1;
    qzstrncpy(rf_err, "Can't open file", EPKTMSGSIZ);
    int x;
    if (remfile)
        x = rempipe ? openc(ZOFILE, remdest) : opena(remdest, &iattr);
    else
        x = opent(&iattr);
    if (!x)
        return fail(rf_err);
    if (decode(rdatap, remfile ? zputfil : puttrm, 1) < 0)
        return fail("Error writing data");
    if (rln > 0) {
        if (remfile)
            zsoutl(ZOFILE, "");
        else if (!(quiet && xcmdsrc))
            conoll("");
    }
    if (bye_active && network) {
        msleep(500);
        bye_active = 0;
        ttclos(0);
    }
    clsof(0);
    if (!epktsent && !epktrcvd)
        success = 1;
    return resume();
}

// ---- Receiving ----

int a_fileheader()
{
    xflg = 0;
    if (!czseen)
        cancel = 0;
    if (dest == 3)
        calibrate = 1;
    if (!rcvfil(filnam))
        return fail(rf_err);
    if (filcnt == 1)
        crc16 = 0;
    const char *name = fspec ? fspec : filnam;
    char *tail = nullptr;
    if (!fackpath || (server && !en_permitted(en_cwd))) {
        zstrip(name, &tail);
        if (tail)
            name = tail;
    }
    int r;
    if (fackbug) {
        r = ack();
    } else {
        int len = enchdr(name);
        static unsigned char enc[QZ_MAXSPS + 1];
        if (len < 0)
            len = 0;
        if (len > 0)
            memcpy(enc, data, len);
        r = ackdata(enc, len);
    }
    (void)r;
    initattr(&iattr);
    streamon();
    if (window(wslotn) < 0)
        return fail("Can't open window");
    record(what, server ? "SERVER" : "", "RECEIVE", fspec ? fspec : filnam);
    state = ST_RATTR;
    return -1;
}

int a_textheader()
{
    xflg = 1;
    if (!czseen)
        cancel = 0;
    ack();
    initattr(&iattr);
    streamon();
    if (window(wslotn) < 0)
        return fail("Can't open window");
    what = 8;
    record(8, server ? "SERVER" : "", "RECEIVE", fspec ? fspec : "");
    state = ST_RATTR;
    return -1;
}

int a_attributes()
{
    int x = gattr(rdatap, &iattr);
    const char *reply = iattr.reply.val ? iattr.reply.val : "";
    if (x < 0) {
        const char *why = getreason(reply);
        ack1(reply);
        if (dshown())
            qzscreen(5, 5, 0, why);
        if (tralog && tlogfmt == 0)
            doxlog(what, filnam, fsize, binary, 1, why);
    } else {
        ack1(reply);
    }
    return -1;
}

int a_firstdata()
{
    if (discard) {
        ack1("X");
        cancel++;
        state = ST_RDPKT;
        return -1;
    }
    qzstrncpy(rf_err, "Can't open file", EPKTMSGSIZ);
    bool calib;
    int x = openout(&calib);
    if (!x)
        return fail(rf_err);
    if (calib) {
        dataack();
        state = ST_RDPKT;
        return -1;
    }
    if (decodedata() < 0)
        return fail("Error writing data");
    dataack();
    state = ST_RDPKT;
    return -1;
}

int a_eot()
{
    ack();
    reot();
    saywhy();
    tmpdir_back("qzcpro.w B tmpdir restoring");
    return resume();
}

int a_data()
{
    if (!cxseen && !czseen && !discard) {
        if (!calibrate && decodedata() < 0) {
            discard = (keep == 0 || (keep == 2 && binary)) ? 1 : 0;
            return fail("Error writing data");
        }
        dataack();
        return -1;
    }
    const char *reply = ((cxseen || discard) && !czseen) ? "X" : "Z";
    if (streaming) {
        bool before = cancel > 0;
        cancel++;
        if (before) {
            if (czseen)
                return fail("User canceled");
            fastack();
            return -1;
        }
    }
    ack1(reply);
    return -1;
}

int a_eofnodata()
{
    timint = s_timint;
    bool skipped = false;
    bool wasrefused = discard != 0;
    if (!discard) {
        qzstrncpy(rf_err, "Can't create file", EPKTMSGSIZ);
        bool calib;
        int x = openout(&calib);
        if (x == -17) {
            discard = 1;
            rejection = 1;
            skipped = true;
        } else if (!x) {
            return fail(rf_err);
        }
    }
    bool mine = ownstop();
    if (reof(filnam, &iattr) < 0)
        return fail(rf_err);
    noterefusal(wasrefused, "Refused: ", rf_err);
    if (skipped && dshown())
        qzscreen(5, 3, 9, "");
    eofack(mine);
    state = ST_RFILE;
    return -1;
}

int a_rcv_interrupt()
{
    timint = s_timint;
    window(1);
    cxseen = 1;
    clsof(1);
    success = 0;
    return 0;
}

int a_eof()
{
    bool mine = ownstop();
    bool wasrefused = discard != 0;
    int x = reof(filnam, &iattr);
    noterefusal(wasrefused, "Refused: ", rf_err);
    switch (x) {
    case 2:
    case 3:
        if (dshown())
            qzscreen(9, 0, 0, "Receiver can't delete temp file");
        return resume();
    case -5: return fail("RENAME failed");
    case -4: return fail("MOVE failed");
    case -3: return fail("Can't print file");
    case -2: return fail("Can't mail file");
    default: break;
    }
    if (x < 0)
        return fail("Can't close file");
    if (czseen) {
        if (zreplied)
            return fail("User canceled");
        zreplied = true;
        ack1("Z");
    } else {
        eofack(mine);
    }
    state = ST_RFILE;
    return -1;
}

// ---- Sending ----

int a_sinit_ack()
{
    spar(rdatap);
    cancel = 0;
    blockcheck();
    if (sendmode == 2 && !(atcapu && rscapu))
        return fail("RESEND capabilities not negotiated");
    what = 2;
    lastxfer = 2;
    int x = sfile(xflg);
    if (x > 0) {
        if (!xflg && filcnt == 1)
            crc16 = 0;
        resetc();
        rtimer();
        rftimer();
        streamon();
        record(what, server ? "SERVER" : "", "SEND", filnam);
        state = ST_SSFILE;
        return -1;
    }
    return fail(xflg ? "Can't execute command" : epktmsg[0] ? epktmsg : "Can't open file");
}

int a_crossed()
{
    xsinit();
    return -1;
}

int a_fhdr_ack()
{
    srvptr = srvcmd;
    if (srvcmd) {
        srvcmd[0] = '\0';
        decode(rdatap, putsrv, 0);
    }
    ffc = 0;
    const char *rname = srvcmd ? reinterpret_cast<char *>(srvcmd) : "";
    if (*rname && sendmode != 2) {
        if ((fdispla == 2 || fdispla == 3) && local && !backgrd)
            qzscreen(2, 0, 0, rname);
        vtlog(" remote name:", rname);
        qzstrncpy(psrfspec, rname, QZ_MAXPATH + 1);
    }
    if (cxseen || czseen)
        return skipfile();
    if (atcapu) {
        if (sattr(stdinf | xflg, 1) >= 0) {
            state = ST_SSATTR;
            return -1;
        }
        return fail("Can't send attributes");
    }
    if (window(wslotn) < 0)
        return fail("Can't open window");
    return datastep();
}

int a_attr_ack()
{
    ffc = 0;
    if (cxseen || czseen)
        return skipfile();
    if (rsattr(rdatap) < 0) {
        discard = 1;
        return skipfile();
    }
    int x = sattr(stdinf | xflg, 0);
    if (x < 0)
        return fail("Can't send attributes");
    if (x > 0)
        return -1;
    if (window(wslotn) < 0)
        return fail("Can't open window");
    return datastep();
}

int a_snd_interrupt()
{
    streamdelay(0);
    window(1);
    cxseen = 1;
    clsif();
    success = 0;
    return 0;
}

int a_data_ack()
{
    canned(rdatap);
    return datastep();
}

int a_eof_ack()
{
    canned(rdatap);
    bool was_discarded = discard != 0;
    discard = 0;
    success = (!cxseen && !czseen) ? 1 : 0;
    if (rejection > 0 && rejection != '#' && rejection != 1 && rejection != '?')
        success = 0;
    bool group = czseen != 0;
    cxseen = 0;
    noterefusal(was_discarded, "Refused by receiver: ",
                sendmode == 2 && rejection == '+' ? "recovery" : refused);
    if (success && dshown())
        qzscreen(5, 0, 0, "");
    // A file the receiver refused was not sent, whatever the batch counts it as:
    // it is neither deleted, moved nor renamed.
    if (success && !was_discarded) {
        qzstrncpy(sfspec, psfspec, QZ_MAXPATH + 1);
        qzstrncpy(srfspec, psrfspec, QZ_MAXPATH + 1);
        if (moving && zchki(psfspec) >= 0) {
            if (zdelet(psfspec) == 0)
                vtlog(" deleted", psfspec);
            else
                vtlog(" delete failed:", strerror(errno));
        } else if (snd_move && *snd_move) {
            char *tail = nullptr;
            zstrip(psfspec, &tail);
            char to[QZ_MAXPATH + 1];
            snprintf(to, sizeof to, "%s/%s", snd_move, tail ? tail : psfspec);
            if (zrename(psfspec, to) == 0)
                vtlog(" moved to ", snd_move);
            else
                vtlog(" move failed:", strerror(errno));
        } else if (snd_rename && *snd_rename) {
            char to[QZ_MAXPATH + 1];
            // Read through a filter, the file is named by the file, not the command.
            if (sndfilter && *sndfilter)
                qzstrncpy(filnam, psfspec, QZ_MAXPATH + 1);
            xfertmpl(snd_rename, to, sizeof to);
            if (to[0] && zrename(psfspec, to) == 0)
                vtlog(" renamed to", to);
            else if (to[0])
                vtlog(" rename failed:", strerror(errno));
        }
    }
    if (!group) {
        for (;;) {
            int x = gnfile();
            if (x > 0) {
                if (sfile(xflg) > 0) {
                    state = ST_SSFILE;
                    return -1;
                }
                continue;
            }
            if (x == -4 || (x == 0 && !gnferror))
                break;
        }
    }
    tsecs = gtimer();
    fptsecs = gftimer();
    saywhy();
    seot();
    state = ST_SSEOT;
    return -1;
}

int a_eot_ack()
{
    debug(F101, "sseot justone", "", justone);
    return resume();
}
