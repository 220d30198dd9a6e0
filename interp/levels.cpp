// Macro invocation, command levels and the exit commands.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_do(int cx) { return cmdpending(cmdname(cx)); }
int docmd_block(int) { return cmdpending("{"); }
int docmd_label(int) { return cmdpending(":"); }
int docmd_comment(int cx) { return cmdpending(cmdname(cx)); }
int docmd_goto(int cx) { return cmdpending(cmdname(cx)); }
int docmd_return(int cx) { return cmdpending(cmdname(cx)); }
int docmd_end(int cx) { return cmdpending(cmdname(cx)); }
int docmd_take(int cx) { return cmdpending(cmdname(cx)); }
int docmd_prompt(int cx) { return cmdpending(cmdname(cx)); }
int docmd_continue(int cx) { return cmdpending(cmdname(cx)); }
int docmd_preset(int cx) { return cmdpending(cmdname(cx)); }
int docmd_shift(int cx) { return cmdpending(cmdname(cx)); }
int docmd_eval(int cx) { return cmdpending(cmdname(cx)); }
int docmd_sexp(int cx) { return cmdpending(cmdname(cx)); }
int docmd_redo(int cx) { return cmdpending(cmdname(cx)); }
int docmd_quenzo(int cx) { return cmdpending(cmdname(cx)); }
int docmd_exit(int cx) { return cmdpending(cmdname(cx)); }
