// Word, text, number and confirmation fields, and the reader of backslash numeric
// escapes (\123, \d123, \o177, \xff, optionally in braces).
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/vars.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// "?" in a field: its help (or the field type's own), then the command so far again.
static void fieldhelp(const char *xhlp, const char *what)
{
    qzxprintf(" %s\n%s%s", xhlp && *xhlp ? xhlp : what, cmprom, cmdbuf);
    std::fflush(stdout);
}

static void keepdefault(const char *dflt)
{
    qzstrncpy(cmdefault, dflt ? dflt : "", CMDEFAULTSIZ);
}

// Makes text the field. -1 when it does not fit in atmbuf.
static int setfield(const char *text)
{
    if ((int)std::strlen(text) > ATMBL)
        return -1;
    qzstrncpy(atmbuf, text, ATMBUFSIZ);
    cc = (int)std::strlen(atmbuf);
    return 0;
}

int cmfld(const char *xhlp, const char *xdef, char **result, xstrfn f)
{
    inword = 0;
    cc = 0;
    keepdefault(xdef);
    if (atmbuf)
        atmbuf[0] = 0;
    if (result)
        *result = atmbuf;
    int x;
    if (cmflgs == 1) {
        if (setfield(cmdefault) < 0) {
            qzxprintf("?Default too long\n");
            return CM_FAILED;
        }
        x = 1;
    } else {
        x = gtword(0);
    }
    for (;;) {
        switch (x) {
        case 0:
        case 1:
        case 4:
            if (!*atmbuf)
                setfield(cmdefault);
            // A plain word evaluates to itself and is already the field.
            if (f && *atmbuf && f == zzstring && plainfield(atmbuf)) {
                if (cmeval(atmbuf, f) < 0)
                    return CM_INVALID;
            } else if (f && *atmbuf) {
                if (cmeval(atmbuf, f) < 0)
                    return CM_INVALID;
                int len = (int)std::strlen(atxbuf);
                if (len > ATMBL) {
                    qzxprintf("Value too long\n");
                    return CM_FAILED;
                }
                // A value of plain bytes is the field as it stands.
                if (cmquick && plainfield(atxbuf)) {
                    std::memcpy(atmbuf, atxbuf, (size_t)len + 1);
                    cc = len;
                } else {
                    setatm(atxbuf, keepallchars ? 3 : 1);
                }
            }
            if (!*atmbuf && setfield(cmdefault) == 0 && !*atmbuf)
                return CM_MISSING;
            return x;
        case 2:
            if (!*atmbuf && cmdefault[0]) {
                qzxprintf("%s ", cmdefault);
                std::fflush(stdout);
                addbuf(cmdefault);
                setfield(cmdefault);
                cmflgs = 0;
                inword = 0;
                return 0;
            }
            bleep();
            x = gtword(0);
            continue;
        case 3:
            fieldhelp(xhlp, "Please complete this field");
            x = gtword(0);
            continue;
        case CM_FAILED:
            qzxprintf("Command or field too long\n");
            return CM_FAILED;
        default:
            return x;
        }
    }
}

int cmtxt(const char *xhlp, const char *xdef, char **result, xstrfn f)
{
    cmfldflgs = 0;
    keepdefault(xdef);
    inword = 0;
    cc = 0;
    atmbuf[0] = 0;
    rtimer();
    if (cmflgs == -1 && np)
        bp = np;   // re-read the text from the current field
    char *text = nullptr;
    if (cmflgs != 1 && !gtrest(&text)) {
        for (;;) {
            int x = gtword(0);
            if (!text)
                text = pp;
            switch (x) {
            case 0:
                continue;
            case 1:
                break;
            case 2:
                if (bp == text || !*text) {
                    if (cmdefault[0]) {
                        qzxprintf("%s ", cmdefault);
                        addbuf(cmdefault);
                    } else {
                        bleep();
                    }
                } else if (cc < (int)std::strlen(cmdefault) &&
                           !std::strncmp(atmbuf, cmdefault, (size_t)cc)) {
                    qzxprintf("%s ", cmdefault + cc);
                    addbuf(cmdefault + cc);
                } else {
                    bleep();
                }
                std::fflush(stdout);
                continue;
            case 3:
                fieldhelp(xhlp, "Text string");
                continue;
            case CM_TIMEOUT:
                if (gtimer() <= timelimit)
                    continue;
                return cmidle();
            case CM_FAILED:
                qzxprintf("Command or field too long\n");
                return CM_FAILED;
            case CM_REPARSE:
            case CM_INVALID:
            case CM_MISSING:   // a packet arrived: the protocol runs next
            case CM_EOF:
                return x;
            default:
                qzxprintf("?Unexpected return code from gtword() - %d\n", x);
                return CM_INVALID;
            }
            break;
        }
    }
    if (!text || !*text)
        text = cmdefault;
    int rc = 1;
    if (f) {
        rc = cmeval(text, f);
        if (rc < 0)
            return CM_INVALID;
        text = *atxbuf ? atxbuf : cmdefault;
    } else if (!*text) {
        *result = text;
        return 1;
    }
    int n = (int)std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
    *result = text;
    return rc;
}

