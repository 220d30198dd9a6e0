// TRANSMIT.
#include "conn/connections.h"

// PENDING: comes with the connections issue; nothing can be sent yet.
int transmit(const char *, char, int, int, int) { return 0; }
