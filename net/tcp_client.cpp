// Opening and closing TCP connections.
#include "net/tcp.h"

// PENDING: comes with the network issue; no connection can be opened yet.
int netopen(const char *, int *, int) { return -1; }
int netclos() { return 0; }
