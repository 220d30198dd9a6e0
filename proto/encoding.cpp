// Data-field encoding and decoding: control, 8th-bit and repeat prefixes, locking
// shifts and text line ends; the general encoder getpkt, the binary fast path of
// sdata, encstr for strings, and the decoders decode and bdecode.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/files.h"
#include "sys/line.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int lsstate = 0;
int lsquote = 0;
int uflag = 0;
int memstr = 0;
unsigned char *memptr = nullptr;
int funcstr = 0;
bytesource funcptr = nullptr;
int cal_j = 0;
int rptn = 0;
int ccp = 0, ccu = 0;
int lastchar = 0;
unsigned char *xdbuf = nullptr;
int xdleft = 0;
int bytewise = 0;

// Calibration bytes: a fixed scramble of 0-255, so that runs are rare.
struct caltab {
    unsigned char t[256];
    constexpr caltab() : t()
    {
        unsigned x = 0x2545F491u;
        for (int i = 0; i < 256; i++) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            t[i] = static_cast<unsigned char>(x >> 11);
        }
    }
};
unsigned char cal_a[256] = {};

namespace {

constexpr caltab calinit;

int cur = 0;                   // the byte being encoded (kept in `t` between calls)
int rpt = 0;                   // encoder: run length minus one
unsigned char leftover[ENCMAX];
int nleft = 0;
int drain = 0;                 // end of file or cancellation reached with packets outstanding
int instr = 0;                 // getpkt runs for encstr

constexpr int SO = 14, SI = 15, DLE = 16;

void calready()
{
    static bool done = false;
    if (!done) {
        memcpy(cal_a, calinit.t, sizeof cal_a);
        done = true;
    }
}

// The next calibration byte after `prev`; -1 (and `first` -1) once `calibrate` bytes
// have been generated.
int calbyte(int prev)
{
    int b = -1;
    if (ffc >= calibrate) {
        first = -1;
        ffc--;
    } else {
        if (static_cast<int64_t>(cal_j) > ffc * 253)
            cal_j = cal_a[ffc & 0xFF];
        b = cal_a[cal_j & 0xFF];
        if (b == prev)
            b ^= 2;
    }
    ffc++;
    cal_j += static_cast<int>(ffc + 3);
    return b;
}

// One byte of the current source for getpkt: 0-255, -1 end, -2 input error, -3 no data yet.
int nextbyte(int xlate, int prev)
{
    int c;
    if (calibrate && !memstr) {
        return calbyte(prev);
    } else if (xlate && !binary && tcharset == 5) {
        c = zkanji(memstr ? qgetm : qgetf);
    } else if (memstr) {
        c = *memptr++;
        if (c == 0)
            return -1;
        return c & fmask;     // strings are neither counted nor checked
    } else if (funcstr) {
        c = funcptr();
        if (c < 0)
            return -1;
    } else if (xlate && !binary && xlatype == 3) {
        c = xgnbyte(cseqtab[tcharset], fcharset, nullptr);   // counts and checks itself
        if (c == -2)
            cxseen = 1;
        return c < 0 ? c : (c & fmask);
    } else {
        c = sndarray ? agnbyte() : zminchar();
    }
    if (c < 0) {
        if (c == -2)
            cxseen = 1;
        return c < -3 ? -2 : c;
    }
    ffc++;
    if (docrc && (what & 2))
        dofilcrc(c);
    if (xlate && !binary && sx)
        c = sx(c) & 0xFF;
    return c & fmask;
}

// Room for a data field in the send slot that holds `data`, or -1 when unknown.
int datacap()
{
    if (!s_pkt)
        return -1;
    for (int k = 0; k < MAXWS; k++)
        if (s_pkt[k].bf_adr && data == s_pkt[k].bf_adr + DATAOFF)
            return s_pkt[k].bf_len - DATAOFF - 8;   // check, end of line, Telnet byte, NUL
    return -1;
}

// The data-field limit: maxdata(), or less where the slot could not take one more
// encoding past it.
int fieldlimit()
{
    int limit = maxdata();
    int cap = datacap();
    if (cap >= 0 && limit > cap - ENCMAX)
        limit = cap - ENCMAX;
    return limit < 1 ? 1 : limit;
}

inline bool isctl7(int c)
{
    c &= 0x7F;
    return c < 32 || c == 127;
}

// The encoding of each byte when no shift, 8th-bit prefix, line end or repeat count is
// involved: 1 or 2 bytes (the second is stored either way, counted only when len is 2).
struct enctab {
    unsigned char len[256];
    unsigned char two[256][2];   // stored as one 2-byte move
    unsigned char pctl[256];     // 1: a control character sent prefixed (counted in ccp)
    unsigned char uctl[256];     // 1: a control character sent as it is (counted in ccu)
};
enctab btab;   // binary fast path
enctab ttab;   // the plain bytes of getpkt

// The bytes that go out as they are, for a 16-byte test: all bytes but those listed
// (those btab sends prefixed), or only the printable 7-bit ones but those listed (the
// prefix characters, for text). None when there are too many to list.
struct specials {
#if defined(__SSE2__)
    __m128i v[12];        // each byte value 16 times
#endif
    int n = -1;           // -1: too many, test each byte
    bool printable = false;
    void add(int c)
    {
#if defined(__SSE2__)
        if (n >= 0 && n < static_cast<int>(sizeof v / sizeof v[0])) {
            v[n++] = _mm_set1_epi8(static_cast<char>(c));
            for (int i = n; i % 4; i++)
                v[i] = v[0];   // whole groups of four, for anyof
            return;
        }
#endif
        (void)c;
        n = -1;
    }
};
specials bspec;

#if defined(__SSE2__)
// Which of the 16 bytes v are among those listed in sp: the tests in groups of four
// and their results joined as a tree, so that the step does not wait on a chain of
// one test after the other.
[[gnu::always_inline]] inline __m128i anyof(const specials &sp, __m128i v)
{
    auto four = [&](int i) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sp.v[i]), _mm_cmpeq_epi8(v, sp.v[i + 1])),
                            _mm_or_si128(_mm_cmpeq_epi8(v, sp.v[i + 2]), _mm_cmpeq_epi8(v, sp.v[i + 3])));
    };
    if (sp.n <= 0)
        return _mm_setzero_si128();
    __m128i a = four(0);
    if (sp.n > 4) {
        __m128i b = four(4);
        if (sp.n > 8)
            b = _mm_or_si128(b, four(8));
        a = _mm_or_si128(a, b);
    }
    return a;
}

