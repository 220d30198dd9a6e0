// DELETE.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: comes with the file-commands issue.
int dodel() { return cmdpending("DELETE"); }

// PENDING: not built yet.
int setdelopts() { return cmdpending("SET OPTIONS DELETE"); }
