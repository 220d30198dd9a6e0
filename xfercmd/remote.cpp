// REMOTE requests to a server.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int remfile = 0, remappd = 0, rempipe = 0;

// PENDING: remote requests come with the transfer-commands issue.
int dormt(int) { return cmdpending("REMOTE"); }

int bye_active = 0;   // PENDING: BYE comes with the REMOTE issue

char *remdest = nullptr;   // PENDING: set by the REMOTE commands when they come
