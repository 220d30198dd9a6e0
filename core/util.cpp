// Small services of the program core: the prompt and message switches, the time of
// day and the error text of the last system call.
#include "core/startup.h"
#include "interp/loop.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cerrno>
#include <cstring>

int pflag = 1;
int msgflg = 1;

int bgchk()
{
    pflag = bgset < 0 ? !backgrd : !bgset;
    msgflg = xcmdsrc ? 0 : (pflag && !quiet);
    return pflag;
}

char *qz_time()
{
    static char tbuf[9];
    char *t = nullptr;
    ztime(&t);
    if (!t || std::strlen(t) < 19) {
        tbuf[0] = '\0';
        return tbuf;
    }
    qzstrncpy(tbuf, t + 11, sizeof tbuf);   // hh:mm:ss of the date line
    return tbuf;
}

int keptoserr = 0;

const char *qz_errstr_of(int e)
{
    if (qzrooterr)
        return "Off limits";
    return std::strerror(e);
}

const char *qz_errstr() { return qz_errstr_of(errno); }
