// System-access commands.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_push(int cx) { return cmdpending(cmdname(cx)); }
int docmd_who(int cx) { return cmdpending(cmdname(cx)); }
int docmd_suspend(int cx) { return cmdpending(cmdname(cx)); }
int docmd_ping(int cx) { return cmdpending(cmdname(cx)); }
int docmd_redirect(int cx) { return cmdpending(cmdname(cx)); }
int docmd_edit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_nopush(int cx) { return cmdpending(cmdname(cx)); }
int docmd_exec(int cx) { return cmdpending(cmdname(cx)); }
int docmd_tapi(int cx) { return cmdpending(cmdname(cx)); }
