// Hanging up and closing connections.
#include "conn/connections.h"

int whyclosed = 0;
char ttname[TTNAMLEN + 1] = "";


// PENDING: modem hang-up comes with the dialing issue; there is no modem to hang up.
int mdmhup() { return 0; }
