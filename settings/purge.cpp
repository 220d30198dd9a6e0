// PURGE.
#include "settings/set.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int dopurge() { return cmdpending("PURGE"); }
