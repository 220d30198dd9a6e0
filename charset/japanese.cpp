// The Japanese encodings: Shift-JIS and EUC-JP arithmetic, Shift-JIS to and from UCS-2,
// the JIS7 reader, and the Kanji converters of transfers with the Japanese EUC set.
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"

// Converts Japanese text between Shift-JIS, EUC-JP, JIS7 and UCS-2, with EUC as the common form
// for transfers. On sending, zkanji reads the file set named by fcharset and hands out EUC bytes
// one at a time; on receiving, xkanji collects EUC bytes and writes that file set to a sink. Bytes
// that belong to a character already begun wait in static queues and one-byte push-backs, so
// zkanjf and xkanjf must run before a new stream. The pair arithmetic and Unicode lookups hold no
// state and also serve the streams that go through UCS-2.
uint16_t sj_to_eu(uint16_t sj)
{
    unsigned h = sj >> 8, l = sj & 0xff;
    if ((h >= 0x81 && h <= 0x9f) || (h >= 0xe0 && h <= 0xfc)) {
        // Each Shift-JIS lead byte covers two EUC rows, and the trail byte tells which: 0x8140
        // becomes 0xa1a1, while 0x819f falls in the second row and becomes 0xa2a1.
        unsigned t = (h <= 0x9f) ? h - 0x71 : h - 0xb1;
        t = 2 * t + 1;
        // Shift-JIS skips 0x7f as a trail byte, so the values above it move down by one to close
        // the gap.
        if (l >= 0x80)
            l--;
        if (l > 0x9d) {
            l -= 0x7d;
            t++;
        } else {
            l -= 0x1f;
        }
        return uint16_t(((t | 0x80) << 8) | ((l | 0x80) & 0xff));
    }
    // 0xffff marks a code without an EUC form. The 0xfffd that un_to_sj returns on failure also
    // ends here, as 0xff is no lead byte, so the two calls can be chained without a test between
    // them.
    if (h) {
        debug(F101, "sj_to_eu bad sj", "", sj);
        return 0xffff;
    }
    // Half-width katakana take one byte in Shift-JIS but need the 0x8e prefix in EUC.
    if (l >= 0xa1 && l <= 0xdf)
        return uint16_t(0x8e00 | l);
    return uint16_t(l);
}

// Takes two-byte characters only; callers handle single bytes and 0x8e katakana themselves. Bit 7
// is masked off, so 0xa4a2 and 0x2422 both give 0x82a0: row 0x24 is even, so the trail is 0x22 +
// 0x7d = 0x9f, moved to 0xa0 to step over 0x7f.
uint16_t eu_to_sj(uint16_t eu)
{
    unsigned h = (eu >> 8) & 0x7f, l = eu & 0x7f;
    unsigned l2 = (h & 1) ? l + 0x1f : l + 0x7d;
    if (l2 >= 0x7f)
        l2++;
    unsigned t = (h - 0x21) >> 1;
    unsigned lead = t + 0x81;
    // Lead bytes jump from 0x9f to 0xe0, because the values between hold single-byte katakana: t =
    // 0x1f gives 0xe0.
    if (lead > 0x9f)
        lead = t + 0xc1;
    return uint16_t(((lead & 0xff) << 8) | (l2 & 0xff));
}

uint16_t sj_to_un(uint16_t sj)
{
    if (sj >= 0x8140 && sj <= 0x9ffc)
        return sju_8140[sj - 0x8140];
    if (sj >= 0xe040 && sj <= 0xeaa4)
        return sju_e040[sj - 0xe040];
    if (sj >= 0xf040 && sj <= 0xf9fc) {
        unsigned r = (sj >> 8) - 0xf0, t = sj & 0xff;
        if (t < 0x40 || t > 0xfc)
            return 0xfffd;
        return uint16_t(0xe000 + 188 * r + (t - 0x40));
    }
    if (sj < 0xa0) {
        // In the Roman half of Shift-JIS these two positions are the yen sign and the overline,
        // not backslash and tilde.
        if (sj == 0x5c)
            return 0x00a5;
        if (sj == 0x7e)
            return 0x203e;
        return sj;
    }
    // Half-width katakana lie in the same order in both codes: 0xa1 becomes U+FF61 and 0xdf
    // becomes U+FF9F.
    if (sj >= 0xa1 && sj <= 0xdf)
        return uint16_t(sj + 0xfec0);
    return 0xfffd;
}

