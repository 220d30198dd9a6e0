// Send-Init parameters: building this side's parameter string and settling
// the peer's, and the negotiated values they leave.
#include <cstring>
#include "core/limits.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/line.h"

int rpsiz = QZ_DEFRPS, urpsiz = QZ_DEFRPS;
int spsiz = 90, spsizr = 90, spsizf = 0, spmax = 90, lastspmax = 90;
int slostart = 1;
int rtimo = 8, pkttim = 15, timef = 0, timint = 8;
int mypadn = 0, mypadc = 0, npad = 0, padch = 0;
unsigned char padbuf[PADBUFSIZ];
int eol = 13, seol = 13;
int myctlq = '#', ctlq = '#';
int sq = 'Y', rq = 0, rqf = -1, ebq = '&', ebqflg = 0, ebqsent = 0, q8flag = 0;
int bctr = 3, bctu = 1, bctl = 1;
int rptena = 1, myrptq = '~', rptq = '~', rptflg = 0;
int atcapb = 8, atcapr = 1, atcapu = 0;
int lpcapb = 2, lpcapr = 1, lpcapu = 0;
int swcapb = 4, swcapr = 1, swcapu = 0;
int rscapb = 16, rscapr = 1, rscapu = 0;
int lscapb = 32, lscapr = 1, lscapu = 0;
int capas = 10;
int wslotr = 30, wslotn = 1, maxtry = 10;
int streamrq = 2, clearrq = 2, reliable = 2;
int streamok = 0, streamed = 0, streaming = 0, urclear = 0, cleared = 0;
int whatru = 0, whatru2 = 0;
char whoareu[SYSIDSIZ];
char qzsysid[SYSIDSIZ] = "U1";
int sysindex = -1;
int wearealike = 0;
int rprmlen = -1, sprmlen = -1;
char myinit[MYINITSIZ];
int xfermode = 0;
int fnrpath = 4, autopath = 0;

