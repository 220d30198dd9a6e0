// Connection settings used by the command loop.
#include "interp/commands.h"
#include "conn/connections.h"

int carrier = 2;   // automatic
int cxtype = 0;

// PENDING: dialing defaults and directories are not built yet.
void getdialenv() {}

// PENDING: SET DIAL and SET CARRIER-WATCH are not built yet.
int setdial(int) { return cmdpending("SET DIAL"); }
int setdcd() { return cmdpending("SET CARRIER-WATCH"); }

int cdtimo = 0;   // seconds an open waits for the carrier, 0 for ever
