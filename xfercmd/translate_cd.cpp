// TRANSLATE and CD.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: come with the file-commands issue.
int doxlate() { return cmdpending("TRANSLATE"); }
int docd(int) { return cmdpending("CD"); }

int cdactive = 0;   // PENDING: CD comes with its issue
