// Remote serial-port control over Telnet, the client's requests: each serial operation
// becomes a subnegotiation to the access server, most then wait for its answer and give
// the value now in force; the state the answers leave, and the start-up exchange.
#include "net/comport.h"
#include "core/logs.h"
#include "net/telnet.h"
#include "settings/set.h"
#include "sys/line.h"
#include "sys/timers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

tncstate tnc = {};

static const long tnc_rates[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400,
                                 57600, 115200, 230400, 460800};

long tnc_index_rate(int index) { return index >= 3 && index <= 16 ? tnc_rates[index - 3] : -1; }

int tnc_rate_index(long bps)
{
    for (int i = 0; i < 13; i++)
        if (tnc_rates[i] >= bps)
            return i + 3;
    return 16;
}

int tnc_init_state()
{
    std::free(tnc.signature);
    tnc = {};
    tnc.bps_index = -1;
    tnc.ms_mask = 255;
    return 0;
}

void tnc_init() { tnc_init_state(); }

static bool agreed() { return ttnet == 1 && ttnproto == 1 && telopt(44).me; }

int tnc_answer_limit = 0;

int tnc_wait_upto(const char *text, int ms, int limit_ms)
{
    auto &cp = telopt(44).sb.comport;
    unsigned char &mark = ms ? cp.wait_for_ms : cp.wait_for_sb;
    mark = 1;
    int saved = tn_wait_flg;
    tn_wait_flg = 1;
    int r = tn_wait_upto(text, limit_ms);
    if (r == -3)
        mark = 0;   // no answer in time: later waits must not wait for this one
    tn_push();
    tn_wait_flg = saved;
    return r < 0 ? r : 0;
}

int tnc_wait(const char *text, int ms)
{
    return tnc_wait_upto(text, ms, tnc_answer_limit > 0 ? tnc_answer_limit * 1000 : -1);
}

// Sends IAC SB 44 cmd value IAC SE (a value byte 255 doubled when dbl), with its trace.
static int tnc_send(int cmd, const unsigned char *val, int n, const char *trace, bool dbl = false)
{
    int k = 0;
    sb_out[k++] = TN_IAC;
    sb_out[k++] = TN_SB;
    sb_out[k++] = 44;
    sb_out[k++] = (unsigned char)cmd;
    for (int i = 0; i < n && k < TN_SBL - 3; i++) {
        sb_out[k++] = val[i];
        if (dbl && val[i] == TN_IAC)
            sb_out[k++] = TN_IAC;
    }
    sb_out[k++] = TN_IAC;
    sb_out[k++] = TN_SE;
    if (tn_tracing()) {
        std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB %s %s IAC SE", telopt_name(44), trace);
        tn_trace(tn_msg_out, 44);
    }
    return ttol(sb_out, k) < 0 ? -1 : 0;
}

// A request that waits for its answer: the value the answer left, -1 on failure.
static long tnc_ask(int cmd, const unsigned char *val, int n, const char *trace, const char *wait,
                    const int *result)
{
    if (tnc_send(cmd, val, n, trace) < 0)
        return -1;
    if (tnc_wait(wait, 0) < 0) {
        tn_push();
        return -1;
    }
    return *result;
}

static long tnc_ask1(int cmd, int v, const char *name, const char *wait, const int *result)
{
    unsigned char b = (unsigned char)v;
    char trace[64];
    std::snprintf(trace, sizeof trace, "%s %d", name, v);
    return tnc_ask(cmd, &b, 1, trace, wait, result);
}

const char *tnc_get_signature()
{
    if (!agreed())
        return nullptr;
    if (tnc.signature)
        return tnc.signature;
    if (tnc_send(TNC_SIGNATURE, nullptr, 0, "SIGNATURE") < 0 ||
        tnc_wait("comport signature request", 0) < 0)
        return nullptr;
    return tnc.signature;
}

int tnc_send_signature(const char *s)
{
    if (!agreed() || !s || !*s)
        return 0;
    int n = (int)strnlen(s, 255);
    char trace[300];
    std::snprintf(trace, sizeof trace, "SIGNATURE %.*s", n, s);
    return tnc_send(TNC_SIGNATURE, (const unsigned char *)s, n, trace);
}

long tnc_get_baud()
{
    if (!agreed())
        return 0;
    static const unsigned char zero[4] = {0, 0, 0, 0};
    int n = tnc.bps_index == 1 ? 1 : 4;
    if (tnc_send(TNC_SET_BAUDRATE, zero, n, "SET-BAUD-RATE 0") < 0)
        return -1;
    if (tnc_wait("comport get baud rate", 0) < 0) {
        tn_push();
        return -1;
    }
    return tnc.bps;
}

