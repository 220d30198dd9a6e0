// Telnet: option negotiation state, newline modes and com-port control.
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
constexpr int TELOPT_BINARY = 0;
extern telopt_state telopt_states[NTELOPTS];
extern const char *const telopts[NTELOPTS + 1];   // option names by slot, null-terminated
extern const char *const telopt_modes[4];         // "REFUSED" .. "REQUIRED" by mode
const char *telopt_mode_name(int m);              // its name, "UNKNOWN" above 3

extern int ttnproto;  // protocol on the network line: 1 Telnet, 6 rlogin, 255 decide by port
extern int tn_nlm;    // newline mode in text: 0 CR, 1 CR NUL, 2 CR LF, 3 LF
extern int tn_b_nlm;  // newline mode in binary

int istncomport();    // 1 on a Telnet line with remote serial-port control agreed

constexpr int TELOPT_QUENZO = 47;

int tn_siks(int cmd);      // send a Quenzo-option subnegotiation (1 STOP)
int tn_ini();
// One Telnet command that began with IAC, read through reader: 0 nothing to do, 1 this
// side must echo, 2 the peer echoes, 3 a data byte 255, 4 the Quenzo option changed,
// 5 the start-of-packet character changed, 6 logout; negative: read failed or lost.
int tn_doop(int c, int echo, int (*reader)(int));
int tn_reset();
void tn_set_modes();
int tn_sopt(int cmd, int opt);
void tn_snaws();
int iqs_wait(int sb, int flag);
int tn_siqs(int code);     // one Quenzo-option subnegotiation: 1 sent, 0 not Telnet, -1 failed
// The Quenzo option: this side's protocol server is announced as started and
// the option is in effect on the connection.
int tn_iqs_me_started();

void tn_debug(const char *s);
int tn_push();
int tn_wait(const char *where);
extern char *tn_term;      // terminal type for the peer (--termtype), null for the default
extern int tn_sb_bug;      // a subnegotiation of an option not agreed counts as the agreement
const char *tn_get_display();   // the X display text to announce, null when none

// Remote serial-port control.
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

// Settings kept here for their later consumers.
extern int tn_duplex;       // 1 local echo at connection start
extern int tn_b_meu, tn_b_ume, tn_infinite, tn_auth_krb5_des_bug;   // peer workarounds
extern int tn_env_flg;      // NEW-ENVIRON allowed
extern char *tn_env_uservar[8][2];   // name, value
extern int tn_rem_echo, tn_wait_flg, tn_b_xfer, tn_no_encrypt_xfer, tn_deb, tn_delay_sb, tn_sfu;
extern char *tn_pr_uid;
int tnsettings(int par, int stop);   // passes parity and stop bits to a com-port server
int tn_siqs(int cmd);                // a Quenzo-option subnegotiation (4: start character)
