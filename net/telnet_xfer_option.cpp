// The Telnet Quenzo option: each end tells the other when its file-transfer protocol
// side runs, asks the other to start or stop it, and announces its start-of-packet
// character.
#include "net/telnet.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/logs.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/line.h"
#include "xfercmd/xfer.h"

#include <cstdio>

static const char *iqsname(int c)
{
    static const char *const n[] = {"START", "STOP", "REQ-START", "REQ-STOP", "SOP", "UNKNOWN",
                                    "UNKNOWN", "UNKNOWN", "RESP-START", "RESP-STOP"};
    return c >= 0 && c <= 9 ? n[c] : "UNKNOWN";
}

int tn_siqs(int cmd)
{
    if (ttnet != 1 || ttnproto != 1)
        return 0;
    if (cmd < 0 || cmd > 9)
        return -1;
    auto &x = telopt(TELOPT_QUENZO).sb.xfer;
    switch (cmd) {
    case IQS_START: case IQS_RESP_START: x.me_start = 1; break;
    case IQS_STOP: case IQS_RESP_STOP: x.me_start = 0; break;
    case IQS_REQ_START: x.me_req_start = 1; break;
    case IQS_REQ_STOP: x.me_req_stop = 1; break;
    default: break;
    }
    unsigned char buf[7] = {TN_IAC, TN_SB, TELOPT_QUENZO, (unsigned char)cmd, 0, 0, 0};
    int n;
    if (cmd == IQS_SOP) {
        buf[4] = (unsigned char)mystch;
        buf[5] = TN_IAC;
        buf[6] = TN_SE;
        n = 7;
    } else {
        buf[4] = TN_IAC;
        buf[5] = TN_SE;
        n = 6;
    }
    if (tn_tracing()) {
        if (cmd == IQS_SOP)
            std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB QUENZO SOP %02X IAC SE",
                          mystch & 0xff);
        else
            std::snprintf(tn_msg_out, sizeof tn_msg_out, "TELNET SENT SB quenzo %s IAC SE", iqsname(cmd));
        tn_trace(tn_msg_out, cmd);
    }
    return ttol(buf, n) < n ? -1 : 1;
}

int tn_siks(int cmd) { return tn_siqs(cmd); }

int tn_iqs_me_started()
{
    const telopt_state &t = telopt(TELOPT_QUENZO);
    return ttnet == 1 && ttnproto == 1 && t.me && t.sb.xfer.me_start ? 1 : 0;
}

int iqs_tn_sb(const unsigned char *s, int len)
{
    if (!s || len < 1)
        return 0;
    auto &x = telopt(TELOPT_QUENZO).sb.xfer;
    switch (s[0]) {
    case IQS_START: x.u_start = 1; break;
    case IQS_STOP: x.u_start = 0; break;
    case IQS_REQ_START:
        if (inserver) {
            cmdadl = 1;
            tn_siqs(IQS_RESP_START);
        } else {
            bool adl = local && (what == W_CONNECT ? autodl != 0
                                                   : (inautodl || sstate == 'x' || sstate == 'v'));
            tn_siqs(x.me_start || adl ? IQS_RESP_START : IQS_RESP_STOP);
        }
        break;
    case IQS_REQ_STOP:
        if (inserver || (!local && cmdadl)) {
            cmdadl = 0;
            tn_siqs(IQS_RESP_STOP);
        } else {
            tn_siqs(server && !en_fin ? IQS_RESP_START : IQS_RESP_STOP);
        }
        break;
    case IQS_SOP:
        if (len < 2)
            return 0;
        stchr = s[1];
        x.sop = 1;
        break;
    case IQS_RESP_START:
    case IQS_RESP_STOP:
        x.u_start = s[0] == IQS_RESP_START;
        if (x.me_req_start)
            x.me_req_start = 0;
        else
            x.me_req_stop = 0;
        break;
    default:
        return 0;
    }
    return 4;
}

int iqs_wait(int req, int discard)
{
    telopt_state &t = telopt(TELOPT_QUENZO);
    if (!t.u)
        return 1;
    debug(F101, req == IQS_REQ_START ? "iqs_wait QUENZO_REQ_START" : "iqs_wait QUENZO_REQ_STOP",
          "u_start", t.sb.xfer.u_start);
    tn_siqs(req);
    int saved = tn_wait_flg;
    tn_wait_flg = 1;
    const char *label = req == IQS_REQ_START ? "iqs_wait() me_iqs_req_start" : "iqs_wait() me_iqs_req_stop";
    if (discard) {
        tn_wait_idx = 0;
        while (tn_wait(label) == 0 && tn_wait_idx >= TN_WAIT_BUFL)
            tn_wait_idx = 0;
        tn_wait_flg = saved;
        tn_wait_idx = 0;
    } else {
        tn_wait(label);
        tn_wait_flg = saved;
        if (tn_wait_idx >= TN_WAIT_BUFL) {
            tn_push();
            return 1;
        }
    }
    tn_push();
    return req == IQS_REQ_START ? t.sb.xfer.u_start : !t.sb.xfer.u_start;
}