// Stores the decimal text s (radix 8: octal digits) as a number. 0, -2 invalid, -9
// conversion error after a message.
static int numstore(const char *s, int radix, int64_t *result)
{
    if (radix == 8) {
        s = qzradix(s, 8, 10);
        if (!s)
            return CM_INVALID;
    }
    // strtoll, not the wrapping qzatofs: a number too large for 64 bits is an error,
    // not some other number.
    errno = 0;
    int64_t v = std::strtoll(s, nullptr, 10);
    if (errno) {
        qzxperror(s);
        return CM_FAILED;
    }
    *result = v;
    return 0;
}

// A backslash numeric escape that makes up the whole text: 0 stored, -2 something
// follows it, 1 not an escape.
static int escstore(char *s, int64_t *result)
{
    if (*s != '\\')
        return 1;
    char *p = s;
    int v = xxesc(&p);
    if (v < 0)
        return 1;
    if (*p)
        return CM_INVALID;
    *result = v;
    return 0;
}

int cmnumw(const char *xhlp, const char *xdef, int radix, int64_t *result, xstrfn f)
{
    if (radix != 10 && radix != 8) {
        qzxprintf("cmnum: illegal radix - %d\n", radix);
        return CM_INVALID;
    }
    char *s = nullptr;
    int x = cmfld(xhlp, xdef, &s, nullptr);
    if (x < 0)
        return x;
    s = brstrip(s);
    size_t len = std::strlen(s);
    if ((cmfldflgs & 1) && len >= 2 && s[0] == '(' && s[len - 1] == ')') {
        s[len - 1] = 0;
        s++;
    }
    if (chknum(s))
        return numstore(s, radix, result);
    int e = escstore(s, result);
    if (e <= 0)
        return e;
    if (!f)
        return CM_INVALID;
    if (cmeval(s, f) < 0)
        return CM_INVALID;
    char *t = atxbuf;
    if (!*t) {
        qzstrncpy(atxbuf, xdef ? xdef : "", CMDBUFSIZ);
        t = atxbuf;
    }
    if (chknum(t))
        return numstore(t, radix, result);
    e = escstore(t, result);
    if (e <= 0)
        return e;
    if (radix == 8)
        return CM_INVALID;
    const char *r = evala(t);
    if (!r || !*r || !chknum(r))
        return CM_INVALID;
    return numstore(r, 10, result);
}

int cmnumfit(int64_t v, int *result)
{
    if (v > INT_MAX || v < INT_MIN) {
        qzxprintf("?Magnitude of result too large for integer - %s\n", qzfstoa(v));
        return CM_FAILED;
    }
    *result = (int)v;
    return 0;
}

int cmnum(const char *xhlp, const char *xdef, int radix, int *result, xstrfn f)
{
    int64_t v = 0;
    int x = cmnumw(xhlp, xdef, radix, &v, f);
    if (x < 0)
        return x;
    int y = cmnumfit(v, result);
    return y < 0 ? y : x;
}

int cmcfm()
{
    cc = 0;
    inword = 0;
    atmbuf[0] = 0;
    if (cmflgs == 1)
        return 0;
    for (;;) {
        int x = gtword(0);
        bool word = atmbuf[0] != 0;
        switch (x) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (word) {
                if (xcmfdb)
                    return CM_NOALT;
                qzxprintf("?Not confirmed - %s\n", atmbuf);
                return CM_FAILED;
            }
            if (x == 1)
                break;
            if (x == 2)
                bleep();
            if (x == 3) {
                qzxprintf("\n Press the Return or Enter key to confirm the command\n");
                qzxprintf("%s%s", cmprom, cmdbuf);
                std::fflush(stdout);
            }
            continue;
        case CM_FAILED:
            qzxprintf("Command or field too long\n");
            return CM_FAILED;
        case CM_REPARSE:
        case CM_INVALID:
        case CM_EOF:
            return x;
        default:
            continue;
        }
        break;
    }
    debok = 1;
    return 0;
}

int unhex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int xxesc(char **s)
{
    if (!s || !*s || **s != '\\')
        return -1;
    char *p = *s + 1;
    bool brace = false;
    if (*p == '{') {
        brace = true;
        p++;
    }
    int radix;
    if (*p >= '0' && *p <= '9') {
        radix = 10;
    } else if (*p == 'd' || *p == 'D') {
        radix = 10;
        p++;
    } else if (*p == 'o' || *p == 'O') {
        radix = 8;
        p++;
    } else if (*p == 'x' || *p == 'X') {
        radix = 16;
        p++;
    } else {
        return -1;
    }
    if (!brace && *p == '{') {
        brace = true;
        p++;
    }
    int v = 0;
    if (radix == 16) {
        int a = unhex(p[0]);
        int b = a < 0 ? -1 : unhex(p[1]);
        if (a < 0 || b < 0) {
            *s = p;
            return -1;
        }
        v = a * 16 + b;
        p += 2;
    } else {
        char top = radix == 8 ? '7' : '9';
        if (*p < '0' || *p > top) {
            *s = p;
            return -1;
        }
        for (int digits = 0; digits < 3 && *p >= '0' && *p <= top; digits++) {
            if (digits > 0 && v * radix > 255)
                break;
            v = v * radix + (*p++ - '0');
        }
        if (v > 255) {
            *s = p;
            return -1;
        }
    }
    if (brace && *p == '}')
        p++;
    *s = p;
    return v;
}
