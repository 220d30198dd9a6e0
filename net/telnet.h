// Telnet: the option table and negotiation, start-up and waits, subnegotiations and
// their trace, the Quenzo option, newline modes and com-port control.
#pragma once

// Negotiation state of one Telnet option.
struct telopt_state {
    unsigned char server_me_mode, server_u_mode;   // default modes as the Telnet server
    unsigned char client_me_mode, client_u_mode;   // default modes as the client
    unsigned char me_mode, u_mode;                 // modes in force
    unsigned char me, u;                           // our side / the peer's side is on
    unsigned char unanswered_will, unanswered_do, unanswered_wont, unanswered_dont;
    unsigned char unanswered_sb;
    union {
        struct { unsigned char me_start, me_req_start, me_req_stop, u_start, sop; } xfer;
        struct { unsigned char need_to_send; int x, y; } naws;
        struct { unsigned char need_to_send; } term;
        struct { unsigned char need_to_send; char *str; int len; } env;
        struct { unsigned char need_to_send, wait_for_sb, wait_for_ms; } comport;
    } sb;
};
constexpr int NTELOPTS = 56;
constexpr int TELOPT_UNKNOWN_SLOT = 55;   // one record shared by every unknown option
constexpr int TELOPT_BINARY = 0;
constexpr int TELOPT_QUENZO = 47;
enum { TN_REFUSED = 0, TN_ACCEPTED = 1, TN_REQUESTED = 2, TN_REQUIRED = 3 };
// Telnet command bytes.
enum {
    TN_SE = 240, TN_NOP = 241, TN_AYT = 246, TN_SB = 250, TN_WILL = 251, TN_WONT = 252,
    TN_DO = 253, TN_DONT = 254, TN_IAC = 255
};

extern telopt_state telopt_states[NTELOPTS];
extern unsigned char tncnts[NTELOPTS][4];          // verbs sent in a row: WILL WONT DO DONT
extern const int tnopps[4];                        // each verb's opposite
extern const char *const telopts[NTELOPTS + 1];   // option names by slot, null-terminated
extern const char *const telopt_modes[4];         // "REFUSED" .. "REQUIRED" by mode
extern const char *const telcmds[21];             // commands 236-255, null-terminated
const char *telopt_mode_name(int m);              // its name, "UNKNOWN" above 3
int telopt_index(int opt);                        // the slot of an option number
bool telopt_known(int opt);                       // 0-50, 138-140 or 200
const char *telopt_name(int opt);                 // "UNKNOWN" for an unknown option
const char *telcmd_name(int c);                   // "SAK" for 200, "UNKNOWN" outside 236-255
telopt_state &telopt(int opt);                    // the record of an option number

extern int ttnproto;  // protocol on the network line: 1 Telnet, 6 rlogin, 255 decide by port
extern int tn_nlm;    // newline mode in text: 0 CR, 1 CR NUL, 2 CR LF, 3 LF
extern int tn_b_nlm;  // newline mode in binary

int istncomport();    // 1 on a Telnet line with remote serial-port control agreed
void tn_set_modes();  // the default modes, once at start-up
int tn_reset();       // fresh negotiation state for a connection's start or end: 0

// ---- Negotiation ----------------------------------------------------------------------
extern int tn_init;    // start-up negotiation is done on this connection
extern int tn_begun;   // our initial requests have been sent
// IAC verb option, with repeat suppression and the loop check: 1 sent, 0 suppressed,
// -1 not a Telnet connection, a bad verb or a short write.
int tn_sopt(int cmd, int opt);
// One Telnet command that began with IAC, read through reader (argument 0, -1 nothing
// yet): 0 nothing to do, 1 the peer stopped echoing (echo locally), 2 the peer echoes,
// 3 keep a data byte 255, 4 the Quenzo option changed, 6 logout (closed), -1 error,
// -3 a REQUIRED option refused (closed), other negatives from the reader.
int tn_doop(int c, int echo, int (*reader)(int));

// ---- Start-up and waits -----------------------------------------------------------------
constexpr int TN_WAIT_BUFL = 4096;
extern unsigned char tn_wait_buf[TN_WAIT_BUFL];   // data bytes kept during a wait
extern int tn_wait_idx, tn_wait_tmo;
void tn_wait_reset();      // empties the save buffer and clears the wait's progress
int tn_ini();              // Telnet start on a new connection: 0, or tn_start's failure
int tn_start();            // our initial requests and their answers: 0, -1 failure
int tn_wait(const char *where);   // 1 nothing to wait for, 0 done, negative failure
// As tn_wait, but at most limit_ms (negative: no limit of its own): -3 when the answers
// did not come in time, the connection left open.
int tn_wait_upto(const char *where, int limit_ms);
int tn_push();             // the saved bytes back to the line's push-back ring: 1
int tn_outst(int list);    // 1 something is still unanswered (list 1 prints it all)
int tn_sdsb();             // the deferred subnegotiations
bool tn_defer_sb();        // a subnegotiation asked for now waits for start-up to end

