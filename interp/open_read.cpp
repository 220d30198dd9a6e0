// The OPEN command and the READ buffer.
#include "interp/commands.h"

// PENDING: comes with its own issue.
int doopen() { return cmdpending("OPEN"); }
