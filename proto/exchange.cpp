// Packet exchange: the state machine's input with all the sliding-window work,
// acknowledgements and NAKs, retransmission, error packets, and time-outs fitted
// to the line and to the measured round trip.
#include <climits>
#include <cstring>
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/display.h"

int srttbl[64], rrttbl[64];
int winlo = 0;
int pktnum = 0;
int rcvtimo = 0;
int numerrs = 0;
int crunched = 0;
int timeouts = 0;
int rcvtyp = 0;
int rttflg = 1, rttdelay = 0, mintime = 1, maxtime = 0, bestlen = 0;

namespace {

constexpr int AGAIN = -100;     // the loop of input starts again

void pktev(int c, const char *text)
{
    if (dshown())
        qzscreen(7, c, 0, text);
}

// Points `data` at the send slot of n, taking one when n has none; the slot, or -1.
int slotfor(int n)
{
    int k = sseqtbl[n];
    if (k < 0) {
        if (getsbuf(n) < 0)
            return -1;
        k = sseqtbl[n];
    }
    if (k < 0 || !s_pkt[k].bf_adr)
        return -1;
    data = s_pkt[k].bf_adr + DATAOFF;
    return k;
}

bool unasked(int n)   // neither received nor NAKed yet
{
    if (rseqtbl[n] >= 0)
        return false;
    int k = sseqtbl[n];
    return k < 0 || s_pkt[k].pk_rtr == 0;
}

int nakwinlo()
{
    if (nack(winlo) < 0) {
        errpkt("Too many retries.");
        return 'E';
    }
    return AGAIN;
}

// The end of the transaction (B) has been sent as often as it may be and still has
// no answer. It goes only once every file's end was acknowledged, so the files were
// delivered: the transaction ends as done, the log saying its end went unanswered,
// instead of failing a transfer that is whole on both sides.
bool eotunanswered()
{
    int sk = sseqtbl[winlo];
    if (nakstate || maxtry <= 0 || sk < 0 || s_pkt[sk].pk_typ != 'B' || s_pkt[sk].pk_rtr <= maxtry)
        return false;
    vtlog("End of transaction not acknowledged", "");
    debug(F101, "eotunanswered tries", "", s_pkt[sk].pk_rtr);
    static unsigned char none[1] = {0};
    rsn = winlo;
    rdatap = none;
    rln = 0;
    freesbuf(winlo);
    winlo = (winlo + 1) % NSEQ;
    return true;
}

int resendwinlo()
{
    if (eotunanswered())
        return 'Y';
    if (resend(winlo) < 0) {
        errpkt("Too many retries");
        return 'E';
    }
    return AGAIN;
}

// What a read result that is no packet to act on means, for both sides: the input
// to return, or 0 when the caller goes on with it.
int readfail(int type, bool receiving)
{
    if (type == 'z') {
        epktrcvd = 1;
        errpkt("User cancelled.");
        return 'E';
    }
    if (type < -1) {
        if (receiving)
            pktev('q', type == -2 ? "FAILED - Interrupted" : "FAILED - Connection lost");
        else
            pktev('q', type == -2 ? "Interrupted" : "Connection lost");
        if (receiving || type != -2)
            dologend();
        // The line went: that is the transfer's reason, as a script reads it.
        if (type != -2 && !epktmsg[0])
            snprintf(epktmsg, sizeof epktmsg, "%s", "Connection lost");
        return 'q';
    }
    if (type == -1) {
        errpkt("Receive window full");
        return 'E';
    }
    if ((type == 'Q' || type == 'T') && streaming) {
        crunched++;
        errpkt("Transmission error on reliable link.");
        return 'E';
    }
    return type == 'E' ? 'E' : 0;
}

int rcvside()
{
    if (wslots > 1) {
        int k = rseqtbl[winlo];
        if (k >= 0 && r_pkt[k].pk_seq == winlo && r_pkt[k].pk_adr) {
            // A packet that came early and waited for the window to reach it.
            rsn = winlo;
            rdatap = r_pkt[k].pk_adr;
            rln = r_pkt[k].pk_len;   // its data may hold NULs: never its string length
            return r_pkt[k].pk_typ;
        }
    }
    int type;
    do
        type = rpack();
    while (type == 'e');

    if (int f = readfail(type, true))
        return f;
    if (type == 'Q') {
        crunched++;
        numerrs++;
        rcvtimo++;
        for (int i = 0; i < wslots; i++) {
            int n = (winlo + i) % NSEQ;
            if (unasked(n)) {
                nack(n);
                return AGAIN;
            }
        }
        return nakwinlo();
    }
    if (type == 'T') {
        if (server && srvidl > 0) {
            idletmo = 1;
            return 'q';
        }
        rcvtimo++;
        timeouts++;
        int w = ttchk();
        if (w > 0)
            return AGAIN;
        if (w < 0) {
            dologend();
            fatalio = 1;
            return 'q';
        }
        return nakwinlo();
    }
    if (rsn == winlo) {
        if (rttflg && timint)
            getrtt(1, rsn);
        return type;
    }

    // Out of sequence.
    int k = rseqtbl[rsn];
    if (k < 0) {
        errpkt("Sliding windows protocol error.");
        return 'E';
    }
    int w = chkwin(rsn, winlo, wslots);
    if (w == 1) {
        // Acknowledged before: our ACK was lost, so it goes again.
        if (!streaming)
            resend(rsn);
        freerbuf(k);
        return AGAIN;
    }
    if (w < 0)
        freerbuf(k);
    if (streaming) {
        errpkt("Sequence error on reliable link.");
        return 'E';
    }
    if (rbufnum > 0) {
        for (int n = winlo; n != rsn; n = (n + 1) % NSEQ)
            if (unasked(n)) {
                nack(n);
                break;
            }
        return AGAIN;
    }
    return nakwinlo();
}

int sndside()
{
    static bool reprocess = false;   // a NAK for the packet after the newest, taken again
    int type;
    if (reprocess) {
        reprocess = false;
        type = 'N';
    } else {
        bool streamdata = streaming && sndtyp == 'D';
        if (wslots > 1 && sacktbl[winlo]) {
            // Its acknowledgement came early.
            sacktbl[winlo] = 0;
            rsn = winlo;
            winlo = (winlo + 1) % NSEQ;
            return 'Y';
        }
        if (streamdata) {
            // Streaming: every packet counts as acknowledged unless something came back.
            static unsigned char none[1] = {0};
            bool read = false;
            if (chkint() < 0) {
                type = 'z';
            } else if (ttchkback() > bctu + 4) {
                type = rpack();
                read = true;
            } else {
                type = 'Y';
            }
            if (type == 'e') {
                type = 'Y';
                read = false;
            }
            if (type == 'Y' && !read) {
                rsn = winlo;
                rdatap = none;
                rln = 0;
            }
        } else {
            do
                type = rpack();
            while (type == 'e');
        }
        if (int f = readfail(type, false))
            return f;
        if (type == 'Q') {
            crunched++;
            numerrs++;
            return resendwinlo();
        }
        if (type == 'T') {
            timeouts++;
            numerrs++;
            int r = resendwinlo();
            if (r != AGAIN)
                return r;
            int sk = sseqtbl[winlo];
            if (sk >= 0 && s_pkt[sk].pk_typ == 'D')
                pktadapt(sk, 0);
            return AGAIN;
        }
    }

    int k = chkwin(rsn, winlo, wslots);
    if (type == 'Y') {
        if (k == 1 && wslots == 1) {
            // The ACK of the packet before: ours went missing, send it again.
            numerrs++;
            freerpkt(rsn);
            return resendwinlo();
        }
        if (k != 0) {
            freerpkt(rsn);
            return AGAIN;
        }
        if (spackets <= 3)
            numerrs = 0;
        sacktbl[rsn]++;
        int sk = sseqtbl[rsn];
        if (sk >= 0 && s_pkt[sk].pk_typ == 'D')
            pktadapt(sk, 1);
        if (rttflg && timint)
            getrtt(0, rsn);
        freerpkt(rsn);
        freesbuf(rsn);
        if (rsn == winlo) {
            sacktbl[rsn] = 0;
            winlo = (winlo + 1) % NSEQ;
            return 'Y';
        }
        return AGAIN;
    }
    if (type == 'N') {
        numerrs++;
        if (streaming) {
            errpkt("NAK received on reliable link.");
            return 'E';
        }
        int sk = sseqtbl[rsn];
        if (sk >= 0 && s_pkt[sk].pk_typ == 'D')
            pktadapt(sk, 0);
        freerpkt(rsn);
        if (k == 0) {
            int n = (sk < 0 || s_pkt[sk].pk_typ == ' ') ? winlo : rsn;
            if (resend(n) < 0) {
                errpkt("Too many retries");
                return 'E';
            }
            return AGAIN;
        }
        if (rsn == (pktnum + 1) % NSEQ) {
            if (wslots > 1)
                return resendwinlo();
            if (rsn == 1 && (sndtyp == 'S' || sndtyp == 'I')) {
                resend(0);
                return AGAIN;
            }
            rsn = rsn == 0 ? 63 : rsn - 1;
            reprocess = true;
            return AGAIN;
        }
        if (k == 1) {
            errpkt("NAK out of window");
            return 'E';
        }
        return AGAIN;
    }
    if (rsn == winlo)
        return type;
    freerpkt(rsn);
    return AGAIN;
}

} // namespace