int tnc_set_baud(long bps)
{
    if (!agreed() || bps <= 0)
        return 0;
    if (bps == tnc.bps)
        return tnc.bps;
    unsigned char v[4];
    int n;
    if (tnc.bps_index == 0) {
        v[0] = (unsigned char)((bps >> 24) & 0xff);
        v[1] = (unsigned char)((bps >> 16) & 0xff);
        v[2] = (unsigned char)((bps >> 8) & 0xff);
        v[3] = (unsigned char)(bps & 0xff);
        n = 4;
    } else {
        v[0] = (unsigned char)tnc_rate_index(bps);
        n = 1;
    }
    char trace[64];
    std::snprintf(trace, sizeof trace, "SET-BAUD-RATE %ld", bps);
    if (tnc_send(TNC_SET_BAUDRATE, v, n, trace, n == 4) < 0)
        return -1;
    if (tnc_wait("comport set baud rate", 0) < 0) {
        tn_push();
        return -1;
    }
    return tnc.bps;
}

int tnc_get_datasize()
{
    return agreed() ? (int)tnc_ask1(TNC_SET_DATASIZE, 0, "SET-DATASIZE", "comport get datasize", &tnc.datasize) : 0;
}

int tnc_set_datasize(int bits)
{
    if (!agreed() || bits < 5 || bits > 8)
        return 0;
    if (bits == tnc.datasize)
        return bits;
    return (int)tnc_ask1(TNC_SET_DATASIZE, bits, "SET-DATASIZE", "comport set datasize", &tnc.datasize);
}

int tnc_get_parity()
{
    return agreed() ? (int)tnc_ask1(TNC_SET_PARITY, 0, "SET-PARITY", "comport get parity", &tnc.parity) : 0;
}

int tnc_set_parity(int parity)
{
    if (!agreed() || parity < 1 || parity > 5)
        return 0;
    if (parity == tnc.parity)
        return parity;
    return (int)tnc_ask1(TNC_SET_PARITY, parity, "SET-PARITY", "comport set parity", &tnc.parity);
}

int tnc_get_stopsize()
{
    return agreed() ? (int)tnc_ask1(TNC_SET_STOPSIZE, 0, "SET-STOPSIZE", "comport set stopsize", &tnc.stopbit) : 0;
}

int tnc_set_stopsize(int bits)
{
    if (!agreed() || bits < 1 || bits > 3)
        return 0;
    if (bits == tnc.stopbit)
        return bits;
    return (int)tnc_ask1(TNC_SET_STOPSIZE, bits, "SET-STOPSIZE", "comport set stopsize", &tnc.stopbit);
}

// SET-CONTROL with one value; the trace names it.
static long tnc_control(int v, const char *wait, const int *result)
{
    const char *name = nullptr;
    switch (v) {
    case 4: name = "BREAK-REQUEST"; break;
    case 5: name = "BREAK-ON"; break;
    case 6: name = "BREAK-OFF"; break;
    case 7: name = "DTR-REQUEST"; break;
    case 8: name = "DTR-ON"; break;
    case 9: name = "DTR-OFF"; break;
    case 10: name = "RTS-REQUEST"; break;
    case 11: name = "RTS-ON"; break;
    case 12: name = "RTS-OFF"; break;
    default: break;
    }
    char trace[64];
    if (name)
        std::snprintf(trace, sizeof trace, "SET-CONTROL %s", name);
    else
        std::snprintf(trace, sizeof trace, "SET-CONTROL %d", v);
    unsigned char b = (unsigned char)v;
    return tnc_ask(TNC_SET_CONTROL, &b, 1, trace, wait, result);
}

int tnc_get_oflow()
{
    return agreed() ? (int)tnc_control(0, "comport get outbound flow control", &tnc.oflow) : 0;
}

int tnc_set_oflow(int v)
{
    if (!agreed() || !(v == 1 || v == 2 || v == 3 || v == 17 || v == 19))
        return 0;
    if (v == tnc.oflow)
        return v;
    return (int)tnc_control(v, "comport set outbound flow control", &tnc.oflow);
}

int tnc_get_iflow()
{
    return agreed() ? (int)tnc_control(13, "comport get inbound flow control", &tnc.iflow) : 0;
}

int tnc_set_iflow(int v)
{
    if (!agreed() || !(v == 14 || v == 15 || v == 16 || v == 18))
        return 0;
    if (v == tnc.iflow)
        return v;
    return (int)tnc_control(v, "comport set inbound flow control", &tnc.iflow);
}

int tnc_get_break_state()
{
    return agreed() ? (int)tnc_control(4, "comport get break state", &tnc.brk) : 0;
}

int tnc_set_break_state(int on)
{
    if (!agreed())
        return 0;
    if (on && tnc.brk)
        return 1;
    return (int)tnc_control(on ? 5 : 6, "comport set break state", &tnc.brk);
}

int tnc_get_dtr_state()
{
    return agreed() ? (int)tnc_control(7, "comport get dtr state", &tnc.dtr) : 0;
}

int tnc_set_dtr_state(int on)
{
    if (!agreed())
        return 0;
    if (on && tnc.dtr)
        return 1;
    return (int)tnc_control(on ? 8 : 9, "comport set dtr state", &tnc.dtr);
}

int tnc_get_rts_state()
{
    return agreed() ? (int)tnc_control(10, "comport get rts state", &tnc.rts) : 0;
}

