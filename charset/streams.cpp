// The translating byte streams: xgnbyte reads text one output byte at a time through
// UCS-2, xpnbyte takes input bytes and writes each completed character to a byte sink.
#include <cstdio>
#include <cstring>

#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

// Activity bits of a transfer in progress (setup, send, receive, remote, FTP).
static constexpr int W_XFER = 1 | 2 | 4 | 8 | 128;

// ---------------------------------------------------------------- reading side

static unsigned char xlabuf[32];
static int xlacount = 0;
static int xlaptr = 0;
static int swapping = 0;   // UCS-2 input: 1 the first byte of a unit is the low byte
static int xpback = -1;    // one byte read too far (the start of the next character)
static int xeofnext = 0;   // the input ended inside a character: report its end next
static int xhisur = 0;     // the last UCS-2 unit was a high surrogate
static bytesource xsrc = nullptr;

// One byte of the input, counted; negative codes pass through.
static int rdbyte()
{
    if (xpback >= 0) {
        int c = xpback;
        xpback = -1;
        return c;
    }
    int c;
    if (xsrc)
        c = xsrc();
    else if (sndarray)
        c = agnbyte();
    else
        c = zminchar();
    if (c < 0)
        return c;
    ffc++;
    return c & 0xff;
}

static inline void xqueue(const unsigned char *b, int n)
{
    for (int i = 0; i < n && i < int(sizeof xlabuf); i++)
        xlabuf[i] = b[i];
    xlaptr = 0;
    xlacount = n;
}

// Returns the first byte of b[0..n) and queues the rest.
static inline int xemit(const unsigned char *b, int n)
{
    if (n > 1)
        xqueue(b + 1, n - 1);
    return b[0];
}

static inline int ctrlz(unsigned v)
{
    if (eofmethod == 1 && !binary && v == 26) {
        debug(F100, "xgnbyte EOF on Ctrl-Z 1", "", 0);
        return 1;
    }
    return 0;
}

// Whether d can follow the EUC lead byte c in one character.
static inline bool eutrail(int c, int d)
{
    return d >= 0xa1 && d <= (c == 0x8e ? 0xdf : 0xfe);
}

// One character of a Japanese input as a Shift-JIS code; *bad when its second byte was
// missing or no trail byte (that byte is kept for the next character).
static int rdjapan(int incs, int *bad)
{
    int c = (incs == FC_JIS7) ? getj7() : rdbyte();
    if (c < 0)
        return c;
    if (incs == FC_SHJIS) {
        if (c > 0x80 && !(c >= 0xa0 && c <= 0xdf)) {
            int d = rdbyte();
            if (d < 0 || d < 0x40 || d > 0xfc || d == 0x7f) {
                if (d == -1)
                    xeofnext = 1;
                else if (d >= 0)
                    xpback = d;
                *bad = 1;
                return 0xfffd;
            }
            return (c << 8) | d;
        }
        return c;
    }
    if (c < 0x80)
        return c;
    if (c != 0x8e && !(c >= 0xa1 && c <= 0xfe))
        return 0x817f;   // starts no pair: the byte after it starts a character of its own
    int d = (incs == FC_JIS7) ? getj7() : rdbyte();
    if (!eutrail(c, d)) {
        // no second byte of the pair: the pair is broken, the byte after it is kept
        if (d == -1)
            xeofnext = 1;
        else if (d >= 0)
            xpback = d;
        *bad = 1;
        return 0xfffd;
    }
    if (c == 0x8e)
        return d | 0x80;
    if (c >= 0xa1 && c <= 0xfe)
        return eu_to_sj(uint16_t((c << 8) | d));
    return 0x817f;
}

