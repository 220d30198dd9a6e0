// Keyboard interruption during a transfer.
#include "xfercmd/display.h"

// PENDING: the interruption keys come with their own issue; no key is read yet.
int chkint() { return 0; }
