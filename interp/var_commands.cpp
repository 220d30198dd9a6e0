// Variable commands: DEFINE, ASSIGN, UNDEFINE, INCREMENT, DECREMENT.
#include "interp/commands.h"

// PENDING: the variable commands come with their own issue.
int dodef(int cx) { return cmdpending(cmdname(cx)); }
int doundef(int cx) { return cmdpending(cmdname(cx)); }
int doincr(int cx) { return cmdpending(cmdname(cx)); }
