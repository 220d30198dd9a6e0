// The FILE command and the numbered FILE channels of scripts.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int z_error = 0;
int z_maxchan = 46;

// PENDING: FILE channels are not built yet; no channel can be opened yet.
int dofile(int) { return cmdpending("FILE"); }
int z_in(int, char *, int, int, int) { return -3; }
int z_out(int, const char *, int, int) { return -3; }
int z_getmode(int) { return -3; }
int64_t z_getpos(int) { return -3; }
int z_getline(int) { return -3; }
int z_getfnum(int) { return -3; }
const char *qzferror(int) { return "FILE channels not available"; }
