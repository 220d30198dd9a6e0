// Packets on the line: building and writing (spack), reading and checking
// (rpack), the four block checks, parity, and the packet log.
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#include "core/limits.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

int mystch = 1, stchr = 1;
int pktpaus = 0;
int sndtyp = 0, spktl = 0, rpktl = 0;
unsigned char *recpkt = nullptr, *rdatap = nullptr;
int rln = -1, rsn = -1, maxsend = 0, dontsend = 0;
int spackets = 0, rpackets = 0, retrans = 0, autopar = 0;
int64_t flco = 0, flci = 0, tlco = 0, tlci = 0;

// ---- Block checks ----

namespace {

// CRC-16 of one nibble run through the eight shifts of a byte (reflected 0x8408):
// crcta for the nibble in the high half of the byte, crctb for the low half.
constexpr unsigned crcnib(unsigned v)
{
    for (int i = 0; i < 8; i++)
        v = (v & 1) ? (v >> 1) ^ 0x8408 : v >> 1;
    return v;
}
// One step of a byte is crcta[high nibble] ^ crctb[low nibble]; the two are joined
// into one 256-entry table (slice[0]), and slice[k] is a byte followed by k zero bytes,
// so that eight bytes are taken with eight independent look-ups.
struct crctabs {
    unsigned short a[16], b[16], slice[8][256];
    constexpr crctabs() : a(), b(), slice()
    {
        for (unsigned i = 0; i < 16; i++) {
            a[i] = static_cast<unsigned short>(crcnib(i << 4));
            b[i] = static_cast<unsigned short>(crcnib(i));
        }
        for (unsigned i = 0; i < 256; i++)
            slice[0][i] = static_cast<unsigned short>(a[i >> 4] ^ b[i & 15]);
        for (int k = 1; k < 8; k++)
            for (unsigned i = 0; i < 256; i++)
                slice[k][i] = static_cast<unsigned short>((slice[k - 1][i] >> 8) ^
                                                          slice[0][slice[k - 1][i] & 0xFF]);
    }
};
constexpr crctabs crct;
static_assert(crct.a[1] == 4225 && crct.a[2] == 8450 && crct.b[1] == 4489 && crct.b[2] == 8978);

// Arithmetic sum of the bytes, eight at a time: each 64-bit word is split into four
// 16-bit lanes of byte pairs (at most 510 each), which cannot overflow within a block
// of 128 words.
unsigned bytesum(const unsigned char *buf, int len)
{
    constexpr uint64_t lanes = 0x00FF00FF00FF00FFull;
    unsigned s = 0;
    int i = 0;
    while (len - i >= 8) {
        uint64_t acc = 0;
        int words = (len - i) / 8;
        if (words > 128)
            words = 128;
        for (int w = 0; w < words; w++, i += 8) {
            uint64_t v;
            memcpy(&v, buf + i, 8);
            acc += (v & lanes) + ((v >> 8) & lanes);
        }
        acc = (acc & 0x0000FFFF0000FFFFull) + ((acc >> 16) & 0x0000FFFF0000FFFFull);
        s += static_cast<unsigned>((acc & 0xFFFFFFFFu) + (acc >> 32));
    }
    for (; i < len; i++)
        s += buf[i];
    return s;
}

// Even-parity form of each 7-bit value: bit 8 set when the value has an odd number of ones.
struct partab {
    unsigned char t[128];
    constexpr partab() : t()
    {
        for (int i = 0; i < 128; i++) {
            int ones = 0;
            for (int b = i; b; b >>= 1)
                ones += b & 1;
            t[i] = static_cast<unsigned char>((ones & 1) ? (i | 0x80) : i);
        }
    }
};
constexpr partab p_tbl;

// The line speaks Telnet: a Telnet client connection, or serving Telnet on standard input.
bool telnetline()
{
    return (network && ttnproto == 1) || (!local && sstelnet);
}

} // namespace

int chk1(const unsigned char *buf, int len)
{
    unsigned s = bytesum(buf, len);
    return static_cast<int>((s + ((s & 0xC0) >> 6)) & 0x3F);
}

int chk2(const unsigned char *buf, int len)
{
    unsigned s = bytesum(buf, len);
    return static_cast<int>(s & 0xFFF);
}

unsigned int chk3(const unsigned char *buf, int len)
{
    return crcupd(0, buf, len);
}