// Of the 16-byte steps below: the bytes c, in[0] .. in[14] (returned) and in[0] ..
// in[15] (nx, the byte after each), all under the mask fm.
[[gnu::always_inline]] inline __m128i window16(int c, const unsigned char *in, int fm, __m128i &nx)
{
    nx = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    if (fm != 0xFF)
        nx = _mm_and_si128(nx, _mm_set1_epi8(static_cast<char>(fm)));
    return _mm_or_si128(_mm_slli_si128(nx, 1), _mm_cvtsi32_si128(c));
}
#endif

void mkspecials(const enctab &t, specials &sp)
{
    sp.n = 0;
    sp.printable = false;
    for (int c = 0; c < 256 && sp.n >= 0; c++)
        if (t.len[c] == 2)
            sp.add(c);
}

// Of the 16 bytes c, in[0] .. in[14] (all under the mask fm), stores all 16 at out and
// takes the run that goes out as they are: plain (sp), and not followed by the same
// byte when repeats is set. c becomes the byte after the run, in and size move past
// it. False when there is no such run (or no 16-byte test).
[[gnu::always_inline]] inline bool plainrun16(int &c, const unsigned char *&in, unsigned char *out, int &size,
                                              const specials &sp, bool repeats, int fm)
{
#if defined(__SSE2__)
    __m128i nx, v = window16(c, in, fm, nx);
    __m128i bad = anyof(sp, v);
    if (repeats)
        bad = _mm_or_si128(bad, _mm_cmpeq_epi8(v, nx));
    if (sp.printable) {
        __m128i good = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(31)), _mm_cmplt_epi8(v, _mm_set1_epi8(127)));
        bad = _mm_or_si128(bad, _mm_andnot_si128(good, _mm_set1_epi8(-1)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + size), v);
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(bad));
    int n = m ? __builtin_ctz(m) : 16;
    if (n == 0)
        return false;
    size += n;
    in += n;
    c = in[-1] & fm;
    return true;
#else
    (void)c, (void)in, (void)out, (void)size, (void)sp, (void)repeats, (void)fm;
    return false;
#endif
}

// The 16-byte step of the binary fast path: of the 16 bytes c, in[0] .. in[14] (all
// under the mask fm), stores each at out + size as its encoding in t, prefixed ones
// as their two bytes where they fall, and stops before a byte followed by the same
// byte when repeats is set (the caller counts the run). c becomes the byte after those
// taken, in and size move past them. The caller has 16 bytes at in and room for 32 at
// out + size; prefixed bytes are taken only when roomy: 32 bytes at in and room for 48.
// False when nothing was taken (or there is no 16-byte test).
[[gnu::always_inline]] inline bool encode16(int &c, const unsigned char *&in, unsigned char *out, int &size,
                                            const specials &sp, const enctab &t, bool repeats, int fm, bool roomy)
{
#if defined(__SSE2__)
    __m128i nx, v = window16(c, in, fm, nx);
    __m128i spec = anyof(sp, v);
    unsigned rep = repeats ? static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nx))) : 0;
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(spec));
    // Taken: the bytes before the first repeat; the prefixed ones among them go out
    // one by one between plain runs.
    int end = rep ? __builtin_ctz(rep) : 16;
    if (end == 0)
        return false;
    m &= (1u << end) - 1;
    if (m && !roomy)
        return false;
    unsigned char *o = out + size;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
    if (m) {
        // Stored where they go: each prefixed byte's two bytes, then the plain bytes
        // after it, 16 at a time (some to spare) loaded from the input itself, so that
        // nothing just stored is read back.
        const __m128i mask = _mm_set1_epi8(static_cast<char>(fm));
        int from = 0;
        while (m) {
            int j = __builtin_ctz(m);
            m &= m - 1;
            int b = j ? in[j - 1] & fm : c;
            o += j - from;
            std::memcpy(o, t.two[b], 2);
            o += t.len[b];
            from = j + 1;
            __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + j));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), fm != 0xFF ? _mm_and_si128(rest, mask) : rest);
        }
        o += end - from;
    } else {
        o += end;
    }
    size = static_cast<int>(o - out);
    in += end;
    c = in[-1] & fm;
    return true;
#else
    (void)c, (void)in, (void)out, (void)size, (void)sp, (void)t, (void)repeats, (void)fm;
    return false;
#endif
}

void mkenctab(enctab &t, bool ebqquote)
{
    for (int c = 0; c < 256; c++) {
        int c7 = c & 0x7F;
        t.pctl[c] = ctlp[c] ? 1 : 0;
        t.uctl[c] = !ctlp[c] && isctl7(c) ? 1 : 0;
        if (ctlp[c]) {
            t.len[c] = 2;
            t.two[c][0] = static_cast<unsigned char>(myctlq);
            t.two[c][1] = static_cast<unsigned char>(c ^ 64);
        } else if (c7 == myctlq || (rptflg && c7 == rptq) || (ebqquote && c7 == ebq)) {
            t.len[c] = 2;
            t.two[c][0] = static_cast<unsigned char>(myctlq);
            t.two[c][1] = static_cast<unsigned char>(c);
        } else {
            t.len[c] = 1;
            t.two[c][0] = static_cast<unsigned char>(c);
            t.two[c][1] = 0;
        }
    }
}

