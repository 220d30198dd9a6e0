// Timers, sleeps, signal handlers and the window size.
#include "sys/timers.h"

// PENDING: timers come with the start-up issue; no timer runs yet and no sleep happens.
int gtimer() { return 0; }
int msleep(int) { return -1; }
