// Number and text conversions: decimal and hex text in shared result rings, number
// tests and parsers, radix conversion, elapsed-time text and Base64.
#include "core/strings.h"
#include "core/logs.h"
#include <array>
#include <cctype>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <cstdint>
#include <cstdio>
#include <cstring>

double floatval = 0.0;

// The C locale, for conversions that must not follow the user's.
static locale_t clocale()
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return c;
}

// The shared result ring: a result of length L goes right after the previous one, or
// back at the start when it would not end within NUMBUFLEN bytes.
static constexpr int NUMBUFLEN = 1024;
static char numbuf[NUMBUFLEN + 1];
static int numbp = 0;

static char *toring(const char *text, int len)
{
    if (numbp + len > NUMBUFLEN)
        numbp = 0;
    char *r = numbuf + numbp;
    memcpy(r, text, (size_t)len);
    r[len] = '\0';
    numbp += len + 1;
    return r;
}

// Decimal digits of a magnitude, least significant first, into the ring.
static char *decimal(uint64_t mag, bool neg)
{
    char tmp[32];
    int i = (int)sizeof tmp;
    do {
        tmp[--i] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag);
    if (neg)
        tmp[--i] = '-';
    return toring(tmp + i, (int)sizeof tmp - i);
}

char *qzltoa(int32_t n)
{
    return decimal(n < 0 ? 0u - (uint64_t)(int64_t)n : (uint64_t)n, n < 0);
}

char *qzitoa(int32_t n)
{
    return qzltoa(n);
}

char *qzultoa(uint32_t n)
{
    return decimal(n, false);
}

char *qzuitoa(uint32_t n)
{
    return decimal(n, false);
}

char *qzfstoa(int64_t n)
{
    if (n == INT64_MIN)
        return toring("OVERFLOW", 8);
    return decimal(n < 0 ? (uint64_t)-n : (uint64_t)n, n < 0);
}

char *qzctoa(int c)
{
    static char ring[15][2];
    static int next = 0;
    char *r = ring[next];
    next = (next + 1) % 15;
    r[0] = (char)c;
    r[1] = '\0';
    return r;
}

char *qzltox(int32_t n)
{
    char tmp[16];
    int len = snprintf(tmp + 1, sizeof tmp - 1, "%x", (unsigned)n);
    char *digits = tmp + 1;
    if (len % 2) {
        tmp[0] = '0';   // always an even number of digits
        digits = tmp;
        len++;
    }
    char out[20] = "0x";
    memcpy(out + 2, digits, (size_t)len);
    return toring(out, len + 2);
}

char *qzitox(int32_t n)
{
    return qzltox(n);
}

char *qzctox(int c, int uc)
{
    static char ring[16][3];
    static int next = 0;
    char *r = ring[next];
    next = (next + 1) % 16;
    snprintf(r, 3, uc ? "%02X" : "%02x", (unsigned)c & 0xff);
    return r;
}

char *ulongtohex(uint32_t n, int len)
{
    static char buf[17];
    if (len > 16)
        len = 16;
    if (len < 1) {
        buf[0] = '\0';
        return buf;
    }
    for (int i = len - 1; i >= 0; i--) {
        buf[i] = "0123456789ABCDEF"[n & 15];
        n >>= 4;
    }
    buf[len] = '\0';
    return buf;
}

char *hhmmss(int secs)
{
    static char buf[32];
    if (secs < 0) {
        buf[0] = '\0';
        return buf;
    }
    snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

int chknum(const char *s)
{
    debug(F110, "chknum", s, 0);
    if (!s)
        return 0;
    while (*s == ' ' || *s == '\t')
        s++;
    if (*s == '+' || *s == '-')
        s++;
    if (!isdigit((unsigned char)*s))
        return 0;
    while (isdigit((unsigned char)*s))
        s++;
    return *s == '\0';
}

int rdigits(const char *s)
{
    if (!s || !*s)
        return 0;
    for (; *s; s++)
        if (!isdigit((unsigned char)*s))
            return 0;
    return 1;
}

int isfloat(const char *s, int partial)
{
    if (!s || !*s)
        return 0;
    while (isspace((unsigned char)*s))
        s++;
    bool neg = *s == '-';
    if (*s == '-' || *s == '+')
        s++;
    const char *start = s;
    bool dot = false;
    for (; *s; s++) {
        if (isdigit((unsigned char)*s))
            continue;
        if (*s == '.' && !dot) {
            dot = true;
            continue;
        }
        if (!partial)
            return 0;
        break;
    }
    // Parsed in the C locale so that "." is the decimal point whatever LC_NUMERIC says.
    double v = 0.0;
    if (!dot && s - start <= 15) {
        // A whole number this short is exact in a double: no conversion needed.
        int64_t w = 0;
        for (const char *d = start; d < s; d++)
            w = w * 10 + (*d - '0');
        v = (double)w;
    } else if (s > start && !(s - start == 1 && dot)) {
        // The digits alone, so that nothing after them (an exponent, in a partial
        // parse) is read; a value beyond the range of a double is infinite.
        size_t n = (size_t)(s - start);
        char room[64];
        std::string longer;
        const char *digits = room;
        if (n < sizeof room) {
            std::memcpy(room, start, n);
            room[n] = 0;
        } else {
            longer.assign(start, n);
            digits = longer.c_str();
        }
        locale_t c = clocale();
        v = c ? strtod_l(digits, nullptr, c) : std::strtod(digits, nullptr);
    }
    floatval = neg ? -v : v;
    return dot ? 2 : 1;
}

int64_t qzatofs(const char *s)
{
    if (!s)
        return 0;
    while (*s == ' ' || *s == '\t')
        s++;
    if (*s == '+')
        s++;
    bool neg = *s == '-';
    if (neg)
        s++;
    uint64_t v = 0;   // unsigned so that overflow wraps instead of being undefined
    for (; isdigit((unsigned char)*s); s++)
        v = v * 10 + (uint64_t)(*s - '0');
    return (int64_t)(neg ? 0 - v : v);
}

static int digitval(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

uint32_t hextoulong(const char *s, int n)
{
    if (!s || !*s || n < 1)
        return 0;
    if (n > 63)
        n = 63;
    int i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '0'))
        i++;
    uint32_t v = 0;
    for (int digits = 0; i < n && s[i]; i++) {
        int d = digitval((unsigned char)s[i]);
        if (d > 15 || ++digits > 8)
            return 0xffffffffu;
        v = v << 4 | (uint32_t)d;
    }
    return v;
}