// Start of a new source (`first` 1): counters, carry-over and the first byte.
// 1 ready; 0 the source is empty (or failed at once); -3 no data yet.
int newsource(int xlate)
{
    uflag = (tcharset == 9 || tcharset == 10);
    if (!memstr && !funcstr)
        ffc = 0;
    nleft = 0;
    rpt = 0;
    lsstate = 0;
    mkenctab(ttab, ebqflg != 0);
    setxlatype(tcharset, fcharset);
    if (calibrate && !memstr) {
        calready();
        cur = cal_a[rand() & 0xFF];
        ffc++;
    } else {
        if (xlate && !binary && tcharset == 5)
            zkanjf();
        cur = nextbyte(xlate, -1);
    }
    if (cur == -3)
        return -3;
    if (cur < 0) {
        first = -1;
        return 0;
    }
    first = 0;
    return 1;
}

// Under locking shifts, a byte of the other state: a shift when that pays off or there
// is no 8th-bit prefix (false), else true: the 8th-bit prefix for this byte alone.
bool othershift(unsigned char *pre, int &npre, unsigned bit)
{
    if (ebqflg && !lslook(bit))
        return true;
    pre[npre++] = static_cast<unsigned char>(myctlq);
    pre[npre++] = bit ? 'N' : 'O';
    lsstate = bit ? 1 : 0;
    return false;
}

// Packet full: the encoding that passed the limit (from `from`) goes to the carry-over.
int cutfield(int size, int limit, int start, int mid)
{
    if (size > limit) {
        int from = (mid >= 0 && mid <= limit) ? mid : start;
        nleft = size - from;
        memcpy(leftover, data + from, nleft);
        size = from;
    }
    data[size] = '\0';
    return size;
}

// Only the carry-over of the last packet is left to send.
int carry()
{
    memcpy(data, leftover, nleft);
    int size = nleft;
    nleft = 0;
    data[size] = '\0';
    return size;
}

} // namespace

int lslook(unsigned int b)
{
    if (zincnt < 3)
        return 1;
    // zinptr[-1] is the byte just taken; the three after it follow.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(zinptr) - 1;
    unsigned int bit = b & 0x80;
    for (int i = 0; i < 4; i++)
        if ((p[i] & 0x80) != bit)
            return 0;
    return 1;
}

