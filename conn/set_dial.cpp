// Connection settings used by the command loop.
#include "conn/connections.h"

int carrier = 2;   // automatic
int cxtype = 0;

// PENDING: dialing defaults and directories come with the dialing issue.
void getdialenv() {}
void ndinit() {}
void getnetenv() {}