int xgnbyte(int outcs, int incs, bytesource source)
{
    if (xlacount > 0) {
        xlacount--;
        return xlabuf[xlaptr++];
    }
    if (xeofnext) {
        xeofnext = 0;
        return -1;
    }
    xsrc = source;
    if (xlatype == 0) {
        int c = rdbyte();
        if (c < 0)
            return c;
        return ctrlz(unsigned(c)) ? -1 : c;
    }
    unsigned v;
    int err = 0, unicode = 1;
    int family = (incs >= 0 && incs < MAXFCSETS) ? fcsinfo[incs].family : AL_ROMAN;
    if (incs == FC_UCS2) {
        for (;;) {
            if (ffc == 0) {
                swapping = 0;
                xhisur = 0;
            }
            int a = rdbyte();
            if (a < 0)
                return a;
            int b = rdbyte();
            if (b < 0) {
                if (b != -1)
                    return b;
                // an odd byte at the end: half a character, shown as such
                xeofnext = 1;
                v = 0xfffd;
                break;
            }
            if (ffc == 2) {
                if (fileorder < 0)
                    fileorder = ucsorder;
                if (fileorder > 1)
                    fileorder = 1;
                if ((a == 0xfe && b == 0xff) || (a == 0xff && b == 0xfe)) {
                    fileorder = (a == 0xff) ? 1 : 0;
                    swapping = fileorder;
                    continue;
                }
                swapping = fileorder;
            }
            v = swapping ? unsigned((b << 8) | a) : unsigned((a << 8) | b);
            // UCS-2 has no characters beyond U+FFFF: a surrogate pair stands for one
            // U+FFFD, a lone surrogate is one as well
            if (v >= 0xdc00 && v <= 0xdfff && xhisur) {
                xhisur = 0;
                continue;
            }
            xhisur = (v >= 0xd800 && v <= 0xdbff);
            if (v >= 0xd800 && v <= 0xdfff)
                v = 0xfffd;
            break;
        }
    } else if (incs == FC_UTF8) {
        uint16_t *p;
        int first = 1;
        for (;;) {
            int c = rdbyte();
            if (c < 0) {
                if (c == -1 && !first) {
                    // the input ended inside a sequence
                    utf8_reset();
                    xeofnext = 1;
                    v = 0xfffd;
                    break;
                }
                return c;
            }
            first = 0;
            int x = utf8_to_ucs2(unsigned(c), &p);
            if (x > 0)
                continue;
            v = *p;
            if (x < 0 && v != 0xfffd)
                err = 1;
            break;
        }
    } else if (family == AL_JAPAN) {
        if (incs == FC_JIS7) {
            if (ffc == 0)
                j7init();
            j7source = rdbyte;
        }
        int bad = 0;
        int code = rdjapan(incs, &bad);
        if (code < 0)
            return code;
        v = bad ? 0xfffd : sj_to_un(uint16_t(code));
    } else {
        int c = rdbyte();
        if (c < 0)
            return c;
        v = unsigned(c);
        unicode = 0;
    }
    if (ctrlz(v))
        return -1;
    if (xlatype == 1)
        return sx ? sx(int(v)) : int(v);

    int eol = 0;
    if (unicode) {
        if (v == 0x2028 || v == 0x2029 || (feol && v == unsigned(feol))) {
            eol = 1;
        } else if (outcs != FC_UCS2 && outcs != FC_UTF8 && outcs != FC_JEUC) {
            // Converted to the output's byte set only when the output is a byte set: a
            // Unicode or EUC output must keep the character itself.
            uxfn_t f = (what & W_SEND) ? xut : xuf;
            if (f) {
                int r = f(v);
                v = r < 0 ? 0x3f : unsigned(r);
            }
        }
    } else if (xfu) {
        int size = (incs >= 0 && incs < MAXFCSETS) ? fcsinfo[incs].size : 256;
        if (size <= 128 || v >= 0x80)
            v = unsigned(xfu(v));
    }

    unsigned char out[8];
    int n = 0;
    int sending = (what & W_SEND) != 0;
    if (unicode && outcs == FC_JEUC) {
        if (eol) {
            if (sending) {
                out[n++] = 13;
                out[n++] = 10;
            } else {
                out[n++] = (unsigned char)feol;
            }
            return xemit(out, n);
        }
        uint16_t eu = sj_to_eu(un_to_sj(uint16_t(v)));
        if (eu == 0xffff)
            return 0x3f;
        if (eu >> 8) {
            out[n++] = (unsigned char)(eu >> 8);
            out[n++] = (unsigned char)eu;
            return xemit(out, n);
        }
        return eu & 0xff;
    }
    if (outcs == FC_UTF8) {
        if (err) {
            out[n++] = 0xef;
            out[n++] = 0xbf;
            out[n++] = 0xbd;
        }
        if (eol && sending) {
            out[n++] = 13;
            out[n++] = 10;
        } else {
            unsigned char *p;
            int k = ucs2_to_utf8(uint16_t(v), &p);
            if (k < 1) {
                debug(F100, "xgnbyte ucs2_to_utf8 error", "", 0);
                return -2;
            }
            for (int i = 0; i < k; i++)
                out[n++] = p[i];
        }
        return xemit(out, n);
    }
    if (outcs == FC_UCS2 || !unicode) {
        if (err) {
            out[n++] = 0xff;
            out[n++] = 0xfd;
        }
        if (eol) {
            if (sending || !feol) {
                out[n++] = 0; out[n++] = 13; out[n++] = 0; out[n++] = 10;
            } else {
                out[n++] = 0;
                out[n++] = (unsigned char)feol;
            }
        } else {
            out[n++] = (unsigned char)(v >> 8);
            out[n++] = (unsigned char)v;
        }
        return xemit(out, n);
    }
    if (eol) {
        if (!feol) {
            out[n++] = 13;
            out[n++] = 10;
            return xemit(out, n);
        }
        return feol & 0xff;
    }
    if (v < 256)
        return int(v);
    debug(F101, "xgnbyte decoding error", "", v);
    return -2;
}

