// Window slots and the packet buffer they share: allocation at start-up,
// division per transaction, taking and releasing slots, the window test.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/limits.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "sys/files.h"

pktinfo *s_pkt = nullptr, *r_pkt = nullptr;
int sseqtbl[NSEQ], rseqtbl[NSEQ], sacktbl[NSEQ];
int sbufuse[MAXWS], rbufuse[MAXWS];
int sbufnum = 0, rbufnum = 0;
int wslots = 1, wcur = 0, wmax = 0;
unsigned char *bigbufp = nullptr, *bigsbuf = nullptr, *bigrbuf = nullptr;
int bigsbsiz = QZ_PKTBUFSIZ, bigrbsiz = QZ_PKTBUFSIZ;
unsigned char *srvcmd = nullptr;
int srvcmdlen = 0;
unsigned char *data = nullptr;

void *(*pktbufalloc)(size_t) = malloc;

// Room for the longest acknowledgement: our parameters, with header, check and line end.
static unsigned char sparebuf[DATAOFF + MYINITSIZ + 8];
pktinfo s_spare = {sparebuf, static_cast<int>(sizeof sparebuf), nullptr, 0, ' ', -1, 0};

// Empties a slot: no packet, no sequence number.
static void clearslot(pktinfo *p)
{
    if (p->bf_adr)
        p->bf_adr[0] = '\0';
    p->pk_len = 0;
    p->pk_typ = ' ';
    p->pk_seq = -1;
    p->pk_rtr = 0;
}

int inibufs(int s, int r)
{
    if (s < 80 || r < 80)
        return -1;
    // Each part's size must fit an int: larger pools would give negative sizes.
    if (static_cast<int64_t>(s) + r + 40 > INT_MAX)
        return -1;
    if (!s_pkt && !(s_pkt = static_cast<pktinfo *>(calloc(MAXWS, sizeof(pktinfo)))))
        fatal("ini_pkts: no memory for s_pkt");
    if (!r_pkt && !(r_pkt = static_cast<pktinfo *>(calloc(MAXWS, sizeof(pktinfo)))))
        fatal("ini_pkts: no memory for r_pkt");
    if (!srvcmd) {
        if (!(srvcmd = static_cast<unsigned char *>(malloc(static_cast<size_t>(r) + 100))))
            return -1;
        srvcmd[0] = '\0';
        srvcmdlen = r + 99;
    }

    // The slots point into the old buffer: forget them with it.
    for (int i = 0; i < MAXWS; i++) {
        s_pkt[i] = pktinfo{nullptr, 0, nullptr, 0, ' ', -1, 0};
        r_pkt[i] = pktinfo{nullptr, 0, nullptr, 0, ' ', -1, 0};
    }
    free(bigbufp);
    bigbufp = bigsbuf = bigrbuf = data = nullptr;
    bigsbsiz = bigrbsiz = 0;
    sbufnum = rbufnum = 0;

    int64_t size = static_cast<int64_t>(s) + r + 40;
    while (!(bigbufp = static_cast<unsigned char *>(pktbufalloc(static_cast<size_t>(size))))) {
        if (size < 300)
            return -1;
        size = size * 2 / 3;
    }
    int64_t spart = (static_cast<int64_t>(s) * 20 / (static_cast<int64_t>(s) + r)) * (size / 20);
    bigsbuf = bigbufp;
    bigsbsiz = static_cast<int>(spart - 5);
    bigrbuf = bigbufp + spart;
    bigrbsiz = static_cast<int>(size - spart - 5);
    debug(F101, "inibufs send", "", bigsbsiz);
    debug(F101, "inibufs recv", "", bigrbsiz);
    return 0;
}

int makebuf(int n, int size, unsigned char *buf, pktinfo *table)
{
    if (n < 1 || n > MAXWS)
        return -1;
    if (size < 10 * n || !buf || !table)
        return -2;
    int each = size / n;
    for (int i = 0; i < n; i++) {
        table[i].bf_adr = buf + static_cast<ptrdiff_t>(i) * each;
        table[i].bf_len = each;
        table[i].pk_adr = nullptr;
        clearslot(&table[i]);
    }
    return each;
}

int mksbuf(int n)
{
    sbufnum = 0;
    int x = makebuf(n, bigsbsiz, bigsbuf, s_pkt);
    if (x < 0)
        return x;
    for (int i = 0; i < NSEQ; i++) {
        sseqtbl[i] = -1;
        sacktbl[i] = 0;
    }
    for (int i = 0; i < MAXWS; i++)
        sbufuse[i] = 0;
    sbufnum = n;
    wcur = 0;
    return x;
}

int mkrbuf(int n)
{
    rbufnum = 0;
    int x = makebuf(n, bigrbsiz, bigrbuf, r_pkt);
    if (x < 0)
        return x;
    for (int i = 0; i < NSEQ; i++)
        rseqtbl[i] = -1;
    for (int i = 0; i < MAXWS; i++)
        rbufuse[i] = 0;
    rbufnum = n;
    wcur = 0;
    return x;
}

int window(int n)
{
    if (n < 1 || n > MAXWS)
        return -1;
    if (mksbuf(n) < 0 || mkrbuf(n) < 0)
        return -1;
    wslots = n;
    dumpsbuf();
    dumprbuf();
    return 0;
}

static bool sending() { return (what & (W_SEND | W_REMOTE)) != 0; }
static bool receiving() { return (what & W_RECV) != 0; }

