// Network line input and output helpers.
#include "net/tcp.h"

// PENDING: comes with the network issue; no connection can be open yet.
int netflui() { return 0; }
int netbreak() { return 0; }
