// Dialing directories and number conversion.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: directory lists come with the dialing issue.
int parsdir(int) { return cmdpending("directory list"); }
