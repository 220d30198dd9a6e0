// Connection, dialing and script command front ends.
#include "interp/commands.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_close(int cx) { return cmdpending(cmdname(cx)); }
int docmd_input(int cx) { return cmdpending(cmdname(cx)); }
int docmd_output(int cx) { return cmdpending(cmdname(cx)); }
int docmd_transmit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_dial(int cx) { return cmdpending(cmdname(cx)); }
int docmd_script(int cx) { return cmdpending(cmdname(cx)); }
int docmd_hangup(int cx) { return cmdpending(cmdname(cx)); }
int docmd_netopen(int cx) { return cmdpending(cmdname(cx)); }
int docmd_telopt(int cx) { return cmdpending(cmdname(cx)); }