int input()
{
    for (;;) {
        if (ttlost()) {
            fatalio = 1;
            return 'q';
        }
        if (sstate) {
            int c = sstate;
            sstate = 0;
            numerrs = 0;
            return c;
        }
        int type = nakstate ? rcvside() : sndside();
        if (type == AGAIN)
            continue;
        if (wslotn == 1 && !streaming)
            ttflui();
        if (type == 'E')
            xitsta |= what ? what : 1;
        rcvtyp = type;
        return type;
    }
}

void pktadapt(int k, int grow)
{
    int len = s_pkt[k].pk_len;
    if (!grow) {
        spsiz = (len + 8) / 2;
        if (spsiz < 20)
            spsiz = 20;
        return;
    }
    if (spsiz > bestlen)
        bestlen = spsiz;
    if (s_pkt[k].pk_rtr == 0 && len + 8 > bestlen)
        bestlen = len + 8 > spmax ? spmax : len + 8;
    if (slostart && maxsend <= spmax && rpackets <= 10 && numerrs == 0)
        spsiz *= 2;
    else if (spackets > 5 && bestlen - 8 > spsiz)
        spsiz += (bestlen - spsiz) / 3;
    else if (spackets % (wslots + 1) == 0 && spackets > 6 && spmax - 8 > bestlen && spmax > spsiz)
        spsiz += (spmax - bestlen) / 3;
    if (spsiz > spmax)
        spsiz = spmax;
}

