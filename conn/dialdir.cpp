// Dialing directories and number conversion.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: directory lists are not built yet.
int parsdir(int) { return cmdpending("directory list"); }
