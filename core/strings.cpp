// Bounded strings: copying and joining with the full destination size, searching
// and comparing, in-place case and layout changes, owned heap strings and lists.
// A null string read here counts as the empty string unless a function says otherwise.
#include "core/strings.h"
#include "core/logs.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

int makestrlen = 0;

static inline unsigned char lowc(unsigned char c)
{
    return isupper(c) ? (unsigned char)tolower(c) : c;
}

int qzstrncpy(char *dest, const char *src, int n)
{
    if (!dest)
        return 0;
    if (n <= 0 || !src) {
        if (n > 0)
            dest[0] = '\0';   // a zero-sized destination cannot even take the NUL
        return 0;
    }
    int i = 0;
    for (; i < n - 1 && src[i]; i++)
        dest[i] = src[i];
    dest[i] = '\0';
    return i;
}

int qzstrncat(char *dest, const char *src, int n)
{
    if (!dest)
        return 0;
    if (n <= 0 || !src) {
        if (n > 0)
            dest[0] = '\0';
        return 0;
    }
    // Never look further than the stated size for the end of dest.
    int len = (int)strnlen(dest, (size_t)n);
    if (len >= n - 1)
        return 0;
    return qzstrncpy(dest + len, src, n - len);
}

bool qzcopyfit(char *dest, const char *src, int n)
{
    if (!dest || n <= 0)
        return false;
    size_t len = src ? strlen(src) : 0;
    if (len >= (size_t)n) {
        dest[0] = '\0';
        return false;
    }
    qzstrncpy(dest, src, n);
    return true;
}

// Joins count pieces into buf; the total length, or minus what was written when a piece
// had to be cut.
static int joinpieces(char *buf, int n, const char *const *pieces, int count)
{
    if (!buf || n <= 0)
        return 0;
    buf[0] = '\0';
    int len = 0;
    for (int i = 0; i < count; i++) {
        const char *s = pieces[i];
        if (!s)
            continue;
        int want = (int)strlen(s);
        int got = qzstrncpy(buf + len, s, n - len);
        len += got;
        if (got < want)
            return -len;
    }
    return len;
}

int qzmakmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4)
{
    const char *pieces[] = {s1, s2, s3, s4};
    return joinpieces(buf, n, pieces, 4);
}

int qzmakxmsg(char *buf, int n, const char *s1, const char *s2, const char *s3, const char *s4,
              const char *s5, const char *s6, const char *s7, const char *s8, const char *s9,
              const char *s10, const char *s11, const char *s12)
{
    const char *pieces[] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12};
    return joinpieces(buf, n, pieces, 12);
}

char *qzstrchr(const char *s, int c)
{
    if (!s)
        return nullptr;
    return (char *)strchr(s, c);
}

char *qzstrrchr(const char *s, int c)
{
    if (!s || !*s || c == 0)
        return nullptr;
    return (char *)strrchr(s, c);
}

char *qzstrpbrk(const char *s, const char *set)
{
    if (!s || !*s || !set || !*set)
        return nullptr;
    return (char *)strpbrk(s, set);
}

int qzrchar(const char *s)
{
    if (!s || !*s)
        return 0;
    return (unsigned char)s[strlen(s) - 1];
}

int qzstrpre(const char *s1, const char *s2)
{
    if (!s1 || !s2)
        return 0;
    int i = 0;
    while (s1[i] && s2[i] && lowc((unsigned char)s1[i]) == lowc((unsigned char)s2[i]))
        i++;
    return i;
}

int qzstrcmp(const char *s1, const char *s2, int n, int cs)
{
    if (n == 0)
        return 0;
    if (!s1)
        s1 = "";
    if (!s2)
        s2 = "";
    for (int i = 0; n < 0 || i < n; i++) {
        unsigned char a = (unsigned char)s1[i], b = (unsigned char)s2[i];
        if (a == b) {   // equal bytes are equal however case is folded
            if (!a)
                return 0;
            continue;
        }
        if (!cs) {
            a = lowc(a);
            b = lowc(b);
        }
        if (a != b)
            return a < b ? -1 : 1;   // a NUL ends the shorter string, which is then the lesser
        if (!a)
            return 0;
    }
    return 0;
}

int qzindex(const char *s1, const char *s2, int t, int r, int cs)
{
    if (!s1 || !s2)
        return 0;
    int l1 = (int)strlen(s1), l2 = (int)strlen(s2);
    if (l1 > l2)
        return 0;
    int last = l2 - l1;
    if (!r) {
        if (t < 0)
            t = l2 - 1;
        for (int i = t; i <= last; i++)
            if (qzstrcmp(s1, s2 + i, l1, cs) == 0)
                return i + 1;
        return 0;
    }
    for (int i = t > 0 ? last - t : last; i >= 0; i--)
        if (qzstrcmp(s1, s2 + i, l1, cs) == 0)
            return i + 1;
    return 0;
}