int nack(int n)
{
    if (n < 0 || n >= NSEQ)
        return 0;
    int k = slotfor(n);
    if (k < 0)
        return 0;
    int before = s_pkt[k].pk_rtr++;
    if (maxtry > 0 && before > maxtry)
        return -1;
    return spack('N', n, 0, data);
}

int resend(int n)
{
    if (n < 0 || n >= NSEQ)
        return 0;
    int k = chkwin(n, winlo, wslots);
    int sk = sseqtbl[n];
    if (k == 0 && sk >= 0) {
        pktinfo *p = &s_pkt[sk];
        if (maxtry > 0) {
            int before = p->pk_rtr++;
            if (before > maxtry) {
                xitsta |= what;
                return -1;
            }
        }
        if (p->pk_typ == ' ' || !p->pk_adr || p->pk_len <= 0) {
            if (!nakstate)
                return 0;
            data = p->bf_adr + DATAOFF;
            int r = spack('N', n, 0, data);
            if (r < 0)
                return r;
            retrans++;
            pktev('%', "(resend)");
        } else {
            if (timint > 0)
                srttbl[n] = gtimer();
            int r = ttol(p->pk_adr, p->pk_len);
            if (r < 0)
                return r;
            retrans++;
            pktev('%', "(resend)");
            logpkt('S', n, p->pk_adr, p->pk_len);
        }
        return p->pk_rtr;
    }
    if (k == 1 && nakstate) {
        // The slot is only lent for this one ACK: kept, it would be missing for the
        // ACK of the next packet.
        bool lent = sseqtbl[n] < 0;
        if (slotfor(n) < 0) {
            if (!lent)
                return 0;
            // Every slot of the window waits on a NAK: the ACK goes out of the spare,
            // or the sender, missing it, would send this packet until it gave up.
            data = s_spare.bf_adr + DATAOFF;
            lent = false;
        }
        int r;
        if (n == 0 && spackets <= 62 && myinit[0]) {
            // Our parameters again, for a peer that missed the ACK of its Send-Init.
            int xu = bctu, xl = bctl;
            bctu = bctl = 1;
            int len = static_cast<int>(strlen(myinit));
            r = spack('Y', 0, len, reinterpret_cast<unsigned char *>(myinit));
            bctu = xu;
            bctl = xl;
            logpkt('#', 0, reinterpret_cast<const unsigned char *>("<reconstructed>"), 15);
        } else {
            r = spack('Y', n, 0, data);
        }
        if (lent)
            freesbuf(n);
        if (r < 0)
            return r;
        retrans++;
        pktev('%', "Retransmission");
        return 0;
    }
    return 0;
}

