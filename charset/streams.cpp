// The translating byte streams: xgnbyte reads text one output byte at a time through
// UCS-2, xpnbyte takes input bytes and writes each completed character to a byte sink.
#include <cstdio>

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
static constexpr int W_SEND = 2;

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
    int d = (incs == FC_JIS7) ? getj7() : rdbyte();
    if (d < 0x80) {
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
    if (r >= 0)
        xpcount++;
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
    if (outcs >= FC_JIS7 && outcs <= FC_JDEC) {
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
