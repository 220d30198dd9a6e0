// The short Telnet subnegotiations: terminal type, window size, location and X display.
#include "net/telnet.h"

// PENDING: the X display location is not built yet; until then none is announced.
const char *tn_get_display() { return nullptr; }
