// TRANSMIT.
#include "conn/connections.h"
#include "conn/scripts.h"

// PENDING: not built yet; nothing can be sent yet.
int transmit(const char *, char, int, int, int) { return 0; }

// Settings kept here for their later consumers.
int xmitf = 32, xmitl = 0, xmitp = 10, xmitx = 1, xmits = 0, xmitw = 0, xmitt = 1;
char xmitbuf[XMITBUFL + 1] = "";
