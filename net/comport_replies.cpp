// Remote serial-port control over Telnet, the server's side of the talk: answers to our
// requests (which end their waits), line-state and modem-state notifications, flow
// suspend and resume, and its request for our signature. Lengths come from the peer:
// each is checked before a value byte is read.
#include "net/comport.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "settings/set.h"
#include "sys/line.h"

#include <climits>
#include <cstdlib>
#include <cstring>

static void notify_trace(const char *s)
{
    if (tn_deb || debses)
        tn_debug(s);
}

static void linestate_trace(int ls)
{
    static const char *const names[8] = {
        "  ComPort Linestate Data Ready", "  ComPort Linestate Overrun Error",
        "  ComPort Linestate Parity Error", "  ComPort Linestate Framing Error",
        "  ComPort Linestate Break Detect Error", "  ComPort Linestate Holding Register Empty",
        "  ComPort Linestate Shift Register Empty", "  ComPort Linestate Timeout Error"};
    for (int b = 0; b < 8; b++)
        if (ls & (1 << b))
            notify_trace(names[b]);
}

static void modemstate_trace(int ms)
{
    if (ms & 0x01)
        notify_trace("  ComPort Modemstate CTS State Change");
    if (ms & 0x02)
        notify_trace("  ComPort Modemstate DSR State Change");
    notify_trace(ms & 0x04 ? "  ComPort Modemstate Trailing Edge Ring Detector On"
                           : "  ComPort Modemstate Trailing Edge Ring Detector Off");
    if (ms & 0x08)
        notify_trace("  ComPort Modemstate RLSD State Change");
    notify_trace(ms & 0x10 ? "  ComPort Modemstate CTS Signal On" : "  ComPort Modemstate CTS Signal Off");
    notify_trace(ms & 0x20 ? "  ComPort Modemstate DSR Signal On" : "  ComPort Modemstate DSR Signal Off");
    notify_trace(ms & 0x40 ? "  ComPort Modemstate Ring Indicator On" : "  ComPort Modemstate Ring Indicator Off");
    notify_trace(ms & 0x80 ? "  ComPort Modemstate RLSD Signal On" : "  ComPort Modemstate RLSD Signal Off");
}

int tnc_tn_sb(const unsigned char *s, int n)
{
    if (ttnet != 1 || ttnproto != 1 || !telopt(44).me)
        return 0;
    if (!s || n < 1)
        return -1;
    auto &cp = telopt(44).sb.comport;
    int code = s[0] >= 100 ? s[0] - 100 : s[0];
    int v = n >= 2 ? s[1] : 0;
    switch (code) {
    case TNC_SIGNATURE: {
        if (n == 1)
            return tnc_send_signature("Quenzo Telnet Com Port Option") < 0 ? -1 : 0;
        cp.wait_for_sb = 0;
        std::free(tnc.signature);
        tnc.signature = static_cast<char *>(std::malloc((size_t)n));
        if (tnc.signature) {
            std::memcpy(tnc.signature, s + 1, (size_t)n - 1);
            tnc.signature[n - 1] = '\0';
            debug(F110, "tnc_tn_sb signature", tnc.signature, 0);
        }
        return 0;
    }
    case TNC_SET_BAUDRATE:
        cp.wait_for_sb = 0;
        if (n == 2) {
            tnc.bps_index = 1;
            tnc.bps = (int)tnc_index_rate(v);
            debug(F101, "tnc_tn_sb baudrate index", "", tnc.bps);
            return 0;
        }
        if (n == 5) {
            unsigned long bps = ((unsigned long)s[1] << 24) | ((unsigned long)s[2] << 16) |
                                ((unsigned long)s[3] << 8) | s[4];
            // Kept as an int, a speed from 2^31 up would turn negative (-1 reads as an
            // unknown index): such an answer is refused like one of a wrong length.
            if (bps > (unsigned long)INT_MAX) {
                debug(F101, "tnc_tn_sb baudrate invalid", "", (long)bps);
                return -1;
            }
            tnc.bps_index = 0;
            tnc.bps = (int)bps;
            debug(F101, "tnc_tn_sb baudrate rfc", "", tnc.bps);
            return 0;
        }
        debug(F101, "tnc_tn_sb baudrate invalid len", "", n);
        return -1;
    case TNC_SET_DATASIZE:
    case TNC_SET_PARITY:
    case TNC_SET_STOPSIZE:
    case TNC_SET_LS_MASK:
    case TNC_SET_MS_MASK: {
        cp.wait_for_sb = 0;
        if (n < 2)
            return -1;
        int *to = code == TNC_SET_DATASIZE ? &tnc.datasize
                  : code == TNC_SET_PARITY ? &tnc.parity
                  : code == TNC_SET_STOPSIZE ? &tnc.stopbit
                  : code == TNC_SET_LS_MASK ? &tnc.ls_mask
                                            : &tnc.ms_mask;
        *to = v;
        debug(F101, "tnc_tn_sb value", "", v);
        return 0;
    }
    case TNC_SET_CONTROL:
        if (n < 2) {
            cp.wait_for_sb = 0;
            return -1;
        }
        switch (v) {
        case 0: cp.wait_for_sb = 0; break;
        case 1: case 2: case 3: case 17: case 19:
            cp.wait_for_sb = 0;
            tnc.oflow = v;
            debug(F101, "tnc_tn_sb oflow", "", v);
            break;
        case 5: case 6:
            cp.wait_for_sb = 0;
            tnc.brk = v == 5;
            debug(F101, "tnc_tn_sb break", "", tnc.brk);
            break;
        case 8: case 9:
            cp.wait_for_sb = 0;
            tnc.dtr = v == 8;
            debug(F101, "tnc_tn_sb dtr", "", tnc.dtr);
            break;
        case 11: case 12:
            cp.wait_for_sb = 0;
            tnc.rts = v == 11;
            debug(F101, "tnc_tn_sb rts", "", tnc.rts);
            break;
        case 14: case 15: case 16: case 18:
            cp.wait_for_sb = 0;
            tnc.iflow = v;
            debug(F101, "tnc_tn_sb iflow", "", v);
            break;
        case 4: case 7: case 10: case 13:
            break;   // a request value: the answer is still to come
        default:
            return -1;
        }
        return 0;
    case TNC_NOTIFY_LINESTATE:
        if (n < 2)
            return -1;
        tnc.ls = v;
        debug(F101, "tnc_tn_sb linestate", "", v);
        linestate_trace(v);
        return 0;
    case TNC_NOTIFY_MODEMSTATE:
        cp.wait_for_ms = 0;
        if (n < 2)
            return -1;
        tnc.ms = v;
        debug(F101, "tnc_tn_sb modemstate", "", v);
        modemstate_trace(v);
        return 0;
    case TNC_FLOW_SUSPEND:
    case TNC_FLOW_RESUME:
        tnc.suspend_xmit = code == TNC_FLOW_SUSPEND;
        debug(F101, "tnc_tn_sb flow suspend", "", tnc.suspend_xmit);
        return 0;
    case TNC_PURGE_DATA:
        if (n < 2 || v < 1 || v > 3)
            return -1;
        debug(F101, "tnc_tn_sb purge", "", v);
        return 0;
    default:
        return -1;
    }
}
