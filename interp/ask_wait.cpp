// ASK, GETOK, GETC, READ, PAUSE and WAIT.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "conn/connections.h"
#include "sys/console.h"
#include "sys/timers.h"

// PENDING: these commands come with their own issue.
int doask(int cx) { return cmdpending(cmdname(cx)); }

int sleepcan = 1;       // SET SLEEP CANCELLATION: a key press ends a wait
int waitinterval = 1;   // seconds slept per polling pass
int kbchar = 0;         // the key that ended the last wait

// PAUSE, SLEEP, MSLEEP and WAIT for a number of seconds (milliseconds for MSLEEP).
// PENDING: a time of day and WAIT's file and modem-signal objects come with the
// rest of these commands; until then they are refused.
int dopaus(int cx)
{
    const char *help = "seconds to pause, or time of day hh:mm:ss", *dflt = "1";
    if (cx == XXWAI)
        help = "seconds to wait, or time of day hh:mm:ss";
    else if (cx == XXMSL) {
        help = "milliseconds to sleep, or time of day hh:mm:ss";
        dflt = "100";
    }
    int n = 0;
    int x = cmnum(help, dflt, 10, &n, xxstring);
    if (x == CM_INVALID) {
        qzxprintf("?Number, expression, or time of day required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    if (sleepcan)
        concb((char)escape);
    if (cx == XXMSL) {
        msleep(n);
        return success = 1;
    }
    if (cx != XXWAI && !sleepcan) {
        msleep(n * 1000);
        return success = 1;
    }
    if (cx == XXWAI && n == 0)
        return success = 0;
    while (n > 0) {
        if (sleepcan && conchk() > 0) {
            kbchar = coninc(0);
            return success = 0;
        }
        msleep(waitinterval * 1000);
        n -= waitinterval;
    }
    return success = (n == 0);
}
