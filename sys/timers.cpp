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

// PENDING: timers come with the start-up issue; no timer runs yet and no sleep happens.
int gtimer() { return 0; }
int msleep(int) { return -1; }