// ---------------------------------------------------------------- writing side

static uint16_t uc = 0;
static int bn = 0;
static int kanji = 0, kana = 0;
static int jstate = 0;
static unsigned char jbuf[16];
static int jx = 0;
static int xlosur = 0;      // the last UCS-2 unit taken was a high surrogate
static uint64_t xpcount = 0;   // bytes written to the current output

static inline int put1(int c, bytesink sink)
{
    int r;
    if (sink)
        r = sink(char(c));
    else
        r = (std::putc(c & 0xff, stdout) == EOF) ? -1 : 0;
    if (r >= 0) {
        xpcount++;
        pncount(char(c));   // what the translating stream writes is what the file holds
    }
    return r;
}

static inline int putpair(unsigned v, bytesink sink)
{
    int hi = (v >> 8) & 0xff, lo = v & 0xff;
    if (ucsorder == 1) {
        int t = hi;
        hi = lo;
        lo = t;
    }
    if (put1(hi, sink) < 0)
        return -1;
    return put1(lo, sink) < 0 ? -1 : 0;
}

static int putbom(bytesink sink)
{
    if (xpcount == 0 && ucsbom)
        return putpair(0xfeff, sink) < 0 ? -1 : 2;
    return 0;
}

static int pututf8(unsigned v, bytesink sink)
{
    unsigned char *p;
    int k = ucs2_to_utf8(uint16_t(v), &p);
    if (k < 1)
        return -1;
    for (int i = 0; i < k; i++)
        if (put1(p[i], sink) < 0)
            return -1;
    return k;
}