#if defined(__x86_64__)
namespace {

// x^n modulo the CRC polynomial x^16 + x^12 + x^5 + 1, placed as a reflected 64-bit
// operand of a carry-less multiply (degree d in bit 63 - d).
constexpr uint64_t xpowmod(int n)
{
    unsigned r = 1;
    for (int i = 0; i < n; i++) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x11021;
    }
    uint64_t v = 0;
    for (int d = 0; d < 16; d++)
        if ((r >> d) & 1)
            v |= 1ull << (63 - d);
    return v;
}

// x times k (the two halves of k for the two halves of x), plus next.
[[gnu::target("pclmul,sse2")]] inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC of a long block by folding: 16-byte pieces are multiplied forward by x^(distance)
// modulo the polynomial and added to the piece that far on, four pieces abreast, until
// 16 bytes are left with the same remainder; those go through the table. The reflected
// product of two reflected operands lands one bit low, hence each power one less.
// Takes len - len % 16 bytes (len at least 64); returns the CRC over them.
[[gnu::target("pclmul,sse2")]] unsigned crcfold(unsigned crc, const unsigned char *buf, int len)
{
    constexpr uint64_t k575 = xpowmod(575), k511 = xpowmod(511), k191 = xpowmod(191), k127 = xpowmod(127);
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(k511), static_cast<long long>(k575));
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(k127), static_cast<long long>(k191));
    auto at = [&](int off) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + off)); };
    // The starting value enters as the first two message bytes would.
    __m128i x0 = _mm_xor_si128(at(0), _mm_cvtsi32_si128(static_cast<int>(crc))), x1 = at(16), x2 = at(32),
            x3 = at(48);
    int i = 64;
    for (; len - i >= 64; i += 64) {
        x0 = fold(x0, k512, at(i));
        x1 = fold(x1, k512, at(i + 16));
        x2 = fold(x2, k512, at(i + 32));
        x3 = fold(x3, k512, at(i + 48));
    }
    __m128i x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
    for (; len - i >= 16; i += 16)
        x = fold(x, k128, at(i));
    unsigned char rest[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rest), x);
    return crcupd(0, rest, 16);
}

// Asked of the processor itself on first use: the compiler's own feature test brings
// in a constructor that queries every feature at each start, and in a virtual machine
// each query is a trap.
bool haveclmul()
{
    static const bool yes = [] {
        unsigned a, b, c, d;
        return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL);
    }();
    return yes;
}

} // namespace
#endif

unsigned int crcupd(unsigned int crc, const unsigned char *buf, int len)
{
    crc &= 0xFFFF;
#if defined(__x86_64__)
    if (len >= 128 && haveclmul()) {
        int whole = len - len % 16;
        crc = crcfold(crc, buf, whole);
        buf += whole;
        len -= whole;
    }
#endif
    int i = 0;
    for (; len - i >= 8; i += 8) {
        uint64_t v;
        memcpy(&v, buf + i, 8);
        if constexpr (std::endian::native == std::endian::big)
            v = __builtin_bswap64(v);
        v ^= crc;
        crc = crct.slice[7][v & 0xFF] ^ crct.slice[6][(v >> 8) & 0xFF] ^
              crct.slice[5][(v >> 16) & 0xFF] ^ crct.slice[4][(v >> 24) & 0xFF] ^
              crct.slice[3][(v >> 32) & 0xFF] ^ crct.slice[2][(v >> 40) & 0xFF] ^
              crct.slice[1][(v >> 48) & 0xFF] ^ crct.slice[0][v >> 56];
    }
    for (; i < len; i++)
        crc = (crc >> 8) ^ crct.slice[0][(crc ^ buf[i]) & 0xFF];
    return crc & 0xFFFF;
}

// Parity of the line applied to one byte of a packet.
static inline unsigned char parbyte(unsigned char b, int par)
{
    switch (par) {
    case 'e': return p_tbl.t[b & 0x7F];
    case 'm': return static_cast<unsigned char>(b | 0x80);
    case 'o': return static_cast<unsigned char>(p_tbl.t[b & 0x7F] ^ 0x80);
    case 's': return static_cast<unsigned char>(b & 0x7F);
    default: return b;
    }
}

