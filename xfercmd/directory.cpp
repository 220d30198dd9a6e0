// DIRECTORY and TOUCH.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int diractive = 0;

// PENDING: comes with the file-commands issue.
int dodir(int) { return cmdpending("DIRECTORY"); }

// Settings kept here for their later consumers.
int dir_dots = -1;

// PENDING: not built yet.
int setdiropts() { return cmdpending("SET OPTIONS DIRECTORY"); }
