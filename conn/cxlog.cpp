// The connection log.
#include "conn/connections.h"

// PENDING: the connection log comes with its own issue; there is no record to end yet.
int dologend() { return 0; }

// PENDING: the connection log comes with its own issue; no record is started.
void dologline() {}
void dolognet() {}
long dologshow(int) { return 0; }
