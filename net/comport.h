// Remote serial-port control over Telnet: the client's state as the access server last
// reported it, and the requests beyond those the line layer uses (net/telnet.h).
#pragma once
#include "net/telnet.h"

enum {
    TNC_SIGNATURE = 0, TNC_SET_BAUDRATE = 1, TNC_SET_DATASIZE = 2, TNC_SET_PARITY = 3,
    TNC_SET_STOPSIZE = 4, TNC_SET_CONTROL = 5, TNC_NOTIFY_LINESTATE = 6, TNC_NOTIFY_MODEMSTATE = 7,
    TNC_FLOW_SUSPEND = 8, TNC_FLOW_RESUME = 9, TNC_SET_LS_MASK = 10, TNC_SET_MS_MASK = 11,
    TNC_PURGE_DATA = 12
};

struct tncstate {
    char *signature;   // the server's signature, heap, null when none
    int bps;           // speed last reported; -1 after an index not known
    int bps_index;     // the server's speed form: -1 not known, 1 index byte, 0 four bytes
    int datasize, parity, stopbit, oflow, iflow;
    int brk, dtr, rts;
    int ls, ms, ls_mask, ms_mask;
    int suspend_xmit;  // the server asked us to stop sending
};
extern tncstate tnc;

long tnc_index_rate(int index);   // bits/s of a speed index, -1 outside 3-16
int tnc_rate_index(long bps);     // the index of the first rate not below bps
int tnc_init_state();
// While positive, a request waits at most this many seconds for its answer; one that
// does not come fails the request (its value unknown) and leaves the connection up.
extern int tnc_answer_limit;
// Waits for the server's answer (ms: a modem-state notification): 0, negative failure.
int tnc_wait(const char *text, int ms);
// As tnc_wait, at most limit_ms (negative: the Telnet wait's own limit, which closes the
// connection): -3 when nothing came in time, the connection left open.
int tnc_wait_upto(const char *text, int ms, int limit_ms);
int tnc_send_signature(const char *s);
int tnc_set_oflow(int v);
int tnc_set_iflow(int v);
int tnc_get_break_state();
int tnc_set_break_state(int on);
int tnc_set_rts_state(int on);
int tnc_suspend_flow();
int tnc_resume_flow();
int tnc_set_ls_mask(int mask);
int tnc_set_ms_mask(int mask);
int tnc_send_purge_data(int v);
int tnc_get_ms_mask();
int tnc_get_ls();
int tnc_get_ls_mask();
int tnc_flow_suspended();
