// The rlogin client.
#include "net/tcp.h"

int rlog_naws() { return 0; }   // PENDING: rlogin comes with its issue; never an rlogin line
