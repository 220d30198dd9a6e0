// GET, RECEIVE and their relatives.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int getcmd = 0;
int oopts = -1, omode = -1;
char *rcv_move = nullptr, *rcv_rename = nullptr;
char *g_rcv_move = nullptr, *g_rcv_rename = nullptr;

// PENDING: receiving files comes with the transfer-commands issue.
int doxget(int) { return cmdpending("GET"); }
