// OUTPUT and LINEOUT.
#include "conn/connections.h"

// PENDING: not built yet; nothing can be sent yet.
int dooutput(const char *, int) { return 0; }
