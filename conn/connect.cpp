// The terminal session.
#include "conn/connections.h"

int apcstatus = 0;
int apcactive = 0;

// PENDING: the terminal session comes with its issue.
int escape = 28;   // Ctrl-backslash
int tt_escape = 1;
char *tt_trigger[TTTRIGGERS] = {};
const char *tt_trmatch[TTTRIGGERS] = {};

int tcsr = 0, tcsl = 0;
