// Modem types.
#include "conn/connections.h"

int mdmtyp = 0;
