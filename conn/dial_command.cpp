// DIAL and its relatives.
#include "conn/connections.h"
#include "interp/commands.h"

int dialsta = -1;

// PENDING: dialing comes with the connections issue.
int dodial(int) { return cmdpending("DIAL"); }