// The ACK of n carrying the len bytes at d.
static int acklen(int n, const unsigned char *d, int len)
{
    if (n < 0 || n >= NSEQ)
        return -1;
    int rk = rseqtbl[n];
    freesbuf(n);
    if (getsbuf(n) < 0)
        debug(F111, "ackns", "no send slot for the ACK", n);
    if (slotfor(n) < 0)
        return -1;
    static unsigned char none[1] = {0};
    int r = spack('Y', n, d && len > 0 ? len : 0, d && len > 0 ? const_cast<unsigned char *>(d) : none);
    if (n == winlo) {
        if (rk >= 0)
            freerbuf(rk);
        freesbuf(n);
        winlo = (winlo + 1) % NSEQ;
    }
    return r < 0 ? r : 0;
}

int ackns(int n, const char *text)
{
    return acklen(n, reinterpret_cast<const unsigned char *>(text), text ? static_cast<int>(strlen(text)) : 0);
}

int ack1(const char *text) { return ackns(winlo, text); }
// An encoded field is no string: with control prefixing off it may hold NULs.
int ackdata(const unsigned char *d, int len) { return acklen(winlo, d, len); }
int ack() { return ackns(winlo, ""); }
int ackn(int n) { return ackns(n, ""); }

int fastack()
{
    dontsend = 1;
    int r = ackns(winlo, "");
    dontsend = 0;
    return r;
}

int nxtpkt()
{
    int n = (pktnum + 1) % NSEQ;
    if (!streaming) {
        if (chkwin(n, winlo, wslots) != 0)
            return -2;
        if (getsbuf(n) < 0)
            return -1;
    }
    pktnum = n;
    return 0;
}

