// SORT and ARRAY SORT.
#include "settings/set.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int dosort() { return cmdpending("SORT"); }
