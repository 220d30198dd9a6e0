// COPY.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: comes with the file-commands issue.
int docopy() { return cmdpending("COPY"); }