int errpkt(const char *s)
{
    if (!s)
        s = "";
    czseen = 1;
    state = 0;
    if (tralog && tlogfmt == 1)
        dotlog(6, "Protocol Error:", s, 0);
    if (dshown())
        qzscreen(9, 0, 0, s);

    int r = -1;
    if (slotfor(pktnum) >= 0) {
        // A text longer than the agreed packets holds goes cut to what fits: the peer
        // still hears that the transfer ended, instead of waiting out its retries.
        char cut[EPKTMSGSIZ];
        qzstrncpy(cut, s, sizeof cut);
        int len = encstr(cut);
        for (size_t n = strlen(cut); len < 0 && n > 0; n--) {
            cut[n - 1] = '\0';
            len = encstr(cut);
        }
        if (len >= 0)
            r = spack('E', pktnum, len, data);
    }
    qzstrncpy(epktmsg, s, EPKTMSGSIZ);
    epktsent = 1;

    int q = quiet;
    quiet = 1;
    clsif();
    clsof(1);
    quiet = q;

    bool wasstreaming = streaming != 0;
    if (wasstreaming) {
        streaming = 0;
        rcvtimo = timint = rtimo;
    }
    if ((what & 4) && (!server || justone) && (wslots > 1 || wasstreaming) && r >= 0) {
        // Let the packets already on their way arrive, so they do not come back as
        // commands or data of whatever follows.
        if (dshown())
            qzscreen(5, 7, 0, "Draining incoming packets, wait...");
        int t = rcvtimo;
        for (;;) {
            timint = rcvtimo = t;
            long t0 = gtimer();
            msleep(50);
            int x = rpack();
            if (x == 'T' || x == 'z' || x < 0)
                break;
            if (dshown())
                qzscreen(7, x, rsn, "");
            long dt = gtimer() - t0;
            t = dt < 1 ? 1 : static_cast<int>(dt);
        }
        if (dshown())
            qzscreen(5, 7, 0, "Drain complete.");
    }
    if (what & 15)
        xitsta |= what & 15;
    success = 0;
    return r;
}

int chktimo(int t, int fixed)
{
    if (streaming)
        return 0;
    if (fixed || network)
        return t;
    speed = ttgspd();
    if (speed <= 0 || speed < 10)
        return t;
    long cps = speed / 10;
    int plen = spmax > urpsiz ? spmax : urpsiz;
    if (t * cps - (t * cps) / 10 >= plen)
        return t;
    int x = static_cast<int>(plen / cps);
    if (x / 10 > 1)
        x += x / 10;
    else
        x += 2;
    return t < x ? x : t;
}

int getrtt(int side, int n)
{
    static int prevz = 0, prevtimo = 0;
    rcvtimo = timint;
    if (timint == 0)
        return 0;
    if (!rttflg)
        return -1;
    if (spackets <= 3) {
        prevz = 0;
        prevtimo = rcvtimo;
        return 0;
    }
    int p = n == 0 ? 63 : n - 1;
    int z, d;
    if (side) {
        if (rrttbl[n] < 0 || rrttbl[p] < 0 || srttbl[p] < 0)
            return -1;
        z = rrttbl[n] - rrttbl[p] + 1;
        d = rrttbl[n] - srttbl[p];
    } else {
        if (rrttbl[n] < 0 || rrttbl[p] < 0 || srttbl[n] < 0)
            return -1;
        z = rrttbl[n] - rrttbl[p];
        d = rrttbl[n] - srttbl[n];
    }
    z = z <= 0 ? 500 : z * 1000;
    rttdelay = d <= 0 ? 500 : d * 1000;
    int t = static_cast<int>((2.0 * z + prevz) / 3.0 * 2.66 / 1000.0 + 0.5);
    int cap = 3 * ((rttdelay + 500) / 1000);
    if (t > cap)
        t = cap;
    if (t < 1)
        t = 1;
    if (mintime > 0 && t < mintime)
        t = mintime;
    if (maxtime > 0 && t > maxtime)
        t = maxtime;
    if (t == prevtimo - 1)
        t = prevtimo;
    rcvtimo = t;
    prevz = z;
    prevtimo = t;
    return 0;
}

void rttinit()
{
    if (timint) {
        rttdelay = timint > INT_MAX / 1000 ? INT_MAX : timint * 1000;
        for (int i = 0; i < 64; i++)
            srttbl[i] = rrttbl[i] = -1;
        rcvtimo = timint;
    }
}