int dopar(int c)
{
    if (parity == 0)
        return c;
    if (network && ttnproto == 1 && telopt_states[TELOPT_BINARY].me)
        return c;
    if (!local && sstelnet)
        return c;
    return parbyte(static_cast<unsigned char>(c & 0x7F), parity);   // space and unknown codes: 7 bits
}

int parchk(const unsigned char *buf, int start, int n)
{
    if (n <= 4 || (buf[0] & 0x7F) != start)
        return -1;
    int high = 0;
    for (int i = 0; i < 4; i++)
        high += (buf[i] & 0x80) ? 1 : 0;
    if (high == 0)
        return 0;
    if (high == 4)
        return 'm';
    auto even = [&](int i) { return buf[i] == p_tbl.t[buf[i] & 0x7F]; };
    if (even(0))
        return (even(1) && even(2) && even(3)) ? 'e' : -1;
    return (!even(1) && !even(2) && !even(3)) ? 'o' : -1;
}

// ---- The packet log ----

int pktlogline(char *out, int size, int dir, int seq, const unsigned char *text, int len)
{
    int n = seq < 0 ? snprintf(out, size, "%c-xx-%02d-", dir, gtimer() % 60)
                    : snprintf(out, size, "%c-%02d-%02d-", dir, seq, gtimer() % 60);
    if (n < 0 || n >= size)
        return -1;
    if (!text)
        text = reinterpret_cast<const unsigned char *>("");
    if (len <= 0)
        len = static_cast<int>(strlen(reinterpret_cast<const char *>(text)));
    if (len > 0 && (text[0] < 32 || (text[0] >= 128 && text[0] < 160))) {
        int k = snprintf(out + n, size - n, "%s", dbchr(text[0]));
        if (k < 0 || k >= size - n)
            return -1;
        n += k;
        text++;
        len--;
    }
    if (len + 2 > size - n)        // the text, the line end and the NUL
        return -1;
    memcpy(out + n, text, len);
    n += len;
    out[n++] = '\n';
    out[n] = '\0';
    return n;
}

// Where the password of a REMOTE LOGIN packet starts in its encoded data d (n bytes),
// or -1 when it is no such packet: after the command letter and the user field.
static int loginsecret(int dir, const unsigned char *d, int n)
{
    if (n < 2 || d[0] != 'I')
        return -1;
    int q = dir == 's' ? myctlq : ctlq;
    int i = 1;
    // One decoded character at a time: repeat, 8-bit and control prefixes.
    auto next = [&](int &count) -> int {
        count = 1;
        if (i >= n)
            return -1;
        int c = d[i++];
        if (rptflg && c == rptq && i + 1 < n) {
            count = unchar(d[i++]);
            c = d[i++];
        }
        if (ebqflg && c == ebq && i < n)
            c = d[i++] | 128;
        if ((c & 127) == q && i < n)
            c = d[i++];
        return c;
    };
    int count = 0;
    int c = next(count);
    if (c < 0)
        return -1;
    for (int left = unchar(c & 127); left > 0 && i < n;) {
        next(count);
        left -= count > 0 ? count : 1;
    }
    return i < n ? i : -1;
}

void logpkt(int dir, int seq, const unsigned char *text, int len)
{
    // Big enough for the longest packet the protocol allows, with its prefix.
    static char line[QZ_PKTLOGLINE];
    if (!pktlog || chkfn(ZPFILE) < 1)
        return;
    if (len > QZ_PKTLOGMAX)
        len = QZ_PKTLOGMAX;                // a damaged read can claim more; its tail is noise
    // A login's password never reaches the log: it is masked from its field on.
    unsigned char masked[QZ_PKTLOGMAX + 1];
    if ((dir == 's' || dir == 'r') && text && len > 4 && text[0] < 32 && text[3] == 'G') {
        int doff = text[1] == ' ' ? 7 : 4;
        int dlen = len - doff - bctl;
        int at = dlen > 0 ? loginsecret(dir, text + doff, dlen) : -1;
        if (at >= 0) {
            memcpy(masked, text, static_cast<size_t>(len));
            memset(masked + doff + at, '*', static_cast<size_t>(dlen - at));
            text = masked;
        }
    }
    int n = pktlogline(line, sizeof line, dir, seq, text, len);
    if (n < 0 || zsoutx(ZPFILE, line, n) < 0)
        pktlog = 0;
}

static void logev(int dir, int seq, const char *text)
{
    logpkt(dir, seq, reinterpret_cast<const unsigned char *>(text), 0);
}

