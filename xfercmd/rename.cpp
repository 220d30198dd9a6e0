// RENAME.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: comes with the file-commands issue.
int dorenam() { return cmdpending("RENAME"); }

// PENDING: not built yet.
int setrename() { return cmdpending("SET RENAME"); }
