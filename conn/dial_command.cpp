// DIAL and its relatives.
#include "conn/connections.h"
#include "conn/dial.h"
#include "interp/commands.h"

int dialsta = -1;
char *dialnum = nullptr;

// PENDING: dialing is not built yet.
int dodial(int) { return cmdpending("DIAL"); }

int dialcapas = 0;
int dialfc = 10;

// PENDING: dial texts and modifiers are not built yet.
const char *dialmsg(int) { return ""; }
const char *getdm(int) { return ""; }
const char *pncvt(const char *) { return ""; }