int getpkt(int, int xlate)
{
    if (!data)
        return -1;
    int limit = fieldlimit();
    int size = 0;
    if (first == 1) {
        int r = newsource(xlate);
        if (r <= 0)
            return r;
    }
    if (first == -1 && nleft == 0)
        return 0;
    memcpy(data, leftover, nleft);
    size = nleft;
    nleft = 0;
    if (first == -1) {
        data[size] = '\0';
        return size;
    }

    const bool text = !binary;
    const bool lines = text && !uflag && feol;
    const bool repeats = rptflg && !uflag;
    const bool plain = !lscapu;   // no shift state to follow
    const bool direct = !calibrate && !memstr && !funcstr && !sndarray &&
                        !(xlate && !binary && (tcharset == 5 || xlatype == 3));
    const bool crcsend = docrc && (what & 2);
    const xlbyte xsx = (xlate && !binary) ? sx : nullptr;
    // Runs of printable characters are taken 16 at a time when no translation is
    // involved and the line end is not one of them.
    specials tspec;
    tspec.n = 0;
    tspec.printable = true;
    tspec.add(myctlq);
    if (rptflg)
        tspec.add(rptq);
    if (ebqflg)
        tspec.add(ebq);
    const bool wide = !bytewise && tspec.n >= 0 && !xsx && !(lines && feol >= 32 && feol < 127);
    for (;;) {
        if (first < 0)
            break;
        if (direct && plain && first == 0 && rpt == 0 && zincnt > 0) {
            // Bytes taken straight from the file buffer while each is one table move:
            // not a line end, no 8th-bit prefix, not the start of a run longer than
            // two, and the field surely has room for two bytes each. They are counted
            // and checked as one block.
            int room = limit - size > 1 ? (limit - size - 1) / 2 : 0;
            const unsigned char *ip0 = reinterpret_cast<unsigned char *>(zinptr), *ip = ip0;
            const unsigned char *stop = ip + (zincnt < room ? zincnt : room);
            // Locals throughout: a store into the field could alias any global.
            unsigned char *const d = data;
            const int fe = lines ? feol : -1, hi = ebqflg ? 0x80 : 0x100, fm = fmask;
            int c = cur, np = 0, nu = 0;
            // A line end goes as CR LF, never in a run, as the general path writes it,
            // while the field stays below its limit after it (else that path cuts it).
            const int crlen = ctlp[13] ? 2 : 1, eollen = crlen + ttab.len[10];
            while (ip < stop && !(c & hi)) {
                if (c == fe) {
                    if (bytewise || size + eollen >= limit)
                        break;
                    if (ctlp[13]) {
                        d[size] = static_cast<unsigned char>(myctlq);
                        d[size + 1] = 'M';
                        np++;
                    } else {
                        d[size] = 13;
                        nu++;
                    }
                    memcpy(d + size + crlen, ttab.two[10], 2);
                    size += eollen;
                    np += ttab.pctl[10];
                    nu += ttab.uctl[10];
                    if (eollen > 2)
                        stop--;   // the room reckoned two bytes for each byte taken
                    c = (xsx ? (xsx(*ip) & 0xFF) : *ip) & fm;
                    ip++;
                    continue;
                }
                if (wide && stop - ip >= 16 && plainrun16(c, ip, d, size, tspec, repeats, fm))
                    continue;
                int nx = (xsx ? (xsx(*ip) & 0xFF) : *ip) & fm;
                if (repeats && nx == c) {
                    // A pair goes as two copies, counted once; a longer run takes
                    // the general path, which counts it.
                    if (stop - ip < 2)
                        break;
                    int nn = (xsx ? (xsx(ip[1]) & 0xFF) : ip[1]) & fm;
                    if (nn == c)
                        break;
                    ip += 2;
                    np += ttab.pctl[c];
                    nu += ttab.uctl[c];
                    memcpy(d + size, ttab.two[c], 2);
                    size += ttab.len[c];
                    memcpy(d + size, ttab.two[c], 2);
                    size += ttab.len[c];
                    c = nn;
                    continue;
                }
                ip++;
                np += ttab.pctl[c];
                nu += ttab.uctl[c];
                memcpy(d + size, ttab.two[c], 2);
                size += ttab.len[c];
                c = nx;
            }
            ccp += np;
            ccu += nu;
            cur = c;
            int took = static_cast<int>(ip - ip0);
            if (took) {
                ffc += took;
                if (crcsend)
                    crc16 = static_cast<int>(crcupd(crc16, ip0, took));
                zinptr += took;
                zincnt -= took;
            }
        }
        int next;
        if (direct && zincnt > 0) {
            // The plain file's next byte, as nextbyte takes it.
            zincnt--;
            next = *reinterpret_cast<unsigned char *>(zinptr++);
            ffc++;
            if (crcsend)
                dofilcrc(next);
            if (xsx)
                next = xsx(next) & 0xFF;
            next &= fmask;
        } else {
            next = nextbyte(xlate, cur);
        }
        if (next == -3) {
            // `cur` and a run counted so far wait for the next call.
            data[size] = '\0';
            return size ? size : -3;
        }
        if (next < 0)
            first = -1;
        int count = 0;
        if (repeats) {
            if (next == cur && first == 0 && !(lines && next == feol)) {
                if (++rpt < 94)
                    continue;
                count = 94;
                rptn += 94;
                rpt = 0;
            } else if (rpt >= 2) {
                count = rpt + 1;
                rptn += count;
                rpt = 0;
            }
        }

        if (plain && !count && !rpt && !(ebqflg && (cur & 0x80)) && !(lines && cur == feol)) {
            // Nothing but the byte and perhaps its control prefix: from the table.
            int c = cur, len = ttab.len[c];
            if (ctlp[c])
                ccp++;
            else if (isctl7(c))
                ccu++;
            int start = size;
            memcpy(data + size, ttab.two[c], 2);
            size += len;
            cur = next;
            if (size < limit)
                continue;
            if (memstr && instr) {
                data[size] = '\0';
                return size;
            }
            return cutfield(size, limit, start, -1);
        }
        int start = size, mid = -1;
        unsigned char pre[8];          // shifts and the CR of a line end: not doubled
        int npre = 0;
        int c = cur;
        bool eighth = false;           // the byte goes with the 8th-bit prefix
        bool covered = false;          // bit 7 dropped (prefixed or shifted)
        if (lines && c == feol) {
            if (lscapu && lsstate) {
                if (ebqflg) {
                    pre[npre++] = static_cast<unsigned char>(ebq);
                } else {
                    pre[npre++] = static_cast<unsigned char>(myctlq);
                    pre[npre++] = 'O';
                    lsstate = 0;
                }
            }
            if (ctlp[13]) {
                pre[npre++] = static_cast<unsigned char>(myctlq);
                pre[npre++] = 'M';
                ccp++;
            } else {
                pre[npre++] = 13;
                ccu++;
            }
            c = 10;
        }
        if (c & 0x80) {
            if (lscapu) {
                if (!lsstate)
                    eighth = othershift(pre, npre, 0x80);
                covered = true;
            } else if (ebqflg) {
                eighth = covered = true;
            }
            if (covered)
                c &= 0x7F;
        } else if (lscapu && lsstate) {
            eighth = othershift(pre, npre, 0);
        }
        unsigned char body[8];
        int nbody = 0;
        if (lscapu && (c & 0x7F) >= SO && (c & 0x7F) <= DLE) {
            body[nbody++] = static_cast<unsigned char>(myctlq);
            body[nbody++] = 'P';
        }
        int rstart = nbody;            // the repeat count is not written twice
        if (count) {
            body[nbody++] = static_cast<unsigned char>(rptq);
            body[nbody++] = static_cast<unsigned char>(tochar(count));
        }
        int rend = nbody;
        if (eighth)
            body[nbody++] = static_cast<unsigned char>(ebq);
        int c7 = c & 0x7F;
        if (ctlp[c & 0xFF]) {
            body[nbody++] = static_cast<unsigned char>(myctlq);
            c = ctl(c);
            ccp++;
        } else {
            if (isctl7(c))
                ccu++;
            if (c7 == myctlq || (rptflg && c7 == rptq) || (ebqflg && c7 == ebq))
                body[nbody++] = static_cast<unsigned char>(myctlq);
        }
        body[nbody++] = static_cast<unsigned char>(c);

        memcpy(data + size, pre, npre);
        size += npre;
        memcpy(data + size, body, nbody);
        size += nbody;
        if (rpt == 1) {
            mid = size;
            memcpy(data + size, body, rstart);
            memcpy(data + size + rstart, body + rend, nbody - rend);
            size += rstart + nbody - rend;
            rpt = 0;
        }
        if (size < limit) {
            cur = next;
            continue;
        }
        // The packet is full.
        cur = next;
        if (memstr && instr) {
            data[size] = '\0';
            return size;
        }
        return cutfield(size, limit, start, mid);
    }
    data[size] = '\0';
    return size;
}

