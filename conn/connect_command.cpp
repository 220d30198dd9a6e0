// CONNECT and CQ.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: terminal sessions are not built yet.
int doxconn(int) { return cmdpending("CONNECT"); }
int doconect(int, int) { return 0; }
