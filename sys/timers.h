// Clocks, sleeps and the timer signal handlers.
#pragma once

extern int ztmsec, ztusec;     // sub-second part of the last ztime (-1 until then)
void ztime(char **out);
int gtimer();        // whole seconds since the last rtimer, never below 0
int msleep(int ms);  // 0, -1 when the clock cannot be read
