// Transaction start, reset and summary: the per-transaction reset, the start of a
// send and of a receive, the I and S packets, the server's side of a GET, and the
// remote-mode summary line.
#include <cstdlib>
#include <cstring>
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

char *cmarg = nullptr, *cmarg2 = nullptr;
int nfils = 0;
int sendmode = 0;
int64_t sendstart = 0;
int epktflg = 0;
int pipesend = 0, usepipes = 0;
int qzdelay = 1;
int stdouf = 0, stdinf = 0;
int filepeek = 1, nolinks = 2;   // links are not followed until a command says so
int sndsrc = 0, filcnt = 0, filrej = 0, sendipkts = 1, havefs = 0;
char *filefile = nullptr;
int64_t calibrate = 0;
char *cmargbuf = nullptr;
constexpr int CMARGBUFSIZ = 4097;

bool dshown() { return local && !backgrd && fdispla; }

void vtlog(const char *label, const char *text)
{
    if (tralog && tlogfmt == 1)
        dotlog(6, label, text ? text : "", 0);
}

void fileresult(int status, const char *name, int64_t size, int failed, const char *text)
{
    if (status >= 0 && dshown())
        qzscreen(5, status, 0, status == 5 ? text : "");
    if (tralog && tlogfmt == 0)
        doxlog(what, name, size, binary, failed, text);
}

int tinit(int flag)
{
    epktmsg[0] = '\0';
    epktrcvd = epktsent = 0;
    keptoserr = 0;
    ofperms[0] = '\0';
    diractive = 0;
    interrupted = 0;
    fatalio = 0;
    if (server) {
        moving = 0;
        pipesend = 0;
    }
    bestlen = maxsend = 0;
    streamok = streaming = 0;
    binary = gnf_binary = b_save;
    retrans = 0;
    sndtyp = 0;
    xflg = 0;
    autopar = 0;

    if (flag) {
        // Every transaction negotiates afresh.
        bctl = bctu = 1;
        myinit[0] = '\0';
        rqf = -1;
        ebq = '&';
        ebqflg = 0;
        ebqsent = 0;
        sq = 'Y';
        spsiz = spsizr;
        wslots = wslotn = 1;
        whoareu[0] = '\0';
        sysindex = -1;
        wearealike = 0;
        justone = 0;
        what = 1;
    }
    fncnv = f_save;
    pktnum = 0;
    discard = czseen = cxseen = 0;
    filnam[0] = '\0';
    spktl = 0;
    nakstate = 0;
    numerrs = 0;
    idletmo = 0;

    int t = server ? (srvidl > 0 ? srvidl : srvtim) : chktimo(rtimo, timef);
    // Requests served before the service's login (help, the login itself) go on no
    // longer than the login may last, however often they come.
    if (int left = server ? loginleft() : -1; left >= 0 && left < t)
        t = left > 0 ? left : 1;
    // An idle server waits for its own time, not for the packet time the round-trip
    // estimate would start from (none at all before the first exchange).
    if (rttflg && t > 0 && !server)
        rttinit();
    else
        rcvtimo = t;

    winlo = 0;
    int x = mksbuf(1);
    if (x < 0)
        return x;
    x = getsbuf(0);
    if (x < 0)
        return x;
    dumpsbuf();
    x = mkrbuf(wslots);
    if (x < 0)
        return x;

    lsstate = 0;
    if (autopath) {
        fnrpath = 4;
        autopath = 0;
    }
    return 0;
}

void resetc()
{
    flco = flci = tlco = tlci = 0;
    tfc = 0;
    fsecs = 0;
    fpfsecs = 0.0;
    retrans = timeouts = rpackets = spackets = crunched = 0;
    wcur = wmax = 0;
    if (!(what & 2))
        fsize = -1;
}