// The first slot of the window not in use, or -1 when the window is full.
static int unusedslot(const int *use)
{
    for (int i = 0; i < wslots && i < MAXWS; i++)
        if (!use[i])
            return i;
    return -1;
}

int getsbuf(int n)
{
    if (n < 0 || n >= NSEQ)
        return -4;
    if (sbufnum == 0)
        return -1;
    if (sbufnum < 0)
        return -2;
    int i = unusedslot(sbufuse);
    if (i < 0) {
        sbufnum = 0;
        return -3;
    }
    sbufuse[i] = 1;
    sbufnum--;
    clearslot(&s_pkt[i]);
    s_pkt[i].pk_seq = n;
    sseqtbl[n] = i;
    sacktbl[n] = 0;
    data = s_pkt[i].bf_adr + DATAOFF;
    if (sending() && ++wcur > wmax)
        wmax = wcur;
    return n;
}

int getrbuf()
{
    if (rbufnum == 0)
        return -1;
    if (rbufnum < 0)
        return -2;
    int i = unusedslot(rbufuse);
    if (i < 0) {
        rbufnum = 0;
        return -3;
    }
    rbufuse[i] = 1;
    rbufnum--;
    clearslot(&r_pkt[i]);
    if (receiving() && ++wcur > wmax)
        wmax = wcur;
    return i;
}

int freesbuf(int n)
{
    if (n < 0 || n >= NSEQ || sseqtbl[n] < 0)
        return -1;
    int i = sseqtbl[n];
    sseqtbl[n] = -1;
    sbufnum++;
    sbufuse[i] = 0;
    if (sending() && wcur > 0)
        wcur--;
    clearslot(&s_pkt[i]);
    return 1;
}

int freerbuf(int i)
{
    if (i < 0 || i >= wslots || i >= MAXWS)
        return -1;
    int seq = r_pkt[i].pk_seq;
    if (seq >= 0 && seq < NSEQ && rseqtbl[seq] == i)
        rseqtbl[seq] = -1;
    if (rbufuse[i]) {
        rbufuse[i] = 0;
        rbufnum++;
        if (receiving() && wcur > 0)
            wcur--;
    }
    clearslot(&r_pkt[i]);
    return 1;
}

void freerpkt(int n)
{
    if (n >= 0 && n < NSEQ && rseqtbl[n] >= 0)
        freerbuf(rseqtbl[n]);
}

int chkwin(int n, int lo, int s)
{
    if (n < 0 || n >= NSEQ || lo < 0 || lo >= NSEQ)
        return -2;
    if ((n - lo + NSEQ) % NSEQ < s)
        return 0;
    int below = (lo - n + NSEQ) % NSEQ;
    if (below >= 1 && below <= s)
        return 1;
    return -1;
}

int dofast()
{
    wslotr = 30;
    urpsiz = adjpkl(4000, 30, QZ_PKTBUFSIZ);
    ptab[0].rcv_pktlen = urpsiz;
    rpsiz = urpsiz < 95 ? urpsiz : 94;
    return setprefix(1);
}

// ---- Slot dumps for the debug log ----

// Writes one line to the debug log; a failed write closes the log.
static bool dumpline(const char *s)
{
    if (zsout(ZDFILE, s) < 0) {
        deblog = 0;
        return false;
    }
    return true;
}

// The text of a slot, at most 72 characters of it, bounded by the slot.
static bool dumptext(const unsigned char *p, int room)
{
    char line[96];
    if (!p)
        return dumpline("[(null pointer)]\n");
    int len = room > 0 ? static_cast<int>(strnlen(reinterpret_cast<const char *>(p), room)) : 0;
    if (len == 0)
        return dumpline("[(empty string)]\n");
    snprintf(line, sizeof line, "[%.*s%s]\n", len > 72 ? 72 : len, reinterpret_cast<const char *>(p),
             len > 72 ? "..." : "");
    return dumpline(line);
}

static int dumpslots(const char *title, pktinfo *tab, const int *use, int nfree, bool send)
{
    char line[128];
    if (!deblog || !tab)
        return 0;
    if (!dumpline(title) || !dumpline("slot inuse   address size  plen type seq retry\n"))
        return 0;
    for (int i = 0; i < wslots && i < MAXWS; i++) {
        if (!use[i])
            continue;
        const pktinfo &p = tab[i];
        snprintf(line, sizeof line, "%4d%6d%10ld%5d%6d%4c%5d%6d\n", i, use[i],
                 static_cast<long>(reinterpret_cast<intptr_t>(p.bf_adr)), p.bf_len, p.pk_len,
                 p.pk_typ, p.pk_seq, p.pk_rtr);
        if (!dumpline(line))
            return 0;
        bool ok;
        if (send)
            ok = dumptext(p.pk_adr, p.pk_adr ? static_cast<int>(p.bf_adr + p.bf_len - p.pk_adr) : 0);
        else
            ok = dumptext(p.bf_adr, p.bf_len);
        if (!ok)
            return 0;
    }
    snprintf(line, sizeof line, "free: %d, winlo: %d\n", nfree, winlo);
    dumpline(line);
    return 0;
}

int dumpsbuf()
{
    return dumpslots("SEND BUFFERS:\n", s_pkt, sbufuse, sbufnum, true);
}

int dumprbuf()
{
    return dumpslots("RECEIVE BUFFERS:\n", r_pkt, rbufuse, rbufnum, false);
}
