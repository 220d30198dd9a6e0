// The Telnet option table and its negotiation state.
#include "net/telnet.h"

telopt_state telopt_states[NTELOPTS] = {};

// Slots 0-50 are the option numbers; 51-53 options 138-140, 54 option 200, 55 the rest.
const char *const telopts[NTELOPTS + 1] = {
    "BINARY", "ECHO", "RCP", "SUPPRESS-GO-AHEAD", "NAME", "STATUS", "TIMING-MARK", "RCTE",
    "NAOL", "NAOP", "NAOCRD", "NAOHTS", "NAOHTD", "NAOFFD", "NAOVTS", "NAOVTD", "NAOLFD",
    "EXTEND-ASCII", "LOGOUT", "BYTE-MACRO", "DATA-ENTRY-TERMINAL", "SUPDUP", "SUPDUP-OUTPUT",
    "SEND-LOCATION", "TERMINAL-TYPE", "END-OF-RECORD", "TACACS-UID", "OUTPUT-MARKING",
    "TTYLOC", "3270-REGIME", "X.3-PAD", "NAWS", "TSPEED", "LFLOW", "LINEMODE", "XDISPLOC",
    "OLD-ENVIRON", "AUTHENTICATION", "ENCRYPTION", "NEW-ENVIRONMENT", "TN3270E", "xauth",
    "CHARSET", "remote-serial-port", "COM-PORT-CONTROL", "suppress-local-echo", "START-TLS",
    "QUENZO", "send-url", "FORWARD-X", "stderr", "pragma-logon", "sspi-logon",
    "pragma-heartbeat", "ibm-sak", "unknown", nullptr};
const char *const telopt_modes[4] = {"REFUSED", "ACCEPTED", "REQUESTED", "REQUIRED"};

const char *telopt_mode_name(int m) { return m >= 0 && m <= 3 ? telopt_modes[m] : "UNKNOWN"; }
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
