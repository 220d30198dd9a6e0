// Timers, sleeps, signal handlers and the window size.
#pragma once

int gtimer();        // whole seconds since the last rtimer, never below 0
int msleep(int ms);  // 0, -1 when the clock cannot be read
