// The Telnet option table and its negotiation state.
#include "net/telnet.h"

telopt_state telopt_states[NTELOPTS] = {};
int ttnproto = 255;
int tn_nlm = 2;
int tn_b_nlm = 0;

// PENDING: option negotiation is not built yet.

// Settings kept here for their later consumers.
int tn_duplex = 1;
int tn_b_meu = 0, tn_b_ume = 0, tn_infinite = 0, tn_auth_krb5_des_bug = 1;
int tn_env_flg = 1;
char *tn_env_uservar[8][2];
int tn_rem_echo = 1, tn_wait_flg = 1, tn_b_xfer = 0, tn_no_encrypt_xfer = 0, tn_deb = 0,
    tn_delay_sb = 1, tn_sfu = 0;
char *tn_pr_uid = nullptr;
