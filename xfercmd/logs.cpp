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

char *pktfil = nullptr;   // PENDING: the packet log comes with the LOG issue

// PENDING: the LOG command comes with its issue; these names stay empty until then.
char *debfil = nullptr, *sesfil = nullptr, *trafil = nullptr;
