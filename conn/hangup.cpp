// Hanging up and closing connections.
#include "conn/connections.h"

int whyclosed = 0;
char ttname[TTNAMLEN + 1] = "";


// PENDING: modem hang-up is not built yet; there is no modem to hang up.
int mdmhup() { return 0; }