// Starts a transaction's log entry in the verbose transaction log.
static void logbegin(bool collision)
{
    if (!tralog || tlogfmt != 1)
        return;
    static const char *const fncnam[] = {"rename", "replace", "backup", "append", "discard",
                                         "ask", "update", "dates-differ"};
    char *t = nullptr;
    ztime(&t);
    dotlog(6, "Transaction begins", t ? t : "", 0);
    dotlog(6, "Global file mode:", binary ? "binary" : "text", 0);
    if (collision && fncact >= 0 && fncact < 8)
        dotlog(6, "Collision action:", fncnam[fncact], 0);
    dotlog(4, "", "", 0);
}

int sinit()
{
    filrej = filcnt = 0;
    fnlist();

    const char *s = "";
    if (nfils < 0) {
        s = cmarg ? cmarg : "";
        if (usepipes && protocol == 0 && *s == '!') {
            cmarg++;
            s++;
            pipesend = 1;
        }
    } else if (addlist && filehead) {
        s = filehead->fl_name;
    } else if (filefile) {
        s = filefile;
    } else if (calibrate) {
        s = "Calibration";
    } else if (cmlist && cmlist[0]) {
        s = cmlist[0];
    }

    if (nfils < 0 && !pipesend && !calibrate) {
        // A file specification is walked as a list of one name, which gnfile
        // expands when it is a pattern.
        static char *spec[2];
        spec[0] = cmarg ? cmarg : const_cast<char *>("");
        spec[1] = nullptr;
        cmlist = spec;
        nfils = 1;
        sndsrc = 1;
    }
    int x = gnfile();
    if (x == 0)
        x = gnferror;
    if (x <= 0) {
        const char *m;
        switch (x) {
        case -6: m = "No files meet selection criteria"; break;
        case -5: m = "Too many files match wildcard"; break;
        case -4: m = "Cancelled"; break;
        case -3: m = "Read access denied"; break;
        case -2: m = "File is not readable"; break;
        default: m = iswild(filnam[0] ? filnam : s) ? "No files match" : "File not found"; break;
        }
        if (server) {
            errpkt(m);
        } else if (!local) {
            interrupted = 1;
            qzxprintf("?%s\r\n", m);
        } else if (fdispla && !backgrd) {
            qzscreen(9, 0, 0, m);
        }
        if (tralog && tlogfmt == 1)
            dotlog(6, s, m, 0);
        freerpkt(0);
        return 0;
    }

    if (!local && !server && qzdelay > 0)
        msleep(qzdelay * 1000);
    freerpkt(0);
    sipkt('S');
    logbegin(false);
    return 1;
}

int rinit(unsigned char *d)
{
    logbegin(true);
    filrej = filcnt = 0;
    spar(d);
    return ack1(rpar());
}

int sipkt(int type)
{
    ttflui();
    if (!sendipkts && type == 'I') {
        // As if the I packet had been acknowledged.
        sstate = 'Y';
        return 0;
    }
    int k = sseqtbl[pktnum];
    if (k < 0) {
        winlo = pktnum;
        if (getsbuf(pktnum) < 0)
            return -1;
    } else {
        data = s_pkt[k].bf_adr + DATAOFF;
    }
    char *p = rpar();
    return spack(type, pktnum, static_cast<int>(strlen(p)), reinterpret_cast<unsigned char *>(p));
}

int xsinit()
{
    freerpkt(0);
    return resend(0);
}

void fnlist()
{
    if (calibrate == 0)
        sndsrc = nfils < 0 ? -1 : nfils;
    if (!cmargbuf) {
        cmargbuf = static_cast<char *>(malloc(CMARGBUFSIZ));
        if (!cmargbuf)
            fatal("fnlist: no memory for cmargbuf");
    }
    cmargbuf[0] = '\0';
    if (!cmarg2)
        cmarg2 = const_cast<char *>("");
    if (nfils != 0)
        return;
    if (*cmarg2) {
        qzstrncpy(cmargbuf, cmarg2, CMARGBUFSIZ);
        cmarg2 = const_cast<char *>("");
    } else {
        qzstrncpy(cmargbuf, "stdin", CMARGBUFSIZ);
    }
    static char *one[2];
    one[0] = cmargbuf;
    one[1] = nullptr;
    cmlist = one;
    nfils = 1;
}

