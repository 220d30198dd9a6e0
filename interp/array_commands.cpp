// ARRAY, DECLARE and UNDECLARE.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_array(int cx) { return cmdpending(cmdname(cx)); }
int dodcl(int cx) { return cmdpending(cmdname(cx)); }