uint16_t un_to_sj(uint16_t un)
{
    if (un < 0xa0) {
        // Byte 0x5c is taken by the yen sign, so a backslash goes to the two-byte 0x815f; a tilde
        // has no counterpart and fails with 0xfffd.
        if (un == 0x5c)
            return 0x815f;
        if (un == 0x7e)
            return 0xfffd;
        return un;
    }
    if (un <= 0x390) {
        switch (un) {
        case 0xa2: return 0x8191;
        case 0xa3: return 0x8192;
        case 0xa5: return 0x5c;
        case 0xa7: return 0x8198;
        case 0xa8: return 0x814e;
        case 0xac: return 0x81ca;
        case 0xb0: return 0x818b;
        case 0xb1: return 0x817d;
        case 0xb4: return 0x814c;
        case 0xb6: return 0x81f7;
        case 0xd7: return 0x817e;
        case 0xf7: return 0x8180;
        default: return 0xfffd;
        }
    }
    // Values up to 0x390 have returned above, so the index cannot go negative.
    if (un <= 0x3c9)
        return usj_0391[un - 0x391];
    if (un >= 0x401 && un <= 0x451)
        return usj_0401[un - 0x401];
    if (un >= 0x2010 && un <= 0x2fff) {
        if (un == 0x203e)
            return 0x7e;
        // Binary search: usj_sym must stay sorted by its first column, the Unicode value.
        int lo = 0, hi = nusj_sym - 1;
        while (lo <= hi) {
            int mid = (lo + hi) >> 1;
            if (usj_sym[mid][0] == un)
                return usj_sym[mid][1];
            if (usj_sym[mid][0] < un)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return 0xfffd;
    }
    if (un >= 0x3000 && un <= 0x30ff)
        return usj_3000[un - 0x3000];
    if (un >= 0x4e00 && un <= 0x9fa7)
        return usj_4e00[un - 0x4e00];
    if (un >= 0xe000 && un <= 0xe757) {
        unsigned d = un - 0xe000;
        return uint16_t(((0xf0 + d / 188) << 8) | (0x40 + d % 188));
    }
    if (un >= 0xff00 && un <= 0xff9f)
        return usj_ff00[un - 0xff00];
    // the full-width macron and yen sign lie past that table but are JIS X 0208 characters
    if (un == 0xffe3)
        return 0x8150;
    if (un == 0xffe5)
        return 0x818f;
    return 0xfffd;
}

// ---------------------------------------------------------------- the JIS7 reader and send side

static int jpnstz = 0;              // JIS7 input mode: 0 Roman, 1 katakana, 2 Kanji
static unsigned char jpnpbf[8];     // queued output bytes
static int jpnpnd = 0, jpnpnt = 0;  // their count, next index
int (*j7source)() = nullptr;

static void jqueue(int c)
{
    if (jpnpnd < 8)
        jpnpbf[jpnpnd++] = (unsigned char)c;
}

// Call only while jpnpnd is above zero. The readers set jpnpnt back to 0 once the queue is empty,
// which must happen before the next jqueue, since that stores from index 0.
static int jnext()
{
    jpnpnd--;
    return jpnpbf[jpnpnt++];
}

static int j7back = -1;   // a byte read as the second of a pair that it cannot be

void j7init()
{
    jpnstz = 0;
    jpnpnd = jpnpnt = 0;
    j7back = -1;
}

// The JIS7 reader over a byte source.
static int j7read(int (*src)())
{
    for (;;) {
        if (jpnpnd > 0)
            return jnext();
        jpnpnt = 0;
        int c = j7back >= 0 ? j7back : src();
        j7back = -1;
        if (c < 0)
            return c;
        if (c >= 0x21 && c <= 0x7e) {
            if (jpnstz == 0)
                return c;
            if (jpnstz == 1) {
                jqueue(c | 0x80);
                return 0x8e;
            }
            int d = j7back >= 0 ? j7back : src();
            j7back = -1;
            if (d < 0)
                return d;
            if (d < 0x21 || d > 0x7e)
                j7back = d;   // no second byte: it starts what comes next
            else
                jqueue(d | 0x80);
            return c | 0x80;
        }
        if (c == 14) {
            jpnstz = 1;
            continue;
        }
        if (c == 15) {
            jpnstz = 0;
            continue;
        }
        if (c == 27) {
            int d = src();
            if (d < 0)
                return d;
            if (d == 27)
                continue;   // ESC ESC: both dropped
            if (d == '$' || d == '(') {
                int e = src();
                if (e < 0)
                    return e;
                if (d == '$' && (e == '@' || e == 'B')) {
                    jpnstz = 2;
                    continue;
                }
                if (d == '(' && (e == 'B' || e == 'J')) {
                    jpnstz = 0;
                    continue;
                }
                // An escape sequence not known here is passed on whole: ESC now, the bytes after
                // it from the queue.
                jqueue(d);
                jqueue(e);
                return 27;
            }
            jqueue(d);
            return 27;
        }
        return c;
    }
}

int getj7() { return j7source ? j7read(j7source) : -1; }

static int sjback = -1;   // a Shift-JIS byte read as a trail byte that it cannot be

// Call before reading a new source, or bytes and the shift mode left from the last one would leak
// into it.
void zkanjf()
{
    j7init();
    sjback = -1;
}

// Shift-JIS 0x82 0xa0 returns 0xa4 and queues 0xa2 for the next call. File sets other than JIS7
// and Shift-JIS are read through unchanged.
int zkanji(int (*source)())
{
    if (fcharset == FC_JIS7)
        return j7read(source);
    if (fcharset != FC_SHJIS)
        return source();
    if (jpnpnd > 0)
        return jnext();
    jpnpnt = 0;
    int c = sjback >= 0 ? sjback : source();
    sjback = -1;
    if (c < 0)
        return c;
    if ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) {
        int d = source();
        if (d < 0)
            return d;
        if (d < 0x40 || d > 0xfc || d == 0x7f) {
            sjback = d;   // no trail byte: a bad character, and d starts the next one
            return '?';
        }
        uint16_t eu = sj_to_eu(uint16_t((c << 8) | d));
        jqueue(eu & 0xff);
        return eu >> 8;
    }
    if (c >= 0xa1 && c <= 0xdf) {
        jqueue(c);
        return 0x8e;
    }
    return c;
}