// The length of one GET option field at p (advanced past it), or -1.
static int optlen(const unsigned char *&p, const unsigned char *end)
{
    if (p >= end)
        return -1;
    int n;
    if (*p < ' ') {
        // The byte below blank only marks the long form: the two digits follow it.
        if (end - p < 3)
            return -1;
        n = unchar(p[1]) * 95 + unchar(p[2]);
        p += 3;
    } else {
        n = unchar(*p++);
    }
    if (n < 0 || n > end - p)
        return -1;
    return n;
}

int sgetinit(int recover, int opkt)
{
    static char fsbuf[CMARGBUFSIZ];
    static bool optend;
    static bool recovering;
    if (!en_permitted(en_get)) {
        errpkt("GET disabled");
        return -1;
    }
    nolinks = recursive;
    filcnt = 0;
    if (whatru & 32) {
        binary = (whatru & 2) ? 1 : 0;
        if (!wearealike)
            fncnv = (whatru & 4) ? 1 : 0;
    }
    srvptr = srvcmd;
    if (srvcmd)
        srvcmd[0] = '\0';
    decode(rdatap, putsrv, 0);
    cmarg = cmarg2 = const_cast<char *>("");

    const char *spec;
    if (opkt) {
        if (!havefs) {
            fsbuf[0] = '\0';
            recovering = false;
        }
        optend = false;
        const unsigned char *p = srvcmd, *end = srvcmd + strlen(reinterpret_cast<char *>(srvcmd));
        while (p < end) {
            int letter = *p++;
            if (letter == '@') {
                optend = true;
                break;
            }
            int n = optlen(p, end);
            if (n < 0) {
                errpkt("Unknown GET Parameter");
                return -1;
            }
            char val[CMARGBUFSIZ];
            int m = n < CMARGBUFSIZ - 1 ? n : CMARGBUFSIZ - 1;
            memcpy(val, p, m);
            val[m] = '\0';
            p += n;
            switch (letter) {
            case 'F':
                qzstrncpy(fsbuf, val, sizeof fsbuf);
                if (*fsbuf)
                    havefs = 1;
                break;
            case 'M': {
                long v = strtol(val, nullptr, 10);
                if (v > 0) {
                    patterns = 0;
                    filepeek = 0;
                    binary = v == 3 ? 3 : 1;
                }
                break;
            }
            case 'O': {
                long v = strtol(val, nullptr, 10);
                if (v & 1)
                    moving = 1;
                if (v & 4)
                    recovering = true;
                if (v & 2) {
                    recursive = 1;
                    nolinks = 2;
                    if (fnspath < 1)
                        fnspath = 1;
                }
                break;
            }
            default:
                errpkt("Unknown GET Parameter");
                return -1;
            }
        }
        spec = fsbuf;
        if (!optend)
            return 1;
        if (recovering)
            recover = 1;
    } else {
        qzstrncpy(fsbuf, reinterpret_cast<char *>(srvcmd), sizeof fsbuf);
        spec = fsbuf;
        if (*spec)
            havefs = 1;
    }
    if (!havefs) {
        errpkt("GET without filename");
        return -1;
    }

    // A specification in braces or quotes is one pattern, blanks and all.
    char *s = fsbuf;
    size_t len = strlen(s);
    bool quoted = false;
    if (len >= 2 && ((s[0] == '{' && s[len - 1] == '}') || (s[0] == '"' && s[len - 1] == '"'))) {
        s[len - 1] = '\0';
        s++;
        quoted = true;
    }
    if (usepipes && en_permitted(en_hos) && *s == '!') {
        cmarg = s + 1;
        nfils = -1;
        pipesend = 1;
    } else if (quoted || strlen(s) == 1) {
        int opts = (matchdot ? 8 : 0) | (recursive ? 4 : 0);
        int n = nzxpand(s, opts);
        nfils = -(n > 0 ? n : 0);
        cmarg = s;
        if (nfils == 0)
            nfils = -1;
    } else {
        nfils = fnparse(s);
    }

    freerpkt(winlo);
    winlo = 0;
    nakstate = 0;
    if (recover)
        sendmode = 2;
    if (sinit() <= 0)
        return -1;
    if (!streaming)
        timint = chktimo(rtimo, timef);
    return 0;
}

