// Packet exchange, acknowledgements and time-outs.
#include "proto/protocol.h"

int srttbl[64], rrttbl[64];
int winlo = 0;
int rcvtimo = 0;
int numerrs = 0;
int crunched = 0;
int timeouts = 0;
int rcvtyp = 0;

// PENDING: fitting a time-out to the line speed comes with the packet exchange;
// until then the time-out is used as given.
int chktimo(int t, int) { return t; }

// PENDING: sequence numbers come with the packet exchange; until then none can be opened.
int pktnum = 0;
int nxtpkt() { return -1; }