int encstr(const char *s)
{
    if (!data)
        return -1;
    if (!s)
        s = "";
    int savmem = memstr;
    unsigned char *savptr = memptr;
    size_t len = strlen(s);
    memptr = reinterpret_cast<unsigned char *>(const_cast<char *>(s));
    memstr = 1;
    first = 1;
    instr = 1;
    data[0] = '\0';
    int r = getpkt(spsiz, 0);
    if (r >= 0 && memptr <= reinterpret_cast<const unsigned char *>(s) + len)
        r = -1;    // the string did not fit
    instr = 0;
    lsstate = 0;   // a string is one field of its own: what follows starts shifted in
    nleft = 0;
    memstr = savmem;
    memptr = savptr;
    first = 1;
    if (r < 0)
        data[0] = '\0';
    return r;
}

// A file header or a request may take the whole agreed length: slow start holds back
// only the data packets, and a long name cut to their first length could never be
// sent at all.
int enchdr(const char *s)
{
    int savsiz = spsiz;
    if (spmax > spsiz)
        spsiz = spmax;
    int r = encstr(s);
    spsiz = savsiz;
    return r;
}

// ---- Binary fast path ----

namespace {

// Input of the fast path: the input-file buffer. The hot loop keeps its own copies of
// the read position and end, so that stores into the data field (which may alias
// anything) do not force reloads; they meet here only at a refill.
struct fastin {
    const unsigned char *ip = nullptr, *iend = nullptr;
    const unsigned char *mark = nullptr;   // start of the bytes not yet counted and checked
    bool direct = true;                    // plain file: the buffer; else arrays and calibration

    void load()
    {
        ip = mark = reinterpret_cast<const unsigned char *>(zinptr);
        iend = (direct && zinptr && zincnt > 0) ? ip + zincnt : ip;
    }
    void store()
    {
        if (ip > mark) {
            ffc += ip - mark;
            if (docrc && (what & 2))
                crc16 = static_cast<int>(crcupd(crc16, mark, static_cast<int>(ip - mark)));
        }
        mark = ip;
        if (direct && zinptr) {
            zinptr = reinterpret_cast<char *>(const_cast<unsigned char *>(ip));
            zincnt = static_cast<int>(iend - ip);
        }
    }
    // The next byte when the buffer is used up (or not used): refill, array or calibration.
    int slow(int prev)
    {
        int c;
        store();
        if (calibrate) {
            c = calbyte(prev);
        } else {
            if (direct)
                zincnt = 0;
            c = direct ? zinfill() : agnbyte();
            if (c >= 0) {
                ffc++;
                if (docrc && (what & 2))
                    dofilcrc(c);
            }
        }
        load();
        if (c == -2)
            cxseen = 1;
        if (c < -3)
            c = -2;
        return c < 0 ? c : (c & fmask);
    }
};

} // namespace

int getpktb()
{
    if (!data)
        return -1;
    int limit = fieldlimit();
    fastin in;
    in.direct = !sndarray && !calibrate;
    if (first == 1) {
        ffc = 0;
        nleft = 0;
        rpt = 0;
        lsstate = 0;
        mkenctab(btab, false);
        mkspecials(btab, bspec);
        if (calibrate) {
            calready();
            (void)rand();
            cur = 0;
            first = 0;
        } else {
            cur = -3;   // read below
        }
    }
    if (first == 1 || (first == 0 && cur == -3)) {
        // No current byte yet (a new file, or the source had no data last time).
        in.load();
        cur = in.slow(-1);
        in.store();
        if (cur == -3)
            return nleft ? carry() : -3;
        if (cur < 0) {
            first = -1;
            return nleft ? carry() : 0;
        }
        first = 0;
    }
    if (first == -1)
        return nleft ? carry() : 0;
    memcpy(data, leftover, nleft);
    int size = nleft;
    nleft = 0;

    unsigned char *const d = data;
    const bool repeats = rptflg != 0;
    const bool wide = !bytewise && bspec.n >= 0;
    const unsigned char rq = static_cast<unsigned char>(rptq);
    const int fm = fmask;
    int saved = 0;   // bytes covered by repeat counts
    in.load();
    const unsigned char *ip = in.ip, *iend = in.iend;
    for (;;) {
        int c = cur;
        // Bytes that differ from the next one, while the field surely has room for
        // two bytes each: one table move per byte, no other test.
        {
            int room = limit - size > 1 ? (limit - size - 1) / 2 : 0;
            const unsigned char *stop = iend - ip > room ? ip + room : iend;
            if (repeats) {
                while (ip < stop) {
                    if (wide && stop - ip >= 16 &&
                        encode16(c, ip, d, size, bspec, btab, true, fm, stop - ip >= 24 && iend - ip >= 32))
                        continue;
                    int nx = *ip & fm;
                    if (nx == c)
                        break;
                    ip++;
                    memcpy(d + size, btab.two[c], 2);
                    size += btab.len[c];
                    c = nx;
                }
            } else {
                while (ip < stop) {
                    if (wide && stop - ip >= 16 &&
                        encode16(c, ip, d, size, bspec, btab, false, fm, stop - ip >= 24 && iend - ip >= 32))
                        continue;
                    int nx = *ip++ & fm;
                    memcpy(d + size, btab.two[c], 2);
                    size += btab.len[c];
                    c = nx;
                }
            }
        }
        int n = 1, next;
        for (;;) {
            if (ip < iend) {
                next = *ip++ & fm;
            } else {
                in.ip = ip;
                next = in.slow(c);
                ip = in.ip;
                iend = in.iend;
            }
            if (next != c || !repeats || n == 94)
                break;
            n++;
        }
        if (next < 0 && next != -3)
            first = -1;
        int start = size, mid = -1;
        int len = btab.len[c];
        if (n >= 3 || (n == 2 && (len == 2 || (size > 0 && d[size - 1] == c)))) {
            d[size++] = rq;
            d[size++] = static_cast<unsigned char>(tochar(n));
            saved += n;
            n = 1;
        }
        // Both bytes are always stored (the slot has room past the limit); the second
        // counts only for a prefixed byte, which keeps the loop free of that branch.
        memcpy(d + size, btab.two[c], 2);
        size += len;
        if (n == 2) {
            mid = size;
            memcpy(d + size, btab.two[c], 2);
            size += len;
        }
        cur = next;   // -3: no data now; the next call reads again
        if (size >= limit || next < 0) {
            in.ip = ip;
            in.store();
            rptn += saved;
            return cutfield(size, limit, start, mid);
        }
    }
}

