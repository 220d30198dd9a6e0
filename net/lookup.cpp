// Host and service look-ups.
#include "net/tcp.h"

// PENDING: look-ups come with the network issue; no name can be qualified yet.
const char *qzgetfqhostname(const char *) { return nullptr; }
