// The rlogin client.
#include "net/tcp.h"

int rlog_naws() { return 0; }   // PENDING: rlogin is not built yet; never an rlogin line
