// Packet-start recognition in terminal data, and autodownload.
#include "proto/protocol.h"

unsigned char qsbuf[QSBUFSIZ];
int qstartactive = 0;

// PENDING: the recognizer comes with its own issue; until then no packet start is seen.
int qstart(int) { return 0; }

// PENDING: the packet-start recogniser comes with its own issue.
