// Hanging up and closing connections.
#include "conn/connections.h"

int whyclosed = 0;
char ttname[TTNAMLEN + 1] = "";

// No connection can be opened yet, so leaving never leaves one behind.
int hupok(int) { return 1; }
// PENDING: closing comes with the connections issue; nothing can be open yet.
int clsconnx(int) { return 0; }
// PENDING: opening a line or host comes with the connections issue.
int setlin(int, int, int) { return 0; }

// PENDING: modem hang-up comes with the dialing issue; there is no modem to hang up.
int mdmhup() { return 0; }
