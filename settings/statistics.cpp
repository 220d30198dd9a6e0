// STATISTICS.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int dostat(int) { return cmdpending("STATISTICS"); }
