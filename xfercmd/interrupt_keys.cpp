// Keyboard interruption during a transfer.
#include "xfercmd/display.h"

// PENDING: the interruption keys come with their own issue; no key is read yet.
int chkint() { return 0; }

// PENDING: the interruption-key hint comes with the interruption keys; nothing is shown yet.
void intmsg(long) {}
