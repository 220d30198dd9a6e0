// Flow control: IF, ELSE, FOR, WHILE, SWITCH, GOTO, RETURN and the argument passing of loops.
#include "interp/commands.h"

// PENDING: flow control comes with its own issue.
int doif(int cx) { return cmdpending(cmdname(cx)); }
int dofor() { return cmdpending("FOR"); }
int doswitch() { return cmdpending("SWITCH"); }
int doelse() { return cmdpending("ELSE"); }
int dogta(int cx) { return cmdpending(cmdname(cx)); }
int dogoto(const char *, int cx) { return cmdpending(cmdname(cx)); }
int doreturn(const char *) { return cmdpending("RETURN"); }
