// LOG and CLOSE of the logs.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

int pktlog = 0;

// PENDING: LOG and CLOSE come with the transfer-commands issue; the table is empty until then.
const kwentry logtab[] = {{"", 0, 0}};
const int nlog = 0;
int dolog(int) { return cmdpending("LOG"); }
int doclslog(int) { return cmdpending("CLOSE"); }
int debopn(const char *, int) { return 0; }   // PENDING: the log cannot be opened yet
int dobug() { return cmdpending("SUPPORT"); } // PENDING
