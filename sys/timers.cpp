// Clocks, sleeps and the timer signal handlers.
#include "sys/timers.h"

int ztmsec = -1, ztusec = -1;

void ztime(char **out)
{
    // PENDING: the clock comes with the timers; until then there is no date text.
    static char none[1];
    if (out)
        *out = none;
}