// A character in a Japanese file set; the JIS7 form keeps its shift state between calls.
static int putjapan(unsigned v, int err, int outcs, bytesink sink)
{
    uint16_t sj = un_to_sj(uint16_t(v));
    jx = 0;
    if (err)
        jbuf[jx++] = '?';
    if (outcs == FC_SHJIS) {
        if (sj == 0xfffd) {
            jbuf[jx++] = '?';
        } else {
            if (sj >> 8)
                jbuf[jx++] = (unsigned char)(sj >> 8);
            jbuf[jx++] = (unsigned char)sj;
        }
    } else {
        uint16_t eu = sj_to_eu(sj);
        if (eu == 0xffff) {
            if (outcs == FC_JIS7)
                debug(F101, "xpnbyte bad eu", "", v);
            eu = '?';
        }
        if (outcs != FC_JIS7) {
            // EUC-JP and DEC Kanji: eight-bit pairs
            if (eu >> 8)
                jbuf[jx++] = (unsigned char)(eu >> 8);
            jbuf[jx++] = (unsigned char)eu;
        } else if ((eu >> 8) == 0) {
            if (jstate == 1)
                jbuf[jx++] = 15;
            else if (jstate == 2) {
                jbuf[jx++] = 27; jbuf[jx++] = '('; jbuf[jx++] = 'J';
            }
            jbuf[jx++] = (unsigned char)eu;
            jstate = 0;
        } else if ((eu >> 8) == 0x8e) {
            if (jstate == 0)
                jbuf[jx++] = 14;
            else if (jstate == 2) {
                jbuf[jx++] = 27; jbuf[jx++] = '('; jbuf[jx++] = 'J'; jbuf[jx++] = 14;
            }
            jbuf[jx++] = (unsigned char)(eu & 0x7f);
            jstate = 1;
        } else {
            if (jstate == 1)
                jbuf[jx++] = 15;
            if (jstate != 2) {
                jbuf[jx++] = 27; jbuf[jx++] = '$'; jbuf[jx++] = 'B';
            }
            jbuf[jx++] = (unsigned char)((eu >> 8) & 0x7f);
            jbuf[jx++] = (unsigned char)(eu & 0x7f);
            jstate = 2;
        }
    }
    int r = 0;
    for (int i = 0; i < jx; i++)
        if ((r = put1(jbuf[i], sink)) < 0)
            return r;
    return jx;
}

static int xpchar(unsigned v, int err, int outcs, bytesink sink);

int xpnbyte(int c, int incs, int outcs, bytesink sink)
{
    if (c < 0) {
        bn = 0;
        jstate = 0;
        kanji = kana = 0;
        xlosur = 0;
        xpcount = 0;
        return 0;
    }
    c &= 0xff;
    if (ucsorder != 0 && ucsorder != 1)
        ucsorder = byteorder == 1 ? 1 : 0;
    int err = 0;
    unsigned v;
    if (incs == TC_UTF8) {
        uint16_t *p;
        int x = utf8_to_ucs2(unsigned(c), &p);
        if (x > 0)
            return 0;
        v = *p;
        if (x < 0 && v != 0xfffd) {
            debug(F100, "xpnbyte UTF-8 conversion error", "", 0);
            err = 1;
        }
    } else if (incs == TC_UCS2) {
        if (bn == 0) {
            uc = uint16_t(c << 8);
            bn = 1;
            return 0;
        }
        bn = 0;
        v = uc | unsigned(c);
        if (v >= 0xdc00 && v <= 0xdfff && xlosur) {
            xlosur = 0;
            return 0;   // the second half of a pair already shown as U+FFFD
        }
        xlosur = (v >= 0xd800 && v <= 0xdbff);
        if (v >= 0xd800 && v <= 0xdfff)
            v = 0xfffd;
    } else if (incs == TC_JEUC) {
        if (!kanji && !kana) {
            if (c < 0x80) {
                v = sj_to_un(uint16_t(c));
            } else if (c >= 0xa1 && c <= 0xfe) {
                kanji = 1;
                uc = uint16_t(c);
                return 0;
            } else if (c == 0x8e) {
                kana = 1;
                return 0;
            } else {
                v = 0xfffd;
            }
        } else if (!eutrail(kanji ? 0xa1 : 0x8e, c)) {
            // a broken pair: its lead byte is one bad character, and c starts the next
            kanji = kana = 0;
            int r = xpchar(0xfffd, 0, outcs, sink);
            if (r < 0)
                return r;
            int n = xpnbyte(c, incs, outcs, sink);
            return n < 0 ? n : r + n;
        } else if (kanji) {
            kanji = 0;
            v = sj_to_un(eu_to_sj(uint16_t((uc << 8) | c)));
        } else {
            kana = 0;
            v = sj_to_un(uint16_t(c | 0x80));
        }
    } else {
        v = unsigned(c);
        int size = (incs >= 0 && incs < MAXTCSETS) ? tcsinfo[incs].size : 256;
        if (xtu && (size <= 128 || c >= 0x80))
            v = unsigned(xtu(unsigned(c)));
        if (outcs == FC_UCS2) {
            int b = putbom(sink);
            if (b < 0 || putpair(v, sink) < 0)
                return -1;
            return b + 2;
        }
        if (outcs == FC_UTF8)
            return pututf8(v, sink);
        debug(F101, "xpnbyte impossible combination", "", outcs);
        return -1;
    }

    return xpchar(v, err, outcs, sink);
}

