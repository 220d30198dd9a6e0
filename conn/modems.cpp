// Modem types.
#include "interp/commands.h"
#include "conn/connections.h"

int mdmtyp = 0;

// PENDING: the modem types are not built yet; the table is empty.
const kwentry mdmtab[] = {{"", 0, 0}};
const int nmdm = 0;
const char *gmdmtyp() { return mdmtyp > 0 ? "unknown" : "none"; }

// PENDING: SET MODEM is not built yet.
int setmodem() { return cmdpending("SET MODEM"); }
