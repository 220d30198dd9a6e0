// The HTTP command.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_http(int cx) { return cmdpending(cmdname(cx)); }