// Writes the character v (err: after a decoding error) in the file set outcs: the bytes
// written, or negative.
static int xpchar(unsigned v, int err, int outcs, bytesink sink)
{
    if ((what & W_XFER) && feol) {
        if (v == 0x0d)
            return 0;
        if (v == 0x0a)
            v = unsigned(feol);
    }

    if (outcs == FC_UCS2) {
        int n = putbom(sink);
        if (n < 0)
            return -1;
        if (err) {
            if (putpair(0xfffd, sink) < 0)
                return -1;
            n += 2;
        }
        if (putpair(v, sink) < 0)
            return -1;
        return n + 2;
    }
    if (outcs == FC_UTF8) {
        int n = 0;
        if (err) {
            if (put1(0xef, sink) < 0 || put1(0xbf, sink) < 0 || put1(0xbd, sink) < 0)
                return -1;
            n = 3;
        }
        int k = pututf8(v, sink);
        return k < 0 ? -1 : n + k;
    }
    if (v == 0x2028 || v == 0x2029) {
        int n = 0;
        if (err) {
            if (put1('?', sink) < 0)
                return -1;
            n = 1;
        }
        if (feol)
            return put1(feol, sink);
        if (put1(13, sink) < 0 || put1(10, sink) < 0)
            return -1;
        return n + 2;
    }
    if (xuf) {
        int n = 0;
        if (err) {
            if (put1('?', sink) < 0)
                return -1;
            n = 1;
        }
        int b = xuf(v);
        if (put1(b < 0 ? '?' : b, sink) < 0)
            return -1;
        return n + 1;
    }
    if (outcs >= FC_JIS7 && outcs <= FC_JDEC)
        return putjapan(v, err, outcs, sink);
    int n = 0;
    if (err) {
        if (putpair(0xfffd, sink) < 0)
            return -1;
        n = 2;
    }
    if (putpair(v, sink) < 0)
        return -1;
    return n + 2;
}

// ---------------------------------------------------------------- whole-file conversion

enum { XO_UTF8, XO_UCS2, XO_BYTE, XO_JAPAN };

// Appends n bytes to the channel-3 buffer, writing it out as it fills: 0, or -1.
static int xflush(const unsigned char *b, int n)
{
    while (n > 0) {
        int k = zobufsize - zoutcnt;
        if (k > n)
            k = n;
        std::memcpy(zoutptr, b, size_t(k));
        zoutptr += k;
        zoutcnt += k;
        b += k;
        n -= k;
        if (zoutcnt >= zobufsize && zoutdump() < 0)
            return -1;
    }
    return 0;
}

