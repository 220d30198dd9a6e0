// Output, screen and status commands.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_apc(int cx) { return cmdpending(cmdname(cx)); }
int docmd_write(int cx) { return cmdpending(cmdname(cx)); }
int docmd_beep(int cx) { return cmdpending(cmdname(cx)); }
int docmd_cls(int cx) { return cmdpending(cmdname(cx)); }
int docmd_screen(int cx) { return cmdpending(cmdname(cx)); }
int docmd_clear(int cx) { return cmdpending(cmdname(cx)); }
int docmd_date(int cx) { return cmdpending(cmdname(cx)); }
int docmd_version(int cx) { return cmdpending(cmdname(cx)); }
int docmd_copyright(int cx) { return cmdpending(cmdname(cx)); }
int docmd_where(int cx) { return cmdpending(cmdname(cx)); }
int docmd_orient(int cx) { return cmdpending(cmdname(cx)); }
int docmd_trace(int cx) { return cmdpending(cmdname(cx)); }
int docmd_debug(int cx) { return cmdpending(cmdname(cx)); }
int docmd_eightbit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_reset(int cx) { return cmdpending(cmdname(cx)); }
int docmd_echo(int cx) { return cmdpending(cmdname(cx)); }
int docmd_void(int cx) { return cmdpending(cmdname(cx)); }
int docmd_status(int cx) { return cmdpending(cmdname(cx)); }
int docmd_succeed(int cx) { return cmdpending(cmdname(cx)); }
