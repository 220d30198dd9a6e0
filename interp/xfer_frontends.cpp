// Transfer, server and remote command front ends.
#include "interp/commands.h"

int filecase = 1;   // names on this system differ by case

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_bye(int cx) { return cmdpending(cmdname(cx)); }
int docmd_enable(int cx) { return cmdpending(cmdname(cx)); }
int docmd_remote(int cx) { return cmdpending(cmdname(cx)); }
int docmd_server(int cx) { return cmdpending(cmdname(cx)); }
int docmd_epacket(int cx) { return cmdpending(cmdname(cx)); }
int docmd_msend(int cx) { return cmdpending(cmdname(cx)); }
int docmd_psend(int cx) { return cmdpending(cmdname(cx)); }
int docmd_xfermode(int cx) { return cmdpending(cmdname(cx)); }
int docmd_add(int cx) { return cmdpending(cmdname(cx)); }
int docmd_login(int cx) { return cmdpending(cmdname(cx)); }
int docmd_associate(int cx) { return cmdpending(cmdname(cx)); }
int docmd_ftpcmd(int cx) { return cmdpending(cmdname(cx)); }