// One character in the output form; returns the bytes stored at o (at most 4).
template <int OUT>
static inline int xenc(unsigned v, unsigned char *o, int csout, const int *outmap, int order)
{
    if constexpr (OUT == XO_UTF8) {
        if (v < 0x80) {
            o[0] = (unsigned char)v;
            return 1;
        }
        if (v < 0x800) {
            o[0] = (unsigned char)(0xC0 | (v >> 6));
            o[1] = (unsigned char)(0x80 | (v & 0x3F));
            return 2;
        }
        o[0] = (unsigned char)(0xE0 | (v >> 12));
        o[1] = (unsigned char)(0x80 | ((v >> 6) & 0x3F));
        o[2] = (unsigned char)(0x80 | (v & 0x3F));
        return 3;
    } else if constexpr (OUT == XO_UCS2) {
        o[0] = (unsigned char)(order ? v : v >> 8);
        o[1] = (unsigned char)(order ? v >> 8 : v);
        return 2;
    } else if constexpr (OUT == XO_BYTE) {
        int b = v < 256 ? outmap[v] : xuf(v);
        o[0] = (unsigned char)(b < 0 ? '?' : b);
        return 1;
    } else {
        // Shift-JIS or EUC-JP
        uint16_t code = un_to_sj(uint16_t(v));
        if (csout == FC_JEUC && code != 0xFFFD)
            code = sj_to_eu(code);
        if (code == 0xFFFD || code == 0xFFFF) {
            o[0] = '?';
            return 1;
        }
        if (code >> 8) {
            o[0] = (unsigned char)(code >> 8);
            o[1] = (unsigned char)code;
            return 2;
        }
        o[0] = (unsigned char)code;
        return 1;
    }
}

// The conversion loop for one input kind and one output kind. Everything it touches per
// byte is local: the bytes it stores could otherwise be taken to alias any global.
template <bool UTF8IN, int OUT>
static int xconv(int csout, const uint16_t *inmap, const int *outmap, bool ctz, int (*stop)())
{
    const unsigned char *ip = (const unsigned char *)zinptr;
    int icnt = zincnt;
    unsigned char obuf[16384 + 16];
    int on = 0;
    const int order = ucsorder;
    const unsigned eolc = unsigned(feol);
    unsigned long nread = 0;
    int rc = 1;
    int pend = utf8_pending;
    if (OUT == XO_UCS2 && xpcount == 0 && ucsbom) {
        on += xenc<XO_UCS2>(0xFEFF, obuf, csout, outmap, order);
    }
    for (;;) {
        if (on >= 16384) {
            if (xflush(obuf, on) < 0) {
                rc = -1;
                on = 0;
                break;
            }
            xpcount += unsigned(on);
            on = 0;
        }
        if (icnt <= 0) {
            zinptr = (char *)ip;
            zincnt = 0;
            ffc += nread;
            nread = 0;
            if (stop && stop()) {
                rc = -2;
                break;
            }
            int c = zinfill();   // the first byte of the refilled buffer
            if (c < 0) {
                if (c == -1 && UTF8IN && pend > 0) {
                    utf8_reset();   // the input ended inside a sequence
                    on += xenc<OUT>(0xFFFD, obuf + on, csout, outmap, order);
                }
                rc = c == -1 ? 1 : -3;   // a read error is no interruption
                break;
            }
            ip = (const unsigned char *)zinptr - 1;
            icnt = zincnt + 1;
        }
        unsigned c = *ip++;
        icnt--;
        nread++;
        unsigned v;
        if constexpr (!UTF8IN) {
            if (ctz && c == 26)
                break;
            v = inmap[c];
        } else {
            if (c < 0x80 && pend <= 0) {
                v = c;
            } else if (c >= 0xC2 && c <= 0xDF && pend <= 0 && icnt > 0 && (ip[0] & 0xC0) == 0x80) {
                // a whole two-byte character in the buffer (never overlong from C2 up)
                v = ((c & 0x1F) << 6) | (ip[0] & 0x3F);
                ip++;
                icnt--;
                nread++;
            } else if (c >= 0xE1 && c <= 0xEF && c != 0xED && pend <= 0 && icnt > 1 &&
                       (ip[0] & 0xC0) == 0x80 && (ip[1] & 0xC0) == 0x80) {
                // a whole three-byte character, neither overlong nor a surrogate
                v = ((c & 0x0F) << 12) | ((ip[0] & 0x3F) << 6) | (ip[1] & 0x3F);
                ip += 2;
                icnt -= 2;
                nread += 2;
            } else {
                uint16_t *p;
                int x = utf8_to_ucs2(c, &p);
                pend = utf8_pending;
                if (x > 0)
                    continue;
                v = *p;
                if (x < 0 && v != 0xFFFD)
                    on += xenc<OUT>(0xFFFD, obuf + on, csout, outmap, order);
            }
            if (ctz && v == 26)
                break;
            if (v == 0x2028 || v == 0x2029) {
                if (eolc) {
                    v = eolc;
                } else {
                    on += xenc<OUT>(13, obuf + on, csout, outmap, order);
                    v = 10;
                }
            }
        }
        on += xenc<OUT>(v, obuf + on, csout, outmap, order);
    }
    if (icnt > 0) {
        zinptr = (char *)ip;
        zincnt = icnt;
    }
    ffc += nread;
    if (on > 0) {
        if (xflush(obuf, on) < 0)
            rc = -1;
        xpcount += unsigned(on);
    }
    return rc;
}

