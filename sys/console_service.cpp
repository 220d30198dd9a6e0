// Formatted output to the user. In service mode standard output is the Telnet client,
// so the text goes out in network-virtual-terminal form: line ends as CR LF, a bare CR
// followed by NUL (unless BINARY is in force on our side), IAC doubled.
#include "sys/console.h"
#include "core/startup.h"
#include "net/telnet.h"
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

constexpr int QZXBUFL = 4096;
static char qzxbuf[QZXBUFL];    // the formatted text
static char qzxcbuf[QZXBUFL];   // its converted form

// Converts text from *at onwards into out (QZXBUFL bytes) until the text ends or out
// is nearly full, advancing *at; *cr carries "the last byte was a CR" from one piece
// to the next. Returns the converted length.
static int qzxconvert(const char *text, int len, int *at, char *out, bool binary, bool *cr)
{
    int n = 0;
    int i = *at;
    for (; i < len && n <= QZXBUFL - 4; i++) {
        unsigned char c = (unsigned char)text[i];
        if (*cr && !binary && c != '\n')
            out[n++] = 0;
        if (c == 255) {
            out[n++] = (char)255;
            out[n++] = (char)255;
            *cr = false;
        } else if (c == '\n') {
            if (!*cr)
                out[n++] = '\r';
            out[n++] = '\n';
            *cr = false;
        } else {
            out[n++] = (char)c;
            *cr = c == '\r';
        }
    }
    *at = i;
    return n;
}

// Formats and writes in service form; returns the converted length written, or the
// formatted length when wantfmt is set. A text longer than the buffer is formatted
// whole on the heap and goes out in pieces: neither cut short nor fatal.
static int qzxservice(const char *fmt, va_list ap, bool wantfmt)
{
    va_list again;
    va_copy(again, ap);
    int len = std::vsnprintf(qzxbuf, QZXBUFL, fmt, ap);
    const char *text = qzxbuf;
    std::string big;
    if (len > QZXBUFL - 1) {
        big.resize((size_t)len + 1);
        len = std::vsnprintf(big.data(), big.size(), fmt, again);
        text = big.data();
    }
    va_end(again);
    if (len < 0)
        return -1;
    bool binary = telopt_states[TELOPT_BINARY].me != 0;
    bool cr = false;
    int total = 0;
    std::fflush(stdout);
    for (int at = 0; at < len;) {
        int n = qzxconvert(text, len, &at, qzxcbuf, binary, &cr);
        if ((int)std::fwrite(qzxcbuf, 1, (size_t)n, stdout) != n)
            return -1;
        total += n;
    }
    if (cr && !binary) {
        if (std::fputc(0, stdout) == EOF)
            return -1;
        total++;
    }
    std::fflush(stdout);
    return wantfmt ? len : total;
}

int qzxprintf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc = inserver ? qzxservice(fmt, ap, false) : std::vprintf(fmt, ap);
    va_end(ap);
    return rc;
}

int qzxfprintf(FILE *fp, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int rc;
    if (inserver && (fp == stdout || fp == stderr || fp == stdin))
        rc = qzxservice(fmt, ap, true);
    else
        rc = std::vfprintf(fp, fmt, ap);
    va_end(ap);
    return rc;
}

int qzxperror(const char *s)
{
    const char *e = qz_errstr();
    if (!e)
        e = "";
    return qzxprintf("%s%s %s\n", s ? s : "", *e ? ":" : "", e);
}
