// Telnet negotiation.
#include "net/telnet.h"

// PENDING: not built yet; no Telnet connection can be open yet.
int tn_ini() { return 0; }
int tn_reset() { return 0; }
void tn_set_modes() {}
int tn_sopt(int, int) { return -1; }
void tn_snaws() {}
// PENDING: Telnet commands are not built yet; until then one cannot be read.
int tn_doop(int, int, int (*)(int)) { return -1; }

char *tn_term = nullptr;
int tn_sb_bug = 1;

void tn_debug(const char *) {}
int tn_push() { return 1; }
int tn_wait(const char *) { return 0; }
