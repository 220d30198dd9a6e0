// DIAL and its relatives.
#include "conn/connections.h"
#include "interp/commands.h"

int dialsta = -1;

// PENDING: dialing comes with the connections issue.
int dodial(int) { return cmdpending("DIAL"); }

int dialcapas = 0;
int dialfc = 10;

// PENDING: dial texts and modifiers come with the dialing issue.
const char *dialmsg(int) { return ""; }
const char *getdm(int) { return ""; }
const char *pncvt(const char *) { return ""; }
