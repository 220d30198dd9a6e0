// LOG and CLOSE of the logs.
#include "xfercmd/xfer.h"

int pktlog = 0;

// PENDING: LOG and CLOSE come with the transfer-commands issue.
