// REMOTE requests to a server.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int remfile = 0, remappd = 0, rempipe = 0;

// PENDING: remote requests are not built yet.
int dormt(int) { return cmdpending("REMOTE"); }

int bye_active = 0;   // PENDING: BYE is not built yet

char *remdest = nullptr;   // PENDING: set by the REMOTE commands when they come
