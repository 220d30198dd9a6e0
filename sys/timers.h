// Clocks, sleeps and the timer signal handlers.
#pragma once

extern int ztmsec, ztusec;     // sub-second part of the last ztime (-1 until then)
void ztime(char **out);