void streamon()
{
    if (streamok) {
        streaming = 1;
        timint = 0;
    }
}

void rdebug()
{
    if (deblog)
        dodebug(F111, "RESUME", server ? "server=1" : "server=0", justone);
}

void wheremsg()
{
    if (local || quiet)
        return;
    int n = filcnt - filrej;
    const char *tag, *first, *to;
    if (myjob == 'r' || myjob == 'v') {
        tag = "RCVD";
        first = rrfspec;
        to = rfspec;
    } else if (myjob == 's') {
        tag = "SENT";
        first = sfspec;
        to = srfspec;
    } else {
        return;
    }
    char buf[2 * QZ_MAXPATH + 64];
    if (n <= 0) {
        snprintf(buf, sizeof buf, " %s: (0 files)          \r\n", tag);
        conol(buf);
        return;
    }
    if (!first || !*first)
        return;
    if (n == 1)
        snprintf(buf, sizeof buf, " %s: [%s]", tag, visible(first).c_str());
    else
        snprintf(buf, sizeof buf, " %s: (%d files)", tag, n);
    conol(buf);
    if (to && *to) {
        snprintf(buf, sizeof buf, n == 1 ? " To: [%s]" : " Last: [%s]", visible(to).c_str());
        conol(buf);
    }
    snprintf(buf, sizeof buf, " (%s)\r\n", success ? "OK" : "FAILED");
    conol(buf);
}

const char *xnm(int n)
{
    static const char *const iqs[] = {"Disabled", "Disabled", "Enabled", "Enabled"};
    static const char *const usual[] = {"Disabled", "Local only", "Remote only", "Enabled"};
    if (n < 0 || n > 3)
        return "";
    return inserver ? iqs[n] : usual[n];
}

char *msfiles[MSFILES];
static char *mgbufp = nullptr;

int fnparse(char *s)
{
    if (!s)
        s = const_cast<char *>("");
    if (fspec && fspeclen > 0)
        qzstrncpy(fspec, s, fspeclen + 1);
    std::free(mgbufp);
    size_t len = std::strlen(s);
    mgbufp = static_cast<char *>(std::malloc(len + 1));
    if (!mgbufp) {
        debug(F100, "fnparse malloc error", "", 0);
        return 0;
    }
    // Decoded names are never longer than their source, so the copy is room enough.
    char *in = s, *out = mgbufp;
    while (*in == ' ' || *in == '\t')
        in++;
    int n = 0;
    while (*in && n < MSFILES - 1) {
        msfiles[n++] = out;
        while (*in && *in != ' ' && *in != '\t') {
            if (*in == '\\') {
                char *p = in;
                int x = xxesc(&p);
                if (x > -1) {
                    *out++ = (char)x;
                    in = p;
                    continue;
                }
                in++;
                if (!*in)
                    break;
                // Each name is expanded next: a character the backslash makes literal
                // stays quoted for the matcher (st\*r is the file st*r alone).
                if (wildchar(*in))
                    *out++ = '\\';
            }
            *out++ = *in++;
        }
        *out++ = '\0';
        while (*in == ' ' || *in == '\t')
            in++;
    }
    msfiles[n] = const_cast<char *>("");
    cmlist = msfiles;
    return n;
}