char *qzstrstr(const char *s, const char *sub)
{
    int i = qzindex(sub, s, 0, 0, 1);
    return i > 0 ? (char *)s + i - 1 : nullptr;
}

int qzupper(char *s)
{
    if (!s)
        return 0;
    int i = 0;
    for (; s[i]; i++)
        if (islower((unsigned char)s[i]))
            s[i] = (char)toupper((unsigned char)s[i]);
    return i;
}

int qzlower(char *s)
{
    if (!s)
        return 0;
    int i = 0;
    for (; s[i]; i++)
        s[i] = (char)lowc((unsigned char)s[i]);
    return i;
}

void rset(char *dest, const char *src, int n, int fill)
{
    if (!dest || n <= 0)
        return;
    int l = src ? (int)strnlen(src, (size_t)n) : 0;
    memset(dest, fill, (size_t)(n - l));
    if (l)
        memcpy(dest + n - l, src, (size_t)l);
}

void lset(char *dest, const char *src, int n, int fill)
{
    if (!dest || n <= 0)
        return;
    int l = src ? (int)strnlen(src, (size_t)n) : 0;
    if (l)
        memcpy(dest, src, (size_t)l);
    memset(dest + l, fill, (size_t)(n - l));
}

int untabify(const char *src, char *dest, int n)
{
    if (!dest || n <= 0)
        return -1;
    if (!src)
        src = "";
    int col = 0;
    for (; *src; src++) {
        if (*src == '\t') {
            int stop = (col / 8 + 1) * 8;
            while (col < stop && col < n - 1)
                dest[col++] = ' ';
        } else {
            if (col >= n - 1) {
                dest[col] = '\0';
                return -1;
            }
            dest[col++] = *src;
        }
    }
    dest[col] = '\0';
    return 0;
}

int dquote(char *s, int n, int brace)
{
    if (!s)
        return 0;
    int len = (int)strlen(s);
    if (!strchr(s, ' '))
        return len + 2;
    if (len + 2 >= n)
        return len;
    memmove(s + 1, s, (size_t)len);
    s[0] = brace ? '{' : '"';
    s[len + 1] = brace ? '}' : '"';
    s[len + 2] = '\0';
    return len + 2;
}

int dblquo = 1;

char *brstrip(char *s)
{
    static char empty[1];
    if (!s) {
        empty[0] = '\0';
        return empty;
    }
    size_t len = strlen(s);
    if (len < 2)
        return s;
    char first = s[0], last = s[len - 1];
    bool pair = (first == '{' && last == '}') || (dblquo && first == '"' && last == '"');
    if (!pair || s[len - 2] == '\\')
        return s;
    s[len - 1] = '\0';
    return s + 1;
}

