// TRANSLATE and CD.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// PENDING: come with the file-commands issue.
int doxlate() { return cmdpending("TRANSLATE"); }
int docd(int) { return cmdpending("CD"); }
