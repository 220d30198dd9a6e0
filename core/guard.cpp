// Guarded execution and the interrupt trap.
#include "core/startup.h"

volatile sig_atomic_t interrupted = 0;
int what = 0;

// PENDING: guarded execution and the trap come with the guarded-execution issue.
