// Formatted output to the user. In service mode standard output is the Telnet client,
// so the text goes out in network-virtual-terminal form: line ends as CR LF, a bare CR
// followed by NUL (unless BINARY is in force on our side), IAC doubled.
#include "sys/console.h"
#include "core/startup.h"
#include "net/telnet.h"
#include <cerrno>
#include <cstdarg>
#include <cstring>

constexpr int QZXBUFL = 4096;
static char qzxbuf[QZXBUFL];    // the formatted text
static char qzxcbuf[QZXBUFL];   // its converted form

// Converts len bytes of text into out (QZXBUFL bytes); returns the converted length.
static int qzxconvert(const char *text, int len, char *out, bool binary)
{
    int n = 0;
    bool cr = false;
    for (int i = 0; i < len && n <= QZXBUFL - 4; i++) {
        unsigned char c = (unsigned char)text[i];
        if (cr && !binary && c != '\n')
            out[n++] = 0;
        if (c == 255) {
            out[n++] = (char)255;
            out[n++] = (char)255;
            cr = false;
        } else if (c == '\n') {
            if (!cr)
                out[n++] = '\r';
            out[n++] = '\n';
            cr = false;
        } else {
            out[n++] = (char)c;
            cr = c == '\r';
        }
    }
    if (cr && !binary)
        out[n++] = 0;
    return n;
}

// Formats and writes in service form; returns the converted length written, or the
// formatted length when wantfmt is set. A text too long for the buffer ends the
// program: a truncated reply would be passed off as the whole one.
static int qzxservice(const char *fmt, va_list ap, bool wantfmt)
{
    int len = std::vsnprintf(qzxbuf, QZXBUFL, fmt, ap);
    if (len < 0)
        return -1;
    if (len > QZXBUFL - 1)
        doexit(1, -1);
    int n = qzxconvert(qzxbuf, len, qzxcbuf, telopt_states[TELOPT_BINARY].me != 0);
    std::fflush(stdout);
    if ((int)std::fwrite(qzxcbuf, 1, (size_t)n, stdout) != n)
        return -1;
    std::fflush(stdout);
    return wantfmt ? len : n;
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