// A prefix character must be printable and must not be a digit, a letter or a blank.
static bool validpfx(int c)
{
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

int maxdata()
{
    if (spsiz < 0)
        spsiz = 90;
    int n;
    if (spsiz >= 98 && spsiz <= 100)
        n = 92 - bctl;
    else if (spsiz <= 97)
        n = spsiz - 5 - bctl;
    else
        n = lpcapu ? spsiz - 8 - bctl : 92 - bctl;
    return n < 0 ? 10 : n;
}

int adjpkl(int len, int slots, int bufsize)
{
    if (protocol != 0 || slots < 1)
        return len;
    if (static_cast<long long>(slots) * (len + 6) > bufsize)
        len = bufsize / slots - 6;
    return len;
}

int whoarewe()
{
    if (!whoareu[0])
        return 0;
    wearealike = !strcmp(whoareu, qzsysid) || !strcmp(whoareu, "L3") || !strcmp(whoareu, "N3");
    if (wearealike) {
        fncnv = 0;
        if (xfermode == 0)
            binary = gnf_binary = 1;
    }
    return 0;
}

// The connection is TCP, and neither rlogin nor one of the other kinds 14-17.
static bool tcpline()
{
    return network && nettype == 1 && ttnproto != 6 && !(ttnproto >= 14 && ttnproto <= 17);
}

static int printable(int n)
{
    return tochar(n < 0 ? 0 : n > 94 ? 94 : n);
}

char *rpar()
{
    static char buf[32];
    int a = maxdata();
    if (sprmlen > 1 && sprmlen < a)
        a = sprmlen;

    int i = 0;
    buf[i++] = static_cast<char>(rpsiz > 94 ? '~' : tochar(rpsiz));
    buf[i++] = static_cast<char>(printable(chktimo(pkttim, 0)));
    buf[i++] = static_cast<char>(printable(mypadn));
    buf[i++] = static_cast<char>(ctl(mypadc));
    buf[i++] = static_cast<char>(tochar(eol));
    buf[i++] = static_cast<char>(myctlq);
    if (a <= 5) {
        rqf = sq = ebq = 0;
        goto done;
    }

    if ((rqf == 1 || rqf == -1) && parity)
        sq = ebq = '&';
    else if (rqf == 2 && q8flag)
        sq = ebq;
    ebqsent = lscapu == 2 ? 'N' : sq;
    buf[i++] = static_cast<char>(ebqsent);
    if (a == 6) {
        bctr = 1;
        goto done;
    }

    buf[i++] = static_cast<char>(bctr == 4 ? 'B' : '0' + bctr);
    if (a == 7) {
        rptflg = 0;
        goto done;
    }

    if (!rptena)
        buf[i++] = ' ';
    else if (rptflg)
        buf[i++] = static_cast<char>(rptq);
    else
        buf[i++] = static_cast<char>(rptq = myrptq);
    if (a == 8) {
        atcapr = lpcapr = swcapr = rscapr = 0;
        goto done;
    }

    buf[i++] = static_cast<char>(tochar((atcapr ? atcapb : 0) | (lpcapr ? lpcapb : 0) |
                                        (swcapr ? swcapb : 0) | (rscapr ? rscapb : 0) |
                                        (lscapr ? lscapb : 0)));
    if (a == 9) {
        wslotr = 1;
        goto done;
    }

    buf[i++] = static_cast<char>(tochar(swcapr ? wslotr : 1));
    if (a <= 11) {
        rpsiz = 80;
        goto done;
    }

    if (urpsiz > 94)
        rpsiz = urpsiz - 1;
    buf[i++] = static_cast<char>(printable(rpsiz / 95));
    buf[i++] = static_cast<char>(tochar(rpsiz % 95));
    if (a <= 15)
        goto done;

    buf[i++] = '0';                     // no checkpointing
    buf[i++] = '_';
    buf[i++] = '_';
    buf[i++] = '_';
    if (a == 16)
        goto done;

    {
        int w = 32;
        if (server) w |= 1;
        if (binary) w |= 2;
        if (fncnv) w |= 4;
        if (streamrq == 1 || (streamrq == 2 && reliable == 1) || (streamrq == 2 && !local && reliable != 0))
            w |= 8;
        if (clearrq == 1 || (clearrq == 2 && tcpline()) || (clearrq == 2 && inserver))
            w |= 16;
        buf[i++] = static_cast<char>(tochar(w));

        // The system id, and WHATAMI2 behind it: never one without the other's place known.
        int idlen = static_cast<int>(strnlen(qzsysid, SYSIDSIZ - 1));
        if (a - 18 >= idlen + 1 && i + 1 + idlen + 2 <= static_cast<int>(sizeof buf)) {
            buf[i++] = static_cast<char>(tochar(idlen));
            memcpy(buf + i, qzsysid, idlen);
            i += idlen;
            if (a >= i + 1)
                buf[i++] = static_cast<char>(tochar(32 | (xfermode == 1 ? 1 : 0) | (recursive > 0 ? 2 : 0)));
        }
    }

done:
    // A field not written is not agreed: the peer reads it as its default. This side,
    // answering a Send-Init it has already read, drops what it had taken from it.
    if (i < 7)                          // no QBIN
        ebqflg = 0;
    if (i < 8)                          // no CHKT
        bctr = 1;
    if (i < 9)                          // no REPT
        rptflg = 0;
    if (i < 10) {                       // no CAPAS
        atcapu = lpcapu = swcapu = rscapu = 0;
        if (lscapu != 2)
            lscapu = 0;
    }
    if (i < 11) {                       // no WINDO
        wslotn = 1;
        swcapu = 0;
    }
    if (i < 18)                         // no WHATAMI
        streamok = streamed = 0;
    buf[i] = '\0';
    memcpy(myinit, buf, i + 1);
    return buf;
}

// Control characters a "D7" peer needs prefixed besides the usual ones.
static constexpr int d7ctl[] = {3, 14, 15, 17, 19, 24, 25, 141, 145, 147};

int spar(const unsigned char *s)
{
    whatru = 0;
    whoareu[0] = '\0';
    streamok = 0;
    streaming = 0;
    int a = s ? rln : 0;
    if (rprmlen > 1 && rprmlen < a)
        a = rprmlen;
    if (a < 0)
        a = 0;
    auto field = [&](int pos) { return a >= pos ? static_cast<int>(s[pos - 1]) : -1; };

    // Having sent our parameters first, we agree only to what we sent: the peer read
    // every field we left out as its default.
    int sent = myinit[0] ? static_cast<int>(strnlen(myinit, MYINITSIZ)) : MYINITSIZ;

    // MAXL
    int v = a >= 1 ? unchar(s[0]) : 80;
    // A length of 9 or less leaves no room for data (the sender could never make
    // progress), so it counts as no length, forced or not.
    if (!spsizf)
        spsiz = v > 9 ? v : 80;
    else if (v < spsizr)
        spsiz = v > 9 ? v : (spsizr < 80 ? spsizr : 80);
    spmax = lastspmax = spsiz;

    // TIME
    if (timef)
        timint = rtimo;
    else
        timint = a >= 2 ? unchar(s[1]) : rtimo;
    timint = chktimo(timint, timef);

    // NPAD, PADC: the pad bytes go out with the line's parity.
    npad = a >= 3 ? unchar(s[2]) : 0;
    if (npad > 94)
        npad = 94;
    padch = a >= 4 ? ctl(s[3]) : 0;
    for (int i = 0; i < npad; i++)
        padbuf[i] = static_cast<unsigned char>(dopar(padch));

    // EOL, QCTL, QBIN, CHKT
    v = a >= 5 ? unchar(s[4]) : 0;
    seol = (v >= 1 && v <= 31) ? v : 13;
    int c = field(6);
    ctlq = validpfx(c) ? c : '#';
    rq = a >= 7 && sent >= 7 ? s[6] : 0;
    rqf = rq == 'Y' ? 1 : validpfx(rq) ? 2 : 0;
    c = field(8);
    bctr = sent < 8 ? 1 : c == 'B' ? 4 : (c >= '1' && c <= '4') ? c - '0' : 1;

    // 8th-bit prefixing
    switch (rqf) {
    case 1:
        ebqflg = 0;
        if (parity && (ebqsent == 0 || ebqsent == '&')) {
            ebqflg = 1;
            ebq = '&';
        }
        break;
    case 2:
        ebqflg = 0;
        if (sq == ebq || sq == 'Y') {
            ebqflg = 1;
            ebq = rq;
            if (!parity)
                parity = ttprty = 's';
        }
        break;
    default:
        ebqflg = 0;
        break;
    }
    if (lscapu == 2) {
        ebqflg = 0;
        ebq = 'N';
    }

    // Repeat counts
    rptflg = 0;
    c = field(9);
    if (c >= 0 && rptena && sent >= 9) {
        if (rcvtyp == 'Y')
            rptflg = c == myrptq;
        else if (validpfx(c)) {
            rptflg = 1;
            rptq = c;
        }
    }

    // Capabilities; cp is the position of the last CAPAS byte.
    atcapu = lpcapu = swcapu = rscapu = 0;
    if (lscapu != 2)
        lscapu = 0;
    int cp = 0;
    if (a >= 10) {
        cp = 10;
        while (cp < a && (unchar(s[cp - 1]) & 1))
            cp++;
        int f = sent >= 10 ? unchar(s[9]) : 0;
        atcapu = (f & atcapb) && atcapr;
        lpcapu = (f & lpcapb) && lpcapr;
        swcapu = (f & swcapb) && swcapr;
        rscapu = (f & rscapb) && rscapr;
        if (lscapu != 2)
            lscapu = (f & lscapb) && lscapr && ebqflg;
    }

    // Long packets
    if (cp && lpcapu && a >= cp + 3) {
        int n = unchar(s[cp + 1]) * 95 + unchar(s[cp + 2]);
        spsiz = !spsizf ? (n < QZ_MAXSPS ? n : QZ_MAXSPS) : (n < spsizr ? n : spsizr);
        if (spsiz <= 9)
            spsiz = 80;
        spmax = lastspmax = spsiz;
        if (slostart && spsiz > 499)
            spsiz = 244;
    }
    timint = chktimo(timint, timef);

    // Windows
    if (swcapr) {
        if (cp && a >= cp + 1 && sent >= 11) {
            int n = unchar(s[cp]);
            if (n > MAXWS) n = MAXWS;
            if (n > wslotr) n = wslotr;
            if (n < 1) n = 1;
            wslotn = n;
            swcapu = n > 1;
            if (n > 1 && n > maxtry)
                maxtry = n + 1;
        } else {
            wslotn = 1;
            swcapu = 0;
        }
    }
    if (wslotn > 1) {
        int x = adjpkl(spmax, wslotn, bigsbsiz);
        if (x < spmax) {
            spsiz = spmax = x;
            lastspmax = spsiz;
            if (slostart && spsiz > 499)
                spsiz = 244;
        }
    }

    // WHATAMI: streaming and clear channel
    if (cp && a >= cp + 8) {
        whatru = unchar(s[cp + 7]);
        if (whatru & 32) {
            if ((whatru & 8) && sent >= 18 &&
                (streamrq == 1 ||
                 (streamrq == 2 && (reliable == 1 || (reliable == 2 && !local && !istncomport()) || inserver)))) {
                streamok = 1;
                slostart = 0;
                spsiz = lastspmax;
            }
            urclear = 0;
            if (clearrq == 1 || (clearrq == 2 && tcpline() && !istncomport()) || (clearrq == 2 && inserver))
                urclear = (whatru & 16) ? 1 : 0;
            if (urclear)
                setprefix(3);
            cleared = urclear;
        }
    }
    streamed = streamok;

    // System id, then WHATAMI2 behind it.
    int ip = cp + 10;                   // position of the id's first character
    if (cp && a >= ip - 1) {
        int n = unchar(s[ip - 2]);
        if (n <= 15 && a >= ip - 1 + n) {
            if (n >= 1) {
                memcpy(whoareu, s + ip - 1, n);
                whoareu[n] = '\0';
                sysindex = getsysix(whoareu);
            }
            if (a >= ip + n) {
                whatru2 = unchar(s[ip - 1 + n]);
                if (whatru2 & 32) {
                    if (server)
                        xfermode = whatru2 & 1;
                    if ((whatru2 & 2) && fnrpath == 4) {
                        fnrpath = 1;
                        autopath = 1;
                    }
                }
            }
        }
    }

    if (sysindex >= 0 && tralog && tlogfmt == 1)
        dotlog(6, "Remote system type:", getsysid(whoareu), 0);
    if (sysindex > 0) {
        whoarewe();
        if (!strcmp(whoareu, "D7"))
            for (int b : d7ctl)
                ctlp[b] = 1;
    }
    numerrs = 0;
    return 0;
}

// Settings kept here for their later consumers.
int maxrps = QZ_MAXRPS, maxsps = QZ_MAXSPS;
