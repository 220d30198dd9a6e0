// COPY.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int zchkid = 0, zchkod = 0;

// PENDING: comes with the file-commands issue.
int docopy() { return cmdpending("COPY"); }
