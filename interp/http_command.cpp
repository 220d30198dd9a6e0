// The HTTP command.
#include "interp/commands.h"

// PENDING: these commands are not built yet; until then each fails with
// a message naming it.
int docmd_http(int cx) { return cmdpending(cmdname(cx)); }