// ---------------------------------------------------------------- the receive side

static int jpnlst = 0;     // JIS7 output mode
static int jpncnt = 0;     // EUC bytes held
static int xbuf = 0;

void xkanjf()
{
    jpnlst = 0;
    jpncnt = 0;
}

int xkanji(int c, int (*sink)(char))
{
    c &= 0xff;
    // The longest output is six bytes: shift-in, ESC $ B and a Kanji pair.
    unsigned char out[8];
    int n = 0, mode = jpnlst;
    int jis7 = fcharset == FC_JIS7;
    if (jpncnt == 1 && !(c >= 0xa1 && c <= (xbuf == 0x8e ? 0xdf : 0xfe))) {
        // a broken pair: the held byte is one bad character, and c starts the next
        jpncnt = 0;
        if (xkanji('?', sink) < 0) {
            jpncnt = 1;
            return -1;
        }
        return xkanji(c, sink);
    }
    if (jpncnt == 0) {
        // A lead byte is only stored; nothing is written until its second byte arrives.
        if (((c & 0x80) && (c & 0x7f) >= 0x21 && (c & 0x7f) <= 0x7e) || c == 0x8e) {
            xbuf = c;
            jpncnt = 1;
            return 0;
        }
        if (jis7) {
            if (mode == 1)
                out[n++] = 15;
            else if (mode == 2) {
                out[n++] = 27; out[n++] = '('; out[n++] = 'J';
            }
        }
        out[n++] = (unsigned char)c;
        mode = 0;
    } else if (xbuf == 0x8e) {
        if (jis7) {
            if (mode == 0)
                out[n++] = 14;
            else if (mode == 2) {
                // Katakana are reached from Roman mode, so Kanji mode is left by ESC ( J before
                // the shift-out.
                out[n++] = 27; out[n++] = '('; out[n++] = 'J'; out[n++] = 14;
            }
            out[n++] = (unsigned char)(c & 0x7f);
        } else if (fcharset == FC_JEUC) {
            out[n++] = 0x8e;
            out[n++] = (unsigned char)(c | 0x80);
        } else {
            out[n++] = (unsigned char)(c | 0x80);
        }
        mode = 1;
    } else {
        if (fcharset == FC_SHJIS) {
            uint16_t sj = eu_to_sj(uint16_t((xbuf << 8) | c));
            out[n++] = (unsigned char)(sj >> 8);
            out[n++] = (unsigned char)sj;
        } else if (jis7) {
            if (mode == 1)
                out[n++] = 15;
            if (mode != 2) {
                out[n++] = 27; out[n++] = '$'; out[n++] = 'B';
            }
            out[n++] = (unsigned char)(xbuf & 0x7f);
            out[n++] = (unsigned char)(c & 0x7f);
            mode = 2;
        } else {
            out[n++] = (unsigned char)(xbuf | 0x80);
            out[n++] = (unsigned char)(c | 0x80);
        }
        if (!jis7)
            mode = jpnlst;
    }
    for (int i = 0; i < n; i++)
        if (sink((char)out[i]) < 0)
            return -1;
    // The mode and the held byte change only after the sink has taken every byte, so a failed call
    // leaves both as they were.
    jpnlst = mode;
    jpncnt = 0;
    return 0;
}
