// System, network and FILE-channel functions: the output of a shell command, system
// error texts, process probes, dialable numbers, host look-ups and the script side of
// the numbered FILE channels.
#include "interp/functions.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "xfercmd/xfer.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>



// Connects script calls to the operating system: it captures command output, probes processes,
// translates error numbers and addresses, and reads and writes numbered file channels. fn_system
// handles the single-step functions itself and sends commands to docommand and codes it does not
// name to dochannel. Captured and channel text is built in the shared buffer fnval, while other
// answers go through fnset or fnsetnum. Commands and channel writes ask apcblocked first and are
// refused before anything is run or written.
static int docommand(fncall &f)
{
    if (nopush)
        return fnfail(f, "RESULT_TOO_LONG");   // nothing was run
    if (apcblocked(1)) {
        // Refused quietly, as the dispatcher refuses a host's commands.
        return fnrefuse(f);
    }
    if (zxcmd(ZIFILE, f.a(0)) < 1)
        return fnfail(f, "RESULT_TOO_LONG");
    int n = 0, c;
    while (zchin(ZIFILE, &c) >= 0) {
        // The test precedes the store. Up to FNRESMAX + 1 bytes are accepted and the terminator
        // may land at index FNRESMAX + 1, so fnval must hold at least FNRESMAX + 2.
        if (n >= FNRESMAX + 1) {
            zclose(ZIFILE);
            return fnfail(f, "RESULT_TOO_LONG");
        }
        fnval[n++] = (char)c;
    }
    // All trailing line ends go, not just one; the raw form keeps them.
    if (f.code == FN_COMMAND)
        while (n > 0 && (fnval[n - 1] == '\r' || fnval[n - 1] == '\n'))
            n--;
    fnval[n] = '\0';
    zclose(ZIFILE);
    return 0;
}

// The FILE-channel functions.
static int dochannel(fncall &f)
{
    // This case comes first because its argument is an error number, not a channel: it may be
    // negative and needs no open file. Without an argument the last z_error is used.
    if (f.code == FN_ZERRMSG) {
        long long e = z_error;
        if (f.has(0)) {
            if (!chknum(f.arg[0])) {
                fnerrval(f, "ARG_NOT_NUMERIC");
                return 0;
            }
            e = std::strtoll(f.arg[0], nullptr, 10);
        }
        // A number past an int is no code, not the code its low bits make.
        return fnset(f, qzferror(e < INT_MIN || e > INT_MAX ? INT_MIN : (int)e));
    }
    if (f.code == FN_ZSTATUS && !f.has(0))
        return fnsetnum(0);
    // Only digits pass, so the channel cannot be negative, and it is compared with z_maxchan
    // before the cast to int can change it.
    if (!rdigits(f.a(0)))
        return fnfail(f, "ARG_NOT_NUMERIC");
    long long ch = std::strtoll(f.arg[0], nullptr, 10);
    if (ch > z_maxchan)
        return fnfail(f, "ARG_OUT_OF_RANGE");
    int c = (int)ch;
    int mode = z_getmode(c);
    // Status is answered ahead of the open test, so a closed channel gives 0 instead of a failure.
    // Only the low four bits are shown: a mode of 66 gives 2, without the 64 that marks end of
    // file.
    if (f.code == FN_ZSTATUS)
        return fnsetnum(mode > 0 ? (mode & 15) : 0);
    bool put = f.code == FN_ZPUTCHAR || f.code == FN_ZPUTLINE || f.code == FN_ZPUTBLOCK;
    if (put && apcblocked(0)) {
        // Writing a file: refused quietly to a host's commands.
        return fnrefuse(f);
    }
    if (mode <= 0)
        return fnfail(f, "FILE_NOT_OPEN");
    int rc = 0;
    switch (f.code) {
    case FN_ZPOS:
        return fnsetnum(z_getpos(c));
    case FN_ZEOF:
        return fnsetnum((mode & 64) ? 1 : 0);
    case FN_ZHANDLE:
        return fnsetnum(z_getfnum(c));
    case FN_ZLINE:
        return fnsetnum(z_getline(c));
    case FN_ZGETCHAR:
        // A result of zero gives empty text. A negative one leaves the buffer to the error
        // handling below.
        if ((rc = z_in(c, fnval, FNRESMAX, 1, 1)) >= 0)
            fnval[rc > 0 ? 1 : 0] = '\0';
        break;
    case FN_ZGETLINE:
        rc = z_in(c, fnval, FNRESMAX, FNRESMAX - 1, 0);
        break;
    case FN_ZGETBLOCK: {
        if (!f.has(1))
            return fnerrval(f, "MISSING_ARG");
        if (!rdigits(f.arg[1]))
            return fnerrval(f, "ARG_NOT_NUMERIC");
        long long n = std::strtoll(f.arg[1], nullptr, 10);
        // The size is limited while still a long long, so a huge request is not cut to its low
        // bits, and one byte stays free for a terminator.
        rc = z_in(c, fnval, FNRESMAX, (int)(n > FNRESMAX - 1 ? FNRESMAX - 1 : n), 1);
        break;
    }
    case FN_ZPUTCHAR:
    case FN_ZPUTLINE:
    case FN_ZPUTBLOCK: {
        const char *t = f.a(1) ? f.a(1) : "";
        rc = z_out(c, t, f.code == FN_ZPUTCHAR ? 1 : -1, f.code == FN_ZPUTLINE ? 0 : 1);
        // Successful writes return their number here, so only reads go on to hand back fnval.
        if (rc >= 0)
            return fnsetnum(rc);
        break;
    }
    }
    if (rc == -2) {   // end of file: reported as UNKNOWN
        fnval[0] = '\0';
        return -1;
    }
    if (rc < 0) {
        fnval[0] = '\0';
        // The error number is shown positive, so -3 reads FILE_ERROR_3. With fndiags off the text
        // stays empty, but the call still returns -1.
        if (fndiags)
            snprintf(fnval, FNVALSIZ, "<ERROR:FILE_ERROR_%d:\\f%s()>", -rc, f.name);
        return -1;
    }
    f.value = fnval;
    return 0;
}

