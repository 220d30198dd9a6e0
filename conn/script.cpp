// SCRIPT.
#include "conn/connections.h"

// PENDING: comes with the connections issue; a script cannot run yet.
int dologin(const char *) { return 0; }
