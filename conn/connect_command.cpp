// CONNECT and CQ.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: terminal sessions come with the connections issue.
int doxconn(int) { return cmdpending("CONNECT"); }
int doconect(int, int) { return 0; }