char *qzradix(const char *s, int from, int to)
{
    static char buf[128];
    if (from < 2 || from > 36 || to < 2 || to > 36)
        return nullptr;
    if (!s)
        s = "";
    bool neg = false;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    while (*s == ' ' || *s == '0')
        s++;
    uint32_t v = 0;
    for (; *s; s++) {
        int d = digitval((unsigned char)*s);
        if (d >= from)
            return nullptr;
        if (v & 0x80000000u) {
            qzstrncpy(buf, "-1", (int)sizeof buf);
            return buf;
        }
        v = v * (uint32_t)from + (uint32_t)d;
    }
    char *p = buf + sizeof buf - 1;
    *p = '\0';
    if (v == 0) {
        *--p = '0';
        return p;
    }
    for (; v; v /= (uint32_t)to)
        *--p = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v % (uint32_t)to];
    if (neg)
        *--p = '-';
    return p;
}

static constexpr char b64chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b8tob64(const char *src, int n, char *dest, int size)
{
    if (!src || !dest)
        return -1;
    if (n < 0)
        n = (int)strlen(src);
    const unsigned char *s = (const unsigned char *)src;
    int k = 0;
    for (int i = 0; i < n; i += 3) {
        if (k + 4 > size)
            return -1;
        unsigned b0 = s[i], b1 = i + 1 < n ? s[i + 1] : 0, b2 = i + 2 < n ? s[i + 2] : 0;
        dest[k++] = b64chars[b0 >> 2];
        dest[k++] = b64chars[(b0 & 3) << 4 | b1 >> 4];
        dest[k++] = i + 1 < n ? b64chars[(b1 & 15) << 2 | b2 >> 6] : '=';
        dest[k++] = i + 2 < n ? b64chars[b2 & 63] : '=';
    }
    if (k < size)
        dest[k] = '\0';
    return k;
}

// Decoder table: 0-63 alphabet values, 64 skipped (controls, blank, '='), 65 invalid.
static constexpr auto b64table = [] {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; i++)
        t[i] = i <= 32 || i == '=' ? 64 : 65;
    for (int i = 0; i < 64; i++)
        t[(unsigned char)b64chars[i]] = (unsigned char)i;
    return t;
}();

// Decoder state carried between calls, so a long text can be decoded in pieces.
static int b64bits = 0;
static unsigned b64acc = 0;

int b64tob8(const char *src, int n, char *dest, int size)
{
    if (n == 0 || !src) {
        b64bits = 0;
        b64acc = 0;
        return 0;
    }
    if (n < 0)
        n = (int)strlen(src);
    int room = (n + 3) / 4 * 3;
    if (src[n - 1] == '=')
        room--;
    if (n > 1 && src[n - 2] == '=')
        room--;
    if (!dest || room > size)
        return -1;
    int k = 0;
    for (int i = 0; i < n; i++) {
        unsigned v = b64table[(unsigned char)src[i]];
        if (v == 64)
            continue;
        if (v == 65)
            return -2;
        b64acc = (b64acc << 6 | v) & 0xfff;   // never more than 6 + 6 bits pending
        b64bits += 6;
        if (b64bits >= 8) {
            b64bits -= 8;
            if (k < size)
                dest[k++] = (char)(b64acc >> b64bits & 0xff);
            b64acc &= (1u << b64bits) - 1;
        }
    }
    if (k < size)
        dest[k] = '\0';
    return k;
}