int sdata()
{
    if (first == 1) {
        drain = 0;
    } else if (drain) {
        return winlo == pktnum ? -1 : 0;
    }
    const bool fast = binary && !parity && !ebqflg && !lscapu && !memstr && !funcstr;
    for (int budget = sbufnum; streaming ? budget >= 0 : budget > 0; budget--) {
        if (streaming) {
            pktnum = (pktnum + 1) % 64;
            winlo = pktnum;
        } else if (nxtpkt() < 0) {
            return 0;
        }
        if (chkint() < 0)
            return -9;
        if (cxseen || czseen) {
            if (wslots < 2)
                return -1;
            drain = 1;
            return 0;
        }
        int len = fast ? getpktb() : getpkt(spsiz, 1);
        if (len == -3) {
            len = 0;
        } else if (len == 0) {
            if (pktnum == winlo)
                return -1;
            drain = 1;
            return 0;
        } else if (len < 0) {
            return -2;
        }
        if (spack('D', pktnum, len, data) < 0) {
            (void)ttchk();
            return -2;
        }
        if (streaming)
            winlo = pktnum;
        int waiting = ttchkback();
        if (waiting < 0)
            return -2;
        if (waiting > bctu + 4)
            return 1;
    }
    return 1;
}

// ---- Decoding ----

namespace {

// What a control-prefixed byte stands for.
struct unqtab {
    unsigned char t[256];
    constexpr unqtab() : t()
    {
        for (int c = 0; c < 256; c++) {
            int c7 = c & 0x7F;
            t[c] = static_cast<unsigned char>((c7 >= 63 && c7 <= 95) ? (c ^ 64) : c);
        }
    }
};
constexpr unqtab unq;

// For the binary decoder, what each byte is: 0 plain, 1 an unprefixed control
// character, 2 or more a prefix (control; repeat when rq is not -1) that needs the
// full step. Built again only when the prefixes change.
const unsigned char *bkinds(int cq, int rq)
{
    static unsigned char kind[256];
    static int kcq = -2, krq = -2;
    if (cq != kcq || rq != krq) {
        for (int c = 0; c < 256; c++)
            kind[c] = static_cast<unsigned char>(isctl7(c) ? 1 : 0);
        kind[cq & 0xFF] = 2;
        if (rq >= 0)
            kind[rq & 0xFF] = 3;
        kcq = cq;
        krq = rq;
    }
    return kind;
}

inline bool crcwanted()
{
    return docrc && !xflg && !remfile;
}

// Writing failed: the transfer cannot go on.
int werror()
{
    czseen = 1;
    debug(F100, "decode write error", "", 0);
    return -1;
}

// Stores n copies of c in the output-file buffer.
int putrun(int c, int n)
{
    for (int i = 0; i < n; i++) {
        ffc++;
        if (crcwanted())
            dofilcrc(c);
        if (zmchout(c) < 0)
            return werror();
    }
    return 0;
}

} // namespace

namespace {
struct omapt;
bool tobuffer(bytesink fn);
template <bool Text> int filedecode(unsigned char *buf, const omapt &om);
const omapt &outmap(bool text, bool xlate);
} // namespace

static unsigned char *xdstart;   // start of the field being decoded

int zdstuff(int c)
{
    if (!xdbuf || !xdstart || xdbuf <= xdstart)
        return -1;   // no field is being decoded, or nothing of it was taken
    *--xdbuf = static_cast<unsigned char>(c);
    xdleft++;
    return 0;
}

