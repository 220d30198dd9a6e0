// ASK, GETOK, GETC, READ, PAUSE and WAIT.
#include "interp/commands.h"

// PENDING: these commands come with their own issue.
int doask(int cx) { return cmdpending(cmdname(cx)); }
int dopaus(int cx) { return cmdpending(cmdname(cx)); }
