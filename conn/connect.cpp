// The terminal session.
#include "conn/connections.h"

int apcstatus = 0;
int apcactive = 0;