// ---- Building and sending ----

// Appends the block check of type t over len bytes at p to out; the characters written.
static int putchk(unsigned char *out, const unsigned char *p, int len, int t)
{
    switch (t) {
    case 1:
        out[0] = static_cast<unsigned char>(tochar(chk1(p, len)));
        return 1;
    case 2:
    case 4: {
        int s = chk2(p, len);
        int base = t == 4 ? 33 : 32;   // type B never sends a blank
        out[0] = static_cast<unsigned char>(((s >> 6) & 0x3F) + base);
        out[1] = static_cast<unsigned char>((s & 0x3F) + base);
        return 2;
    }
    case 3: {
        unsigned c = chk3(p, len);
        out[0] = static_cast<unsigned char>(tochar((c >> 12) & 0x0F));
        out[1] = static_cast<unsigned char>(tochar((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(tochar(c & 0x3F));
        return 3;
    }
    default:
        return 0;
    }
}

// The send slot whose buffer holds the data field, or null.
static const pktinfo *dataslot(int n)
{
    if (!data)
        return nullptr;
    if (data == s_spare.bf_adr + DATAOFF)
        return &s_spare;
    if (!s_pkt)
        return nullptr;
    int k = sseqtbl[n];
    if (k >= 0 && data == s_pkt[k].bf_adr + DATAOFF)
        return &s_pkt[k];
    for (k = 0; k < MAXWS; k++)
        if (s_pkt[k].bf_adr && data == s_pkt[k].bf_adr + DATAOFF)
            return &s_pkt[k];
    return nullptr;
}

int spack(int type, int n, int len, unsigned char *src)
{
    if (n < 0 || n >= NSEQ || len < 0 || len + bctl > 94 * 95 + 94)
        return -1;
    const pktinfo *slot = dataslot(n);
    // Header in front of the data, check, end of line, a Telnet byte and a NUL behind it.
    if (!slot || DATAOFF + len + 3 + 3 > slot->bf_len) {
        debug(F111, "spack", "packet does not fit its slot", len);
        return -1;
    }
    bool ext = len + bctl > 92;
    unsigned char *pkt = ext ? data - 7 : data - 4;
    int sk = sseqtbl[n];
    if (sk >= 0) {
        s_pkt[sk].pk_adr = pkt;
        s_pkt[sk].pk_seq = n;
        s_pkt[sk].pk_typ = type;
    }

    spktl = 0;
    pkt[0] = static_cast<unsigned char>(mystch);
    pkt[2] = static_cast<unsigned char>(tochar(n));
    pkt[3] = static_cast<unsigned char>(type);
    if (ext) {
        int x = len + bctl;
        pkt[1] = static_cast<unsigned char>(tochar(0));
        pkt[4] = static_cast<unsigned char>(tochar(x / 95));
        pkt[5] = static_cast<unsigned char>(tochar(x % 95));
        pkt[6] = static_cast<unsigned char>(tochar(chk1(pkt + 1, 5)));
    } else {
        pkt[1] = static_cast<unsigned char>(tochar(len + bctl + 2));
    }
    if (src != data && len > 0)
        memmove(data, src, len);
    data[len] = '\0';

    unsigned char *p = data + len;
    p += putchk(p, pkt + 1, static_cast<int>(data - pkt) - 1 + len, bctu);
    int chkend = static_cast<int>(p - pkt);
    *p++ = static_cast<unsigned char>(seol);
    if (!dontsend) {
        if (seol == 13 && telnetline()) {
            int mode = telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm;
            if (mode == 1)
                *p++ = '\0';
            else if (mode == 2)
                *p++ = '\n';
        }
        logpkt('s', n, pkt, chkend);
    }
    int total = static_cast<int>(p - pkt);
    *p = '\0';
    if (parity)
        for (int i = 0; i < total; i++)
            pkt[i] = parbyte(pkt[i], parity);

    if (pktpaus)
        msleep(pktpaus);
    int r = 0;
    if (npad && !dontsend)
        r = ttol(padbuf, npad);
    if (timint > 0) {
        int t = type == 'N' ? (n == 0 ? 63 : n - 1) : n;
        srttbl[t] = gtimer();
    }
    spktl = total;
    if (sk >= 0)
        s_pkt[sk].pk_len = spktl;
    if (dontsend) {
        sndtyp = type;
    } else {
        if (r >= 0) {
            // Streamed data goes out several packets to a write; a pause or padding
            // between packets needs each on its own.
            bool gather = streaming && type == 'D' && !pktpaus && !npad;
            r = gather ? ttolq(pkt, spktl) : ttol(pkt, spktl);
        }
        if (r < 0) {
            if (r == -1 && errno == ETIMEDOUT && !epktsent) {
                // The line took nothing for as long as an answer is waited for: the
                // peer is there but does not read. The transfer ends as it does for a
                // peer that stops answering, without an error packet the line has no
                // room for.
                const char *why = streaming ? "Transmission error on reliable link." : "Too many retries";
                if (dshown())
                    qzscreen(9, 0, 0, why);
                epktsent = 1;
                snprintf(epktmsg, sizeof epktmsg, "%s", why);
            }
            if (local && r < -1) {
                qzscreen(5, 4, 0, "FAILED: Connection lost");
                epktsent = 1;
                fatalio = 1;
                dologend();
                snprintf(epktmsg, sizeof epktmsg, "%s", "Connection lost");
            }
            return r;
        }
        if (spktl > maxsend)
            maxsend = spktl;
        sndtyp = type;
        spackets++;
        flco += spktl;
        tlco += spktl;
    }
    if (local && !backgrd && fdispla && !(fdispla == 4 && (type == 'D' || type == 'Y')))
        qzscreen(7, type, n, reinterpret_cast<char *>(pkt));
    return spktl;
}

// ---- Reading and checking ----

static int rejected(int k, int seq, const char *why, const char *msg)
{
    freerbuf(k);
    logev('r', seq, why);
    if (local && !backgrd && fdispla)
        qzscreen(7, '%', 0, msg);
    return 'Q';
}

int rpkchk(int k, int n)
{
    if (!r_pkt || k < 0 || k >= MAXWS || !r_pkt[k].bf_adr)
        return -1;
    unsigned char *buf = r_pkt[k].bf_adr;
    int size = r_pkt[k].bf_len;
    if (n > size - 1)
        n = size - 1;
    if (n < 0)
        n = 0;
    recpkt = rdatap = buf;
    rln = rsn = -1;
    rpktl = n;
    flci += n;
    tlci += n;
    rpackets++;

    // Header: MARK LEN SEQ TYPE, and LENX1 LENX2 HCHECK in the extended form.
    if (n < 5)
        return rejected(k, -1, "<crunched:len>", "Bad packet length");
    bool ext = buf[1] == ' ';
    int doff;
    if (ext) {
        if (n < 8 || buf[6] != tochar(chk1(buf + 1, 5)))
            return rejected(k, -1, "<crunched:hdr>", "Bad packet header");
        rln = unchar(buf[4]) * 95 + unchar(buf[5]) - bctl;
        doff = 7;
    } else {
        int lv = unchar(buf[1]);
        if (lv < 3)
            return rejected(k, -1, "<crunched:len>", "Bad packet length");
        rln = lv - bctl - 2;
        doff = 4;
    }
    rsn = unchar(buf[2]);
    int shown = doff + rln + bctl;
    logpkt('r', rsn, buf, shown < 1 ? 1 : shown > n ? n : shown);
    if (rsn > 63)
        return rejected(k, -1, "<crunched:seq>", "Bad sequence number");
    int type = buf[3];
    // Packet types are upper-case letters; lower-case ones are the state machine's own
    // inputs, and Q and T are this reader's codes for a damaged packet and a time-out.
    if (type < 'A' || type > 'Z' || type == 'Q' || type == 'T')
        return rejected(k, rsn, "<crunched:type>", "Bad packet type");
    if (type == sndtyp || (type == 'N' && nakstate)) {
        freerbuf(k);
        logev('#', rsn, "<echo:ignored>");
        return 'e';
    }

    int chklen = bctl;
    if (type == 'S' || type == 'I')
        chklen = 1;                     // parameters are always checked with one character
    else if (type == 'N')
        chklen = ext ? -2 : unchar(buf[1]) - 2;
    rln += bctl - chklen;

    int end = doff + rln;               // where the check begins
    if (end > size - 1)
        return rejected(k, rsn, "<overflow>", "Bad packet length");
    if (rln < 0 || chklen < 0 || end + chklen > n)
        return rejected(k, rsn, "<crunched:len>", "Bad packet length");
    unsigned char cks[3] = {0, 0, 0};
    if (chklen >= 1 && chklen <= 3)
        memcpy(cks, buf + end, chklen);
    buf[end] = '\0';

    unsigned char want[3];
    int span = end - 1;                 // LEN through the last data byte
    const char *tag, *msg = "Checksum error";
    switch (chklen) {
    case 1: tag = "<crunched:chk1>"; putchk(want, buf + 1, span, 1); break;
    case 2:
        tag = bctu == 4 ? "<crunched:chkb>" : "<crunched:chk2>";
        putchk(want, buf + 1, span, bctu == 4 ? 4 : 2);
        break;
    case 3: tag = "<crunched:chk3>"; msg = "CRC error"; putchk(want, buf + 1, span, 3); break;
    default:
        freerbuf(k);
        logev('r', rsn, "<crunched:chkx>");
        if (local && !backgrd && fdispla)
            qzscreen(7, '%', 0, "(crunched)");
        return 'Q';
    }
    if (memcmp(want, cks, chklen) != 0) {
        bool ok = false;
        if (type == 'E' && chklen > 1) {
            // An error packet may come with a one-character check whatever was agreed.
            buf[end] = cks[0];
            int xend = end + chklen - 1;
            buf[xend] = '\0';
            if (tochar(chk1(buf + 1, xend - 1)) == cks[chklen - 1]) {
                ok = true;
                rln += chklen - 1;
            }
        }
        if (!ok)
            return rejected(k, rsn, tag, msg);
    }

    int old = rseqtbl[rsn];
    int rtr = 0;
    if (old >= 0 && old != k) {
        retrans++;
        logev('r', rsn, "<duplicate>");
        rtr = r_pkt[old].pk_rtr + 1;
        freerbuf(old);
    }
    if (timint > 0)
        rrttbl[rsn] = gtimer();
    rseqtbl[rsn] = k;
    r_pkt[k].pk_seq = rsn;
    r_pkt[k].pk_typ = type;
    r_pkt[k].pk_rtr = rtr;
    r_pkt[k].pk_adr = rdatap = buf + doff;
    r_pkt[k].pk_len = rln;
    if (local && !backgrd && fdispla && !(fdispla == 4 && (type == 'D' || sndtyp == 'D')))
        qzscreen(7, type, rsn, reinterpret_cast<char *>(buf));
    return type;
}

int rpack()
{
    if (chkint() < 0)
        return 'z';
    int k = getrbuf();
    if (k < 0)
        return -1;
    unsigned char *buf = r_pkt[k].bf_adr;
    int size = r_pkt[k].bf_len;
    recpkt = rdatap = buf;
    buf[0] = '\0';
    rln = rsn = -1;

    int n;
    if (qsbuf[0]) {
        // A packet the recogniser collected from terminal data.
        n = static_cast<int>(strnlen(reinterpret_cast<char *>(qsbuf), QSBUFSIZ - 1));
        if (n > size - 1)
            n = size - 1;
        memcpy(buf, qsbuf, n);
        qsbuf[0] = '\0';
    } else {
        // Streaming runs without time-outs between packets, but a link that stays
        // silent much longer than a time-out is dead: waiting on would hang.
        if (streaming)
            rcvtimo = rtimo > 0 ? (rtimo > INT_MAX / 4 ? INT_MAX : 4 * rtimo) : 0;
        else if (timint == 0)
            rcvtimo = 0;
        n = ttinl(buf, size - 1, rcvtimo, turn ? turnch : eol, stchr, turn);
        if (parity && parity != 's' && ttprty) {
            if (ttprty != parity)
                autopar = 1;
            parity = ttprty;
        }
        if (streaming && sndtyp == 'D' && n == 0) {
            freerbuf(k);
            return 'Y';
        }
        if (n < 0) {
            freerbuf(k);
            if (n == -1) {
                if (nakstate && local && !backgrd && fdispla)
                    qzscreen(7, 'T', winlo, "");
                logev('r', -1, "<timeout>");
                if (flow == 1) {
                    static const unsigned char xon[1] = {17};
                    ttol(xon, 1);   // in case our XOFF was lost
                }
                return 'T';
            }
            if (n == -2)
                interrupted = 1;
            else if (n == -3)
                fatalio = 1;
            return n;
        }
    }
    return rpkchk(k, n);
}