int tnc_set_rts_state(int on)
{
    if (!agreed())
        return 0;
    if (on && tnc.rts)
        return 1;
    return (int)tnc_control(on ? 11 : 12, "comport set rts state", &tnc.rts);
}

int tnc_suspend_flow()
{
    return agreed() ? tnc_send(TNC_FLOW_SUSPEND, nullptr, 0, "FLOWCONTROL-SUSPEND") : 0;
}

int tnc_resume_flow()
{
    return agreed() ? tnc_send(TNC_FLOW_RESUME, nullptr, 0, "FLOWCONTROL-RESUME") : 0;
}

// A mask setter: a non-zero mask already in force is not sent again.
static int tnc_mask(int cmd, int mask, int *have, const char *name)
{
    if (!agreed())
        return 0;
    if (mask != 0 && mask == *have)
        return mask;
    unsigned char b = (unsigned char)mask;
    char trace[64];
    std::snprintf(trace, sizeof trace, "%s %d", name, mask);
    if (tnc_send(cmd, &b, 1, trace, true) < 0)
        return -1;
    *have = mask & 0xff;
    return 0;
}

int tnc_set_ls_mask(int mask) { return tnc_mask(TNC_SET_LS_MASK, mask, &tnc.ls_mask, "SET-LINESTATE-MASK"); }
int tnc_set_ms_mask(int mask) { return tnc_mask(TNC_SET_MS_MASK, mask, &tnc.ms_mask, "SET-MODEMSTATE-MASK"); }

int tnc_send_purge_data(int v)
{
    if (!agreed() || v < 1 || v > 3)
        return 0;
    unsigned char b = (unsigned char)v;
    char trace[32];
    std::snprintf(trace, sizeof trace, "PURGE-DATA %d", v);
    return tnc_send(TNC_PURGE_DATA, &b, 1, trace);
}

int tnc_get_ms()
{
    debug(F101, "tnc_get_ms", "", tnc.ms);
    return tnc.ms;
}
int tnc_get_ms_mask()
{
    debug(F101, "tnc_get_ms_mask", "", tnc.ms_mask);
    return tnc.ms_mask;
}
int tnc_get_ls()
{
    debug(F101, "tnc_get_ls", "", tnc.ls);
    return tnc.ls;
}
int tnc_get_ls_mask()
{
    debug(F101, "tnc_get_ls_mask", "", tnc.ls_mask);
    return tnc.ls_mask;
}
int tnc_flow_suspended()
{
    debug(F101, "tnc_flow_suspended", "", tnc.suspend_xmit);
    return tnc.suspend_xmit;
}

// ---- What the line layer asks -------------------------------------------------------

int tngmdm()
{
    if (ttnet != 1 || ttnproto != 1)
        return -1;
    if (!telopt(44).me)
        return -2;
    int m = 0;
    if (tnc.ms & 0x10)
        m |= 1;
    if (tnc.ms & 0x20)
        m |= 2;
    if (tnc.ms & 0x80)
        m |= 4;
    if (tnc.ms & 0x40)
        m |= 8;
    return m;
}

int tnsndb(long msec)
{
    if (!agreed())
        return -1;
    if (tnc_set_break_state(1) < 0)
        return -1;
    msleep((int)msec);
    return tnc_set_break_state(0) < 0 ? -1 : 0;
}

int tnsetflow(int flow)
{
    if (!agreed())
        return -1;
    int out, in;
    switch (flow) {
    case 0: case 6: case 7: out = 1; in = 14; break;
    case 1: out = 2; in = 15; break;
    case 2: out = 3; in = 16; break;
    case 9: return 0;   // KEEP
    default: return -1;
    }
    if (tnc_set_oflow(out) < 0)
        return -1;
    return tnc_set_iflow(in) < 0 ? -1 : 0;
}

int tnsettings(int par, int stop)
{
    if (!agreed())
        return -1;
    int p = -1, size = 7;
    switch (par) {
    case 0:
        size = 8;
        switch (hwparity) {
        case 'e': p = 3; break;
        case 'o': p = 2; break;
        case 'm': p = 4; break;
        case 's': p = 5; break;
        default: p = 1; break;
        }
        break;
    case 'n': p = 1; break;
    case 'e': p = 3; break;
    case 'o': p = 2; break;
    case 'm': p = 4; break;
    case 's': p = 5; break;
    default: break;
    }
    if (p > 0) {
        if (tnc_set_parity(p) < 0 || tnc_set_datasize(size) < 0)
            return -1;
    }
    if ((stop == 1 || stop == 2) && tnc_set_stopsize(stop) < 0)
        return -1;
    return 0;
}

int tn_sndcomport()
{
    if (!agreed())
        return 0;
    (void)tnc_get_signature();
    (void)tnc_get_baud();
    (void)tnc_get_datasize();
    (void)tnc_get_parity();
    (void)tnc_get_stopsize();
    (void)tnc_get_oflow();
    (void)tnc_get_iflow();
    (void)tnc_set_ls_mask(255);
    (void)tnc_set_ms_mask(255);
    return 0;
}
