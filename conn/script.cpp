// SCRIPT.
#include "conn/connections.h"
#include "conn/scripts.h"

// PENDING: not built yet; a script cannot run yet.
int dologin(const char *) { return 0; }
