// Packet-start recognition in terminal data, and autodownload.
#include "proto/protocol.h"

unsigned char qsbuf[QSBUFSIZ];

// PENDING: the packet-start recogniser comes with its own issue.
