// Host and service look-ups.
#include "net/tcp.h"

// PENDING: look-ups come with the network issue; no name can be qualified yet.
const char *qzgetfqhostname(const char *) { return nullptr; }

// PENDING: come with the network issue; nothing can be looked up yet.
int getlocalipaddr() { return -1; }
const char *qzgetpeer() { return nullptr; }
const char *qzaddr2name(const char *) { return ""; }
const char *qzname2addr(const char *) { return ""; }