int decode(unsigned char *buf, bytesink fn, int xlate)
{
    const bool tofile = fn == putfil;
    if (tofile && (cxseen || czseen || discard))
        return 0;
    if (tofile && !binary && tobuffer(fn) && xlatype != 3 && !(tcharset == 5 && fcharset != 30))
        return filedecode<true>(buf, outmap(true, xlate != 0));
    if (fn == putsrv && srvcmd && srvptr >= srvcmd && srvptr < srvcmd + srvcmdlen)
        *srvptr = '\0';   // an empty field leaves an empty command, not the last one
    if (!buf || rln <= 0)
        return 0;
    xdstart = buf;
    xdbuf = buf;
    xdleft = rln;
    const bool text = !binary;
    int r = 0;
    auto take = [](int &a) {
        if (xdleft <= 0)
            return false;
        a = *xdbuf++;
        xdleft--;
        return true;
    };
    while (xdleft > 0) {
        int a = 0, count = 0;
        (void)take(a);
        if (rptflg && a == rptq) {
            int n;
            if (!take(n))
                break;          // a field that ends inside a prefix: the rest is dropped
            count = unchar(n);
            rptn += count;
            if (!take(a))
                break;
        }
        int b8 = lsstate ? 0x80 : 0;
        bool eighth = false;
        if (ebqflg && a == ebq) {
            b8 ^= 0x80;
            eighth = true;
            if (!take(a))
                break;
        }
        if (a == ctlq) {
            if (!take(a))
                break;
            int a7 = a & 0x7F;
            if (a7 >= 63 && a7 <= 95) {
                a ^= 64;
                ccp++;
            }
        } else if (isctl7(a)) {
            ccu++;
        }
        if (lscapu) {
            int v = lsstate ? (a & 0x7F) : (a | b8);
            if (lsquote || (lsstate && eighth)) {
                lsquote = 0;
            } else if (v == DLE) {
                lsquote = 1;
                continue;
            } else if (v == SO) {
                lsstate = 1;
                continue;
            } else if (v == SI) {
                lsstate = 0;
                continue;
            }
        }
        a = (a | b8) & 0xFF;
        if (count == 0)
            count = 1;
        if (text) {
            if (tcharset != 9 && feol) {
                if (a == 13)
                    continue;
                if (a == 10)
                    a = feol;
            }
            if (xlatype == 1 && xlate && rx)
                a = rx(a) & 0xFF;
        }
        if (tofile) {
            if (calibrate) {
                ffc += count;
            } else if (text && xlatype == 3) {
                for (int i = 0; i < count; i++)
                    if (xpnbyte(a, tcharset, fcharset, putfil) < 0) {
                        r = werror();
                        goto done;
                    }
            } else if (text && tcharset == 5 && fcharset != 30) {
                for (int i = 0; i < count; i++) {
                    if (ffc == 0)
                        xkanjf();
                    ffc++;
                    if (crcwanted())
                        dofilcrc(a);
                    if (xkanji(a, putfil) < 0) {
                        r = werror();
                        goto done;
                    }
                }
            } else if (putrun(a & fmask, count) < 0) {
                r = -1;
                goto done;
            }
        } else if (calibrate) {
            ffc += count;
        } else {
            for (int i = 0; i < count; i++)
                if (fn(static_cast<char>(a & fmask)) < 0) {
                    r = -1;
                    goto done;
                }
        }
        lastchar = a;
    }
done:
    xdstart = nullptr;
    return r;
}

namespace {

// What each decoded byte becomes in the output file: the byte itself (masked), or in
// text mode with its line ends (CR dropped: -1, LF the file's end of line) and the
// byte translator applied. Built again only when what it depends on changes.
struct omapt {
    short v[256];
    bool plain;   // every byte stays itself, but CR may be dropped
};

const omapt &outmap(bool text, bool xlate)
{
    static omapt om;
    short *map = om.v;
    static bool made = false, mtext = false;
    static int mfeol = -1, mfm = -1, mts = -1;
    static xlbyte mrx = nullptr;
    xlbyte r = (text && xlate && xlatype == 1) ? rx : nullptr;
    if (!made || text != mtext || feol != mfeol || fmask != mfm || tcharset != mts || r != mrx) {
        for (int c = 0; c < 256; c++) {
            int a = c;
            if (text && tcharset != 9 && feol) {
                if (a == 13) {
                    map[c] = -1;
                    continue;
                }
                if (a == 10)
                    a = feol;
            }
            if (r)
                a = r(a) & 0xFF;
            map[c] = static_cast<short>(a & fmask);
        }
        om.plain = true;
        for (int c = 0; c < 256; c++)
            if (map[c] != c && !(c == 13 && map[c] == -1))
                om.plain = false;
        made = true;
        mtext = text;
        mfeol = feol;
        mfm = fmask;
        mts = tcharset;
        mrx = r;
    }
    return om;
}

#if defined(__SSE2__)
// The number of bits set in each byte value (without a library call for it).
struct onestab {
    unsigned char t[256];
    constexpr onestab() : t()
    {
        for (int i = 1; i < 256; i++)
            t[i] = static_cast<unsigned char>(t[i >> 1] + (i & 1));
    }
};
constexpr onestab ones;

// The 16-byte step of the file decoder. Of the 16 bytes at in (and in[16], the last
// prefix's byte), takes plain bytes and control-prefixed ones up to the first that is
// rq or stop (-1: none); the decoded bytes, masked with fm (text: a prefixed byte
// through omap, dropped when it maps to -1), go to out. The caller has avail bytes at
// in (17 or more) and room for as many at out; under 32, only the plain run before the
// first prefix is taken. The unprefixed control characters taken
// are added to nccu, the prefixed ones that change to nccp. Returns the bytes taken;
// *made is set to the bytes put out.
template <bool Text>
[[gnu::always_inline]] inline int decode16(const unsigned char *in, long avail, unsigned char *out, int cq, int rq,
                                           int stop, int fm, const short *omap, int &nccu, int &nccp, int *made)
{
    const __m128i mask = _mm_set1_epi8(static_cast<char>(fm));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    __m128i end = rq >= 0 ? _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(rq))) : _mm_setzero_si128();
    if (stop >= 0)
        end = _mm_or_si128(end, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(stop))));
    unsigned mc = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(cq)))));
    unsigned hits = mc | static_cast<unsigned>(_mm_movemask_epi8(end));
    __m128i x = _mm_and_si128(v, _mm_set1_epi8(0x7F));
    __m128i ctl = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(31)), x),
                               _mm_cmpeq_epi8(x, _mm_set1_epi8(127)));
    unsigned k = static_cast<unsigned>(_mm_movemask_epi8(ctl));
    if (fm != 0xFF)
        v = _mm_and_si128(v, mask);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
    if (!hits) {
        nccu += ones.t[k & 0xFF] + ones.t[k >> 8];
        *made = 16;
        return 16;
    }
    // The plain runs between prefixes, stored 16 bytes at a time from the input (so
    // that no store is read back); near the end, only the run before the first.
    if (avail < 32) {
        int j = __builtin_ctz(hits);
        k &= (1u << j) - 1;
        nccu += ones.t[k & 0xFF] + ones.t[k >> 8];
        *made = j;
        return j;
    }
    unsigned char *o = out;
    unsigned skip = 0;   // the prefixes and the bytes they prefix
    int from = 0;
    for (;;) {
        int j = hits ? __builtin_ctz(hits) : 16;
        if (from) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + from));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), fm != 0xFF ? _mm_and_si128(s, mask) : s);
        }
        o += j - from;
        from = j;
        if (j == 16 || !(mc >> j & 1))
            break;   // all taken, or a repeat prefix or stop byte that the caller takes
        int c = in[j + 1], u = unq.t[c];
        nccp += u != c;
        int d = Text ? omap[u] : (u & fm);
        *o = static_cast<unsigned char>(d);
        o += Text ? d >= 0 : 1;
        skip |= 3u << j;
        hits &= ~(3u << j);
        from = j + 2;
        if (from >= 16)
            break;
    }
    k &= ~skip & ((1u << (from < 16 ? from : 16)) - 1);
    nccu += ones.t[k & 0xFF] + ones.t[k >> 8];
    *made = static_cast<int>(o - out);
    return from;
}
#endif

