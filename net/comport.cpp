// Remote serial-port control over Telnet.
#include "net/telnet.h"

// PENDING: com-port control is not built yet: nothing is asked of the server and its
// replies are ignored, so no serial setting goes over the connection.
void tnc_init() {}
int tn_sndcomport() { return 0; }
int tnc_tn_sb(const unsigned char *, int) { return 0; }

// PENDING: com-port control is not built yet.
const char *tnc_get_signature() { return nullptr; }
int tnc_set_baud(long) { return -1; }
long tnc_get_baud() { return -1; }
int tnc_set_datasize(int) { return -1; }
int tnc_set_stopsize(int) { return -1; }
int tnc_set_parity(int) { return -1; }
int tnc_set_dtr_state(int) { return -1; }
int tnc_get_datasize() { return -1; }
int tnc_get_parity() { return -1; }
int tnc_get_stopsize() { return -1; }
int tnc_get_oflow() { return -1; }
int tnc_get_iflow() { return -1; }
int tnc_get_dtr_state() { return -1; }
int tnc_get_rts_state() { return -1; }
int tnc_get_ms() { return 0; }
int tngmdm() { return -1; }
int tnsetflow(int) { return -1; }
int tnsndb(long) { return -1; }

// PENDING: com-port settings are not built yet.
int tnsettings(int, int) { return -1; }
