// The Telnet Quenzo option.
#include "net/telnet.h"

// PENDING: not built yet; no Telnet connection can be open yet.
int tn_siks(int) { return 0; }
int iqs_wait(int, int) { return 0; }
int tn_iqs_me_started() { return 0; }

// PENDING: not built yet.
int tn_siqs(int) { return 0; }