// Decodes a field straight into the output-file buffer, for fields with no 8th-bit
// prefix and no shifts: control and repeat prefixes only, each byte through omap.
template <bool Text> int filedecode(unsigned char *buf, const omapt &om)
{
    // In binary mode the map is the byte under the mask: no look-up, nothing dropped.
    const short *omap = om.v;
    const int fm = fmask;
    auto out = [&](int c) { return Text ? omap[c] : (c & fm); };
    if (cxseen || czseen || discard)
        return 0;
    if (!buf || rln <= 0)
        return 0;
    const unsigned char *p = buf, *end = buf + rln;
    const bool rep = rptflg != 0, cal = calibrate != 0;
    const int rq = rptq, cq = ctlq;
    const bool crc = crcwanted();
    const unsigned char *kind = bkinds(cq, rep ? rq : -1);
    [[maybe_unused]] const bool wide = !bytewise && (Text ? om.plain : true);
    unsigned char *op = reinterpret_cast<unsigned char *>(zoutptr);
    unsigned char *ostart = op;
    unsigned char *oend = op + (zobufsize - zoutcnt);
    int64_t fc = 0;
    int nrpt = 0, nccp = 0, nccu = 0;
    int a = lastchar;
    // What is in the buffer since ostart goes to the counts, the CRC and zoutcnt.
    auto flush = [&]() {
        int n = static_cast<int>(op - ostart);
        if (crc && n > 0)
            crc16 = static_cast<int>(crcupd(crc16, ostart, n));
        zoutcnt += n;
        zoutptr = reinterpret_cast<char *>(op);
    };
    // The full buffer written out: false on a write error.
    auto dump = [&]() {
        flush();
        if (zoutdump() < 0)
            return false;
        op = ostart = reinterpret_cast<unsigned char *>(zoutptr);
        oend = op + (zobufsize - zoutcnt);
        return true;
    };
    int r = 0;
    while (p < end) {
        if (!cal) {
            // Plain bytes and control-prefixed ones, while the output buffer has room
            // for each (one out for one or two in); a repeat prefix, or a prefix that
            // ends the field, takes the full step below. A dropped byte (-1) is
            // stored but not kept.
            const unsigned char *stop = end - p < oend - op - 1 ? end : p + (oend - op - 1);
            const unsigned char *q = p;
            unsigned char *o0 = op;
            while (q < stop) {
#if defined(__SSE2__)
                if (wide && stop - q >= 17) {
                    // Sixteen at a time up to the first repeat prefix (or CR in text):
                    // plain bytes copied as they are, control-prefixed ones decoded.
                    int made;
                    int n = decode16<Text>(q, stop - q, op, cq, rep ? rq : -1, Text ? 13 : -1, fm, omap, nccu, nccp,
                                           &made);
                    q += n;
                    op += made;
                    if (n >= 16)
                        continue;
                }
#endif
                int k = kind[*q], v;
                if (k < 2) {
                    nccu += k;
                    v = out(*q++);
                } else if (k == 2 && end - q > 1) {
                    int b = q[1], u = unq.t[b];
                    nccp += u != b;
                    v = out(u);
                    q += 2;
                } else {
                    break;
                }
                *op = static_cast<unsigned char>(v);
                if constexpr (Text)
                    op += v >= 0;
                else
                    op++;
            }
            fc += op - o0;
            if (op > o0)
                a = op[-1];
            p = q;
            if (p >= end)
                break;
        }
        int c = *p++;
        int n = 1;
        if (rep && c == rq) {
            if (end - p < 2) {
                a = c;
                break;          // a field that ends inside a prefix
            }
            n = unchar(*p++);
            nrpt += n;
            if (n == 0)
                n = 1;
            c = *p++;
        }
        if (c == cq) {
            if (p >= end) {
                a = c;
                break;
            }
            int b = *p++;
            c = unq.t[b];
            nccp += c != b;
        } else {
            nccu += isctl7(c);
        }
        int v = out(c);
        if (v < 0)
            continue;
        fc += n;
        a = v;
        if (cal)
            continue;
        if (n == 1 && op + 1 < oend) {
            *op++ = static_cast<unsigned char>(v);
            continue;
        }
        while (n > 0) {
            int k = static_cast<int>(oend - op);
            if (k > n)
                k = n;
            memset(op, v, k);
            op += k;
            n -= k;
            if (op == oend && !dump()) {
                r = werror();
                goto done;
            }
        }
    }
    flush();
done:
    ffc += fc;
    rptn += nrpt;
    ccp += nccp;
    ccu += nccu;
    lastchar = a;
    return r;
}

// The field can go straight to the output-file buffer.
bool tobuffer(bytesink fn)
{
    return fn == putfil && zoutbuffer && !parity && !ebqflg && !lscapu;
}

} // namespace

int bdecode(unsigned char *buf, bytesink fn)
{
    if (!binary || !tobuffer(fn))
        return decode(buf, fn, 1);
    return filedecode<false>(buf, outmap(false, false));
}
