// GREP, FIND and SEARCH.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: comes with the file-commands issue.
int dogrep() { return cmdpending("GREP"); }
