// Transaction start, reset and summary.
#include "proto/protocol.h"

// PENDING: error packets come with the protocol engine issue; none can be sent yet.
int errpkt(const char *) { return -1; }

char *cmarg = nullptr, *cmarg2 = nullptr;
int nfils = 0;
int sendmode = 0;
int64_t sendstart = 0;
int epktflg = 0;
int pipesend = 0, usepipes = 0;
int qzdelay = 1;
int stdouf = 0, stdinf = 0;
int filepeek = 1, nolinks = 0;
