// The Telnet option table and its negotiation state.
#include "net/telnet.h"

telopt_state telopt_states[NTELOPTS] = {};
int ttnproto = 255;
int tn_nlm = 2;
int tn_b_nlm = 0;

// PENDING: option negotiation comes with the Telnet issue.