static constexpr const char *ccntab[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

static constexpr const char *c1names[33] = {
    "XXX", "XXX", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS",
    "PLD", "PLU", "RI",  "SS2", "SS3", "DCS", "PU1", "PU2", "STS", "CCH", "MW",
    "SPA", "EPA", "SOS", "XXX", "SCI", "CSI", "ST",  "OSC", "PM",  "APC", "NBS"};

const char *chartostr(int c)
{
    static char one[2];
    c &= 0xff;
    if (c < 32)
        return ccntab[c];
    if (c == 127)
        return "DEL";
    if (c >= 128 && c <= 160)
        return c1names[c - 128];
    if (c == 173)
        return "SHY";
    one[0] = (char)c;
    one[1] = '\0';
    return one;
}

const char *parnam(int code)
{
    switch (code & 0xff) {
    case 0: return "none";
    case 'e': return "even";
    case 'o': return "odd";
    case 'm': return "mark";
    case 's': return "space";
    default: return "invalid";
    }
}

bool reusestr(char *old, const char *s, size_t len)
{
    if (!old)
        return false;
    size_t room = malloc_usable_size(old);
    if (len >= room || room > len + 65)
        return false;
    memmove(old, s, len + 1);
    return true;
}

// Owned strings live on the C heap, so any owner may release them with free().
void makestr(char **p, const char *s)
{
    if (!p || *p == s)
        return;
    if (!s) {
        free(*p);
        *p = nullptr;
        makestrlen = 0;
        return;
    }
    size_t len = strlen(s);
    if (reusestr(*p, s, len)) {
        makestrlen = (int)len;
        return;
    }
    // Copy before freeing: s may point into the old value.
    char *copy = (char *)malloc(len + 1);
    if (copy)
        memcpy(copy, s, len + 1);
    free(*p);
    *p = copy;
    if (!copy) {
        makestrlen = 0;
        char head[64];
        qzstrncpy(head, s, (int)sizeof head);
        debug(F110, "MAKESTR MALLOC FAILURE ", head, 0);
        return;
    }
    makestrlen = (int)len;
}

void xmakestr(char **p, const char *s)
{
    if (s)
        makestr(p, s);
}

// Stores the len characters at s as the next element; a failed copy leaves the slot
// as it was so that the next element reuses it. Returns the new element count.
static int storeelement(char *list[], int k, const char *s, size_t len, const char *label)
{
    char *copy = (char *)malloc(len + 1);
    if (!copy)
        return k;
    memcpy(copy, s, len);
    copy[len] = '\0';
    free(list[k]);
    list[k] = copy;
    debug(F111, label, copy, k);
    return k + 1;
}

void makelist(const char *s, char *list[], int n)
{
    debug(F110, "makelist s", s, 0);
    if (!list || n <= 0)
        return;
    int k = 0;
    if (s && *s) {
        size_t slen = strlen(s);
        char *work = (char *)malloc(slen + 1);
        // Without a copy work on the text in place; it is only cut, never grown.
        char *text = work ? (char *)memcpy(work, s, slen + 1) : nullptr;
        char *p = text ? brstrip(text) : nullptr;
        if (!p) {
            // No working copy: take the text as one element.
            k = storeelement(list, k, s, slen, "makelist element");
        } else if (*p != '{') {
            k = storeelement(list, k, p, strlen(p), "makelist element");
        } else {
            while (*p == '{' && k < n) {
                int depth = 0;
                char *start = p + 1, *q = p;
                for (; *q; q++) {
                    if (*q == '\\' && q[1]) {
                        q++;   // the escaped character is kept as text
                        continue;
                    }
                    if (*q == '{') {
                        depth++;
                    } else if (*q == '}' && --depth == 0) {
                        break;
                    }
                }
                if (!*q)
                    break;   // unclosed group: left to the trailing text below
                k = storeelement(list, k, start, (size_t)(q - start), "makelist element");
                p = q + 1;
                while (*p == ' ')
                    p++;
            }
            if (*p && k < n) {
                // An unclosed group contributes the text after its opener.
                if (*p == '{')
                    p++;
                k = storeelement(list, k, p, strlen(p), "makelist last element");
            }
        }
        free(work);
    }
    // The list ends at the first null slot: nothing stale may follow the last element.
    for (int i = k; i < n; i++) {
        free(list[i]);
        list[i] = nullptr;
    }
}

bool qzjoinfit(char *dest, int n, const char *s1, const char *s2, const char *s3, const char *s4)
{
    const char *pieces[] = {s1, s2, s3, s4};
    size_t total = 0;
    for (const char *p : pieces)
        total += p ? strlen(p) : 0;
    if (!dest || n <= 0)
        return false;
    if (total >= (size_t)n) {
        dest[0] = '\0';
        return false;
    }
    joinpieces(dest, n, pieces, 4);
    return true;
}

// Length of the valid UTF-8 character at s[i] (overlong forms, surrogates and values past
// U+10FFFF are not valid), or 0.
static size_t utf8len(std::string_view s, size_t i)
{
    unsigned char c = (unsigned char)s[i];
    size_t len;
    unsigned long cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; k++) {
        unsigned char d = (unsigned char)s[i + k];
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

static void octal(std::string &out, unsigned char c)
{
    out += '\\';
    out += (char)('0' + (c >> 6));
    out += (char)('0' + ((c >> 3) & 7));
    out += (char)('0' + (c & 7));
}

std::string visible(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x20 || c == 0x7F) {
            out += '^';
            out += (char)(c ^ 0x40);
            i++;
            continue;
        }
        if (c < 0x80) {
            out += (char)c;
            i++;
            continue;
        }
        size_t len = utf8len(s, i);
        if (len == 0) {
            // A byte of no valid character: a C1 control to an 8-bit terminal.
            if (c <= 0x9F)
                octal(out, c);
            else
                out += (char)c;
            i++;
        } else if (len == 2 && c == 0xC2 && (unsigned char)s[i + 1] <= 0x9F) {
            // U+0080-U+009F: a terminal in UTF-8 mode takes these as C1 controls too.
            octal(out, c);
            octal(out, (unsigned char)s[i + 1]);
            i += 2;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

std::string visible(const char *s)
{
    return s ? visible(std::string_view(s)) : std::string();
}