int fn_system(fncall &f)
{
    switch (f.code) {
    case FN_COMMAND:
    case FN_RAWCOMMAND:
        return docommand(f);
    case FN_ERRSTRING: {
        if (!rdigits(f.a(0)))
            return fnfail(f, "ARG_NOT_NUMERIC");
        // qz_errstr takes no argument, so the number is passed to it through errno, and the
        // caller's errno is put back afterwards.
        int saved = errno;
        long long e = std::strtoll(f.arg[0], nullptr, 10);
        errno = e > INT_MAX ? INT_MAX : (int)e;   // an unknown number, not its low bits
        const char *t = qz_errstr();
        errno = saved;
        return fnset(f, t);
    }
    case FN_GETPIDINFO: {
        if (!chknum(f.a(0)))
            return fnsetnum(-1);
        long long pid = std::strtoll(f.arg[0], nullptr, 10);
        if (pid <= 0 || pid > 0x7fffffff)
            return fnsetnum(-1);   // 0 and -1 would probe a whole group, not one process
        // Signal 0 delivers nothing and only tests whether the process can be signalled. The
        // answer is 1 if it can, 0 if there is no such process, and -1 for other errors such as
        // lack of permission.
        if (kill((pid_t)pid, 0) == 0)
            return fnsetnum(1);
        return fnsetnum(errno == ESRCH ? 0 : -1);
    }
    case FN_DIALCONVERT: {
        const char *p = pncvt(f.a(0));
        if (!p || !*p)
            return fnfail(f, "ARG_BAD_PHONENUM");
        return fnset(f, p);
    }
    case FN_ADDR2NAME:
        return fnset(f, qzaddr2name(f.a(0)));
    case FN_NAME2ADDR:
        return fnset(f, qzname2addr(f.a(0)));
    default:
        return dochannel(f);
    }
}