int xconvert(int csin, int csout, int (*stop)())
{
    if (xlatype != 3 || sndarray || csin < 0 || csin >= MAXFCSETS || csout < 0 || csout >= MAXFCSETS)
        return 0;
    const bool utf8in = csin == FC_UTF8;
    if (!utf8in && (csin == FC_UCS2 || fcsinfo[csin].family == AL_JAPAN))
        return 0;
    int out;
    if (csout == FC_UTF8)
        out = XO_UTF8;
    else if (csout == FC_UCS2)
        out = XO_UCS2;
    else if (csout == FC_SHJIS || csout == FC_JEUC)
        out = XO_JAPAN;
    else if (xuf)
        out = XO_BYTE;
    else
        return 0;
    if (xlacount > 0 || xpback >= 0 || xeofnext || bn || kanji || kana || !zoutbuffer || zobufsize < 16)
        return 0;   // a stream is inside a character: the byte-at-a-time path finishes it
    if (ucsorder != 0 && ucsorder != 1)
        ucsorder = byteorder == 1 ? 1 : 0;

    // The byte set's characters, and the output bytes of the first 256 code points.
    uint16_t inmap[256];
    const bool wide = fcsinfo[csin].size > 128;
    for (int b = 0; b < 256; b++)
        inmap[b] = uint16_t((xfu && (!wide || b >= 0x80)) ? xfu(unsigned(b)) : b);
    int outmap[256];
    if (out == XO_BYTE)
        for (int u = 0; u < 256; u++)
            outmap[u] = xuf(unsigned(u));
    const bool ctz = eofmethod == 1 && !binary;
    switch (out * 2 + utf8in) {
    case XO_UTF8 * 2: return xconv<false, XO_UTF8>(csout, inmap, outmap, ctz, stop);
    case XO_UTF8 * 2 + 1: return xconv<true, XO_UTF8>(csout, inmap, outmap, ctz, stop);
    case XO_UCS2 * 2: return xconv<false, XO_UCS2>(csout, inmap, outmap, ctz, stop);
    case XO_UCS2 * 2 + 1: return xconv<true, XO_UCS2>(csout, inmap, outmap, ctz, stop);
    case XO_BYTE * 2: return xconv<false, XO_BYTE>(csout, inmap, outmap, ctz, stop);
    case XO_BYTE * 2 + 1: return xconv<true, XO_BYTE>(csout, inmap, outmap, ctz, stop);
    case XO_JAPAN * 2: return xconv<false, XO_JAPAN>(csout, inmap, outmap, ctz, stop);
    default: return xconv<true, XO_JAPAN>(csout, inmap, outmap, ctz, stop);
    }
}
