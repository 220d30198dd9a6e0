// Transaction start, reset and summary.
#include "proto/protocol.h"

// PENDING: error packets come with the protocol engine issue; none can be sent yet.
int errpkt(const char *) { return -1; }
