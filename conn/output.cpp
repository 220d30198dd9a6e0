// OUTPUT and LINEOUT.
#include "conn/connections.h"

// PENDING: comes with the connections issue; nothing can be sent yet.
int dooutput(const char *, int) { return 0; }
