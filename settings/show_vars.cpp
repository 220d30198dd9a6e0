// SHOW of variables, macros and arrays.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int showarray() { return cmdpending("ARRAY SHOW"); }
