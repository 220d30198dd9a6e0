// Connection settings used by the command loop.
#include "conn/connections.h"

int carrier = -1;   // automatic
int cxtype = 0;