// ---- Subnegotiations and trace ----------------------------------------------------------
constexpr int TN_SBL = 1024;
constexpr int TN_MSGL = 12292;
extern unsigned char sb[TN_SBL];        // the subnegotiation received last
extern unsigned char sb_out[TN_SBL];    // where senders build theirs
extern char tn_msg[TN_MSGL], tn_msg_out[TN_MSGL], hexbuf[TN_MSGL];
int tn_sb(int opt, int *len, int (*fn)(int));   // 1 complete, 0 broken, negative from fn
int tn_hex(char *buf, int buflen, const unsigned char *data, int datalen);
int tn_debug(const char *s);
bool tn_tracing();         // the debug log or a Telnet trace is on
void tn_trace(const char *text, int n);   // one trace line to the debug log and the screen

// Terminal type, window size, location and X display.
extern char *tn_term;      // terminal type for the peer (--termtype), null for the default
extern int tn_sb_bug;      // a subnegotiation of an option not agreed counts as the agreement
int tn_ssbopt(int opt, int type, const unsigned char *data, int len);
int tn_sttyp();            // TERMINAL-TYPE IS: 1 sent, 0 not applicable, -1 failed
int tn_snaws();            // NAWS when the size changed: 0, -1 failed
int tn_sndloc();           // SEND-LOCATION: 0, -1 failed
int tn_sxdisploc();        // XDISPLOC IS, or WONT without a display
const char *tn_get_display();   // the X display text to announce, null when none
int tn_rttyp(const unsigned char *data, int len);   // a client's TERMINAL-TYPE IS
int tn_rnaws(const unsigned char *data, int len);   // a client's window size
void tn_naws_default();    // a client refused NAWS: 80 by 24

// NEW-ENVIRONMENT.
int tn_snenv(const unsigned char *list, int len);   // 1 IS sent, 0 refused, -1 failed
int tn_rnenv(const unsigned char *body, int len);   // a client's IS or INFO

// ---- The Quenzo option -------------------------------------------------------------------
enum {
    IQS_START = 0, IQS_STOP = 1, IQS_REQ_START = 2, IQS_REQ_STOP = 3, IQS_SOP = 4,
    IQS_RESP_START = 8, IQS_RESP_STOP = 9
};
int tn_siqs(int cmd);                // one subnegotiation: 1 sent, 0 not Telnet, -1 failed
int tn_siks(int cmd);                // the same, for the command loop's STOP
int iqs_tn_sb(const unsigned char *s, int len);   // 4 handled, 0 unknown code
int iqs_wait(int sb, int flag);      // 1 the peer's side is as asked (or nothing to ask)
// This side's protocol server is announced as started and the option is in effect.
int tn_iqs_me_started();

// ---- Remote serial-port control ------------------------------------------------------------
void tnc_init();                     // fresh com-port client state
int tn_sndcomport();                 // the com-port start-up once the option is agreed: 0
int tnc_tn_sb(const unsigned char *s, int len);   // a server's reply subnegotiation
const char *tnc_get_signature();
int tnc_set_baud(long bps);
long tnc_get_baud();
int tnc_set_datasize(int bits);
int tnc_set_stopsize(int bits);
int tnc_set_parity(int parity);
int tnc_set_dtr_state(int on);
int tnc_get_datasize();
int tnc_get_parity();
int tnc_get_stopsize();
int tnc_get_oflow();
int tnc_get_iflow();
int tnc_get_dtr_state();
int tnc_get_rts_state();
int tnc_get_ms();     // the last modem-state byte the server sent
int tngmdm();
int tnsetflow(int flow);
int tnsndb(long msec);
int tnsettings(int par, int stop);   // passes parity and stop bits to a com-port server

// Settings kept here for their later consumers.
extern int tn_duplex;       // 1 local echo at connection start
extern int tn_b_meu, tn_b_ume, tn_infinite, tn_auth_krb5_des_bug;   // peer workarounds
extern int tn_env_flg;      // NEW-ENVIRON allowed
extern char *tn_env_uservar[8][2];   // name, value
extern int tn_rem_echo, tn_wait_flg, tn_b_xfer, tn_no_encrypt_xfer, tn_deb, tn_delay_sb, tn_sfu;
extern char *tn_pr_uid;
