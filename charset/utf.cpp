// The UTF-8 codec of 16-bit UCS-2 values and the terminal's byte-to-UTF-8 converters.
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"

static const unsigned char firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// Decoder state, shared by every caller: continuation bytes still expected, the value so
// far, and whether the sequence is an overlong form (a shorter one exists).
int utf8_pending = 0;   // continuation bytes still expected (shared with the streams)
static uint16_t u8val = 0;
static unsigned u8min = 0;   // smallest value the sequence's length may carry
static int u8big = 0;        // the value left 16 bits
static uint16_t u8out = 0;

void utf8_reset()
{
    utf8_pending = 0;
    u8val = 0;
}

int utf8_to_ucs2(unsigned c, uint16_t **out)
{
    c &= 0xff;
    *out = &u8out;
    if (c < 0x80) {
        int broken = utf8_pending > 0;
        utf8_pending = 0;
        u8out = uint16_t(c);
        if (broken) {
            // the sequence ended early: the error carries this byte, which is not lost
            return -1;
        }
        return 0;
    }
    if (c >= 0xC0 && c <= 0xFD) {
        int broken = utf8_pending > 0;
        int n;
        unsigned v;
        if (c <= 0xDF) { n = 1; v = c & 0x1F; u8min = 0x80; }
        else if (c <= 0xEF) { n = 2; v = c & 0x0F; u8min = 0x800; }
        else if (c <= 0xF7) { n = 3; v = c & 0x07; u8min = 0x10000; }
        else if (c <= 0xFB) { n = 4; v = c & 0x03; u8min = 0x10000; }
        else { n = 5; v = c & 0x01; u8min = 0x10000; }
        utf8_pending = n;
        u8val = uint16_t(v);
        u8big = 0;
        if (broken) {
            // a lead byte inside a sequence: report the broken one; this byte starts anew
            u8out = 0xFFFD;
            return -1;
        }
        return n;
    }
    if (c >= 0xFE) {
        utf8_pending = 0;
        u8out = 0xFFFD;
        return 0;
    }
    // a continuation byte
    if (utf8_pending <= 0) {
        u8out = 0xFFFD;
        return 0;
    }
    if (u8val <= 0x3FF && !u8big)
        u8val = uint16_t((u8val << 6) | (c & 0x3F));
    else
        u8big = 1;
    if (--utf8_pending > 0)
        return utf8_pending;
    // An overlong form (C0 AF for "/", C0 80 for NUL) must not pass for the character it
    // spells: it is no character at all.
    if (u8big || u8val < u8min || (u8val >= 0xD800 && u8val <= 0xDFFF))
        u8out = 0xFFFD;   // a surrogate alone is no character either
    else
        u8out = u8val;
    return 0;
}

static unsigned char u8buf[4];

int ucs2_to_utf8(uint16_t v, unsigned char **out)
{
    int n;
    if (v < 0x80) {
        u8buf[0] = (unsigned char)v;
        n = 1;
    } else if (v < 0x800) {
        u8buf[0] = (unsigned char)(firstByteMark[2] | (v >> 6));
        u8buf[1] = (unsigned char)(0x80 | (v & 0x3F));
        n = 2;
    } else {
        u8buf[0] = (unsigned char)(firstByteMark[3] | (v >> 12));
        u8buf[1] = (unsigned char)(0x80 | ((v >> 6) & 0x3F));
        u8buf[2] = (unsigned char)(0x80 | (v & 0x3F));
        n = 3;
    }
    u8buf[n] = 0;
    *out = u8buf;
    return n;
}

int b_to_u(unsigned c, unsigned char *buf, int size, int setsize)
{
    if (!xfu) {
        debug(F100, "b_to_u no xfu", "", 0);
        return -1;
    }
    c &= 0xff;
    unsigned v = (setsize <= 128 || c >= 0x80) ? unsigned((*xfu)(c)) : c;
    unsigned char *p;
    int n = ucs2_to_utf8(uint16_t(v), &p);
    if (n >= size) {
        debug(F100, "WARNING: UTF8 buffer overflow", "", 0);
        n = size - 1;
    }
    if (n < 0)
        return -1;
    for (int i = 0; i < n; i++)
        buf[i] = p[i];
    buf[n] = 0;
    return n;
}

static int u8second = 0;   // the byte u_to_b2 hands out

int u_to_b(unsigned c)
{
    if (!xuf)
        return int(c & 0xff);
    uint16_t *v;
    int x = utf8_to_ucs2(c, &v);
    int r;
    if (x > 0)
        return -1;
    if (x < 0 && *v != 0xFFFD) {
        // The byte that cut the sequence is a character of its own: a line end, the
        // escape that begins a control sequence. Only the broken sequence is lost.
        r = (*xuf)(*v);
        u8second = r < 0 ? 0x3F : (r & 0xff);
        return -9;
    }
    if (x < 0)
        r = (*xuf)(0xFFFD);
    else if (*v == 0x2028 || *v == 0x2029)
        return -2;
    else
        r = (*xuf)(*v);
    return r < 0 ? 0x3F : (r & 0xff);
}

int u_to_b2()
{
    return u8second;
}
