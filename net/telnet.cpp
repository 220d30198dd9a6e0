// Telnet command and option negotiation: sending one request with repeat suppression
// and the loop check, and interpreting one command met in the data stream by the modes
// of the option table. An answer is never answered, so two such peers cannot loop.
#include "net/telnet.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/logs.h"
#include "core/startup.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/line.h"
#include "sys/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int tn_begun = 0;
int tn_sb_bug = 1;

bool tn_tracing() { return deblog || tn_deb || debses; }

// One negotiation trace: to the debug log with the option number, and to the screen
// when the Telnet trace is on.
void tn_trace(const char *text, int opt)
{
    if (deblog) {
        if (std::strlen(text) > 100)
            dodebug(F100, text, "", 0);   // too long for a label with its number
        else
            dodebug(F101, text, "", opt);
    }
    if (tn_deb || debses)
        tn_debug(text);
}

static bool telnet_line() { return ttnet == 1 && ttnproto == 1; }

int tn_sopt(int cmd, int opt)
{
    if (!telnet_line() || !((cmd >= 236 && cmd <= 255) || cmd == 200))
        return -1;
    opt &= 0xff;
    bool known = telopt_known(opt);
    bool verb = cmd >= TN_WILL && cmd <= TN_DONT;
    telopt_state &t = telopt(opt);
    if (known && verb) {
        // Each verb is held back only by its own pending request.
        unsigned char pending = cmd == TN_WILL ? t.unanswered_will
                                : cmd == TN_WONT ? t.unanswered_wont
                                : cmd == TN_DO   ? t.unanswered_do
                                                 : t.unanswered_dont;
        if (pending)
            return 0;
        if (tn_infinite) {
            unsigned char *cnt = tncnts[telopt_index(opt)];
            int v = cmd - TN_WILL;
            if (cnt[v] >= 5) {
                if (tn_tracing()) {
                    char msg[128];
                    std::snprintf(msg, sizeof msg, "TELNET negotiation loop %s %s", telcmd_name(cmd),
                                  telopt_name(opt));
                    tn_trace(msg, opt);
                }
                return 0;
            }
            cnt[v]++;
            cnt[tnopps[v]] = 0;
        }
    }
    unsigned char buf[3] = {TN_IAC, (unsigned char)cmd, (unsigned char)opt};
    if (tn_tracing()) {
        char msg[128];
        std::snprintf(msg, sizeof msg, "TELNET SENT %s %s", telcmd_name(cmd), telopt_name(opt));
        tn_trace(msg, opt);
    }
    if (ttol(buf, 3) < 3)
        return -1;
    if (known && verb) {
        switch (cmd) {
        case TN_DONT: t.unanswered_do = 0; break;
        case TN_WONT: t.unanswered_will = 0; break;
        case TN_DO: t.unanswered_dont = 0; break;
        case TN_WILL: t.unanswered_wont = 0; break;
        }
    }
    return 1;
}

// A request of ours (not an answer): its pending flag is set whenever it was not refused.
static int tn_ask(int cmd, int opt)
{
    int r = tn_sopt(cmd, opt);
    if (r >= 0) {
        telopt_state &t = telopt(opt);
        if (cmd == TN_WILL)
            t.unanswered_will = 1;
        else if (cmd == TN_DO)
            t.unanswered_do = 1;
        else if (cmd == TN_WONT)
            t.unanswered_wont = 1;
        else if (cmd == TN_DONT)
            t.unanswered_dont = 1;
    }
    return r;
}

static bool atleast_requested(int m) { return m == TN_REQUESTED || m == TN_REQUIRED; }

// A REQUIRED option refused: the connection ends.
static int refused_required(const char *verb, int opt)
{
    char msg[256];
    std::snprintf(msg, sizeof msg, "Peer refuses TELNET %s %s negotiations - terminating connection",
                  verb, telopt_name(opt));
    debug(F100, msg, "", 0);
    tn_debug(msg);
    qzxprintf("%s\n", msg);
    ttclos(0);
    whyclosed = 2;
    return -3;
}

static void seslog_byte(int c)
{
    if (seslog && sessft == 99)
        logchar((char)c);
}

// The peer offers its side of option o.
static int got_will(int o, int echo)
{
    telopt_state &t = telopt(o);
    if (!telopt_known(o) || t.u_mode == TN_REFUSED) {
        if (tn_sopt(TN_DONT, o) < 0)
            return -1;
        t.unanswered_do = 0;
        return 0;
    }
    if (t.u) {
        t.unanswered_do = 0;   // the answer to our DO
        return 0;
    }
    if (!t.unanswered_do && tn_sopt(TN_DO, o) < 0)
        return -1;
    t.unanswered_do = 0;
    t.u = 1;
    switch (o) {
    case TELOPT_BINARY:
        if (!t.me && !t.unanswered_will && atleast_requested(t.me_mode) && tn_ask(TN_WILL, o) < 0)
            return -1;
        return 0;
    case 1:
        if (!echo)
            return 0;
        t.unanswered_do = 0;
        return 2;
    case 24:
        if (tn_ssbopt(24, 1, nullptr, 0) < 0)
            return -1;
        t.unanswered_sb = 1;
        return 0;
    case 39: {
        static const unsigned char user[5] = {0, 'U', 'S', 'E', 'R'};
        if (tn_ssbopt(39, 1, user, 5) < 0)
            return -1;
        t.unanswered_sb = 1;
        return 0;
    }
    case TELOPT_QUENZO:
        if (!t.me) {
            if (tn_siqs(IQS_SOP) < 0)
                return -1;
            if (!t.unanswered_will && t.me_mode != TN_REFUSED && tn_ask(TN_WILL, o) < 0)
                return -1;
        }
        return 0;
    default:
        return 0;
    }
}

// The peer asks us to turn our side of option o on.
static int got_do(int o)
{
    telopt_state &t = telopt(o);
    if (!telopt_known(o) || t.me_mode == TN_REFUSED) {
        if (tn_sopt(TN_WONT, o) < 0)
            return -1;
        t.unanswered_will = 0;
        return 0;
    }
    if (t.me) {
        t.unanswered_will = 0;   // the answer to our WILL
        return 0;
    }
    if (!t.unanswered_will && tn_sopt(TN_WILL, o) < 0)
        return -1;
    t.unanswered_will = 0;
    t.me = 1;
    switch (o) {
    case TELOPT_BINARY:
        if (!t.u && !t.unanswered_do && atleast_requested(t.u_mode) && tn_ask(TN_DO, o) < 0)
            return -1;
        return 0;
    case 18:
        ttclos(0);
        whyclosed = 2;
        return 6;
    case 23:
        if (tn_defer_sb())
            t.sb.term.need_to_send = 1;
        else if (tn_sndloc() < 0)
            return -1;
        return 0;
    case 31:
        if (tn_defer_sb())
            t.sb.naws.need_to_send = 1;
        else if (tn_snaws() < 0)
            return -1;
        return 0;
    case 44:
        if (tn_defer_sb())
            t.sb.comport.need_to_send = 1;
        else
            tn_sndcomport();
        reliable = 0;   // a serial line lies beyond the server
        return 0;
    case TELOPT_QUENZO: {
        debug(F101, "tn_doop what", "", what);
        debug(F101, "tn_doop server", "", server);
        debug(F101, "tn_doop autodl", "", autodl);
        debug(F101, "tn_doop inautodl", "", inautodl);
        debug(F101, "tn_doop cmdadl", "", cmdadl);
        int adl = local ? (what == W_CONNECT ? autodl : inautodl) : cmdadl;
        if ((server || adl) && tn_siqs(IQS_START) < 0)
            return -1;
        if (!t.u) {
            if (tn_siqs(IQS_SOP) < 0)
                return -1;
            if (!t.unanswered_do && t.u_mode != TN_REFUSED && tn_ask(TN_DO, o) < 0)
                return -1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// The peer refuses or turns off its side of option o.
static int got_wont(int o, int echo)
{
    telopt_state &t = telopt(o);
    if (!t.u && !t.unanswered_do) {
        t.unanswered_dont = t.unanswered_do = 0;
    } else {
        if (!t.unanswered_do && !t.unanswered_dont && tn_sopt(TN_DONT, o) < 0)
            return -1;
        t.unanswered_dont = t.unanswered_do = t.u = 0;
        if (o == 31 && (sstelnet || inserver))
            tn_naws_default();
        else if (o == TELOPT_QUENZO) {
            t.sb.xfer.u_start = t.sb.xfer.me_req_start = t.sb.xfer.me_req_stop = 0;
        } else if (o == 1 && !echo)
            return 1;
    }
    if (telopt_known(o) && t.u_mode == TN_REQUIRED)
        return refused_required("DO", o);
    return 0;
}

// The peer refuses or asks us to turn off our side of option o.
static int got_dont(int o)
{
    telopt_state &t = telopt(o);
    if (!t.me && !t.unanswered_will) {
        t.unanswered_will = t.unanswered_wont = 0;
    } else {
        if (!t.unanswered_will && !t.unanswered_wont && tn_sopt(TN_WONT, o) < 0)
            return -1;
        t.unanswered_will = t.unanswered_wont = t.me = 0;
        if (o == TELOPT_QUENZO)
            t.sb.xfer.me_start = 0;
    }
    if (telopt_known(o) && t.me_mode == TN_REQUIRED)
        return refused_required("WILL", o);
    return 0;
}

static void implied(const char *verb, int opt, const char *sep)
{
    char msg[160];
    std::snprintf(msg, sizeof msg, "TELNET %s %s%s(implied by receipt of SB - protocol error ignored)",
                  verb, telopt_name(opt), sep);
    debug(F100, msg, "", 0);
    tn_debug(msg);
}

// Whether the side of option o that the subnegotiation in sb speaks of was agreed.
static bool sb_agreed(int o, const telopt_state &t)
{
    switch (o) {
    case 24: case 35: case 39:   // terminal type, X display location, new environment
        return sb[0] == 1 ? t.me : t.u;   // SEND asks for ours; IS and INFO tell of theirs
    case 23: case 31:            // send location, window size: the peer's own
        return t.u;
    case 44:                     // com-port control
        return t.me;   // the server's answers to our com-port requests
    default:
        return t.me || t.u;
    }
}

// A subnegotiation of option o; its body has been collected into sb.
static int got_sb(int o, int (*fn)(int))
{
    int n = 0;
    int r = tn_sb(o, &n, fn);
    if (r <= 0)
        return r;
    if (!telopt_known(o)) {
        if (deblog)
            dohexdump("unknown telnet subnegotiation", (const char *)sb, n);
        return 0;
    }
    telopt_state &t = telopt(o);
    if (!t.me && !t.u && tn_sb_bug) {
        if (t.unanswered_will) {
            t.unanswered_will = 0;
            t.me = 1;
            implied("DO", o, "");
        }
        if (t.unanswered_do) {
            t.unanswered_do = 0;
            t.u = 1;
            implied("WILL", o, " ");
        }
    }
    // A side that was not agreed (nor implied just above) has no subnegotiation: what the
    // peer tells of its own side needs its WILL, a request for ours needs our WILL.
    if (!sb_agreed(o, t)) {
        if (deblog)
            dohexdump("telnet option not negotiated", (const char *)sb, n);
        return 0;
    }
    t.unanswered_sb = 0;
    if (o == 200)
        return 0;
    bool serving = sstelnet || inserver;
    int body = n - 2;   // without the closing IAC SE
    switch (o) {
    case 23:
        if (deblog) {
            char loc[TN_SBL + 1];
            int k = 0;
            while (k < body && sb[k] != TN_IAC) {
                loc[k] = (char)sb[k];
                k++;
            }
            loc[k] = '\0';
            debug(F110, "TELNET Send-Location", loc, 0);
        }
        return 0;
    case 24:
        if (sb[0] == 0) {
            if (serving)
                return tn_rttyp(sb + 1, body - 1) < 0 ? -1 : 0;
            return 0;
        }
        if (sb[0] == 1) {
            if (tn_defer_sb())
                t.sb.term.need_to_send = 1;
            else if (tn_sttyp() < 0)
                return -1;
        }
        return 0;
    case 31:
        if (serving)
            tn_rnaws(sb, body);
        return 0;
    case 35:
        if (sb[0] == 1) {
            if (tn_defer_sb())
                t.sb.term.need_to_send = 1;
            else if (tn_sxdisploc() < 0)
                return -1;
        } else if (sb[0] == 0 && deblog) {
            char disp[TN_SBL + 1];
            int k = 0;
            while (k + 1 < body && sb[k + 1] != TN_IAC) {
                disp[k] = (char)sb[k + 1];
                k++;
            }
            disp[k] = '\0';
            debug(F110, "TELNET SB XDISPLOC IS", disp, 0);
        }
        return 0;
    case 39:
        if (sb[0] == 1 && !serving) {
            // The list runs from after SEND up to the IAC that closed it.
            int len = n - 3;
            if (tn_defer_sb()) {
                auto &env = t.sb.env;
                std::free(env.str);
                env.str = static_cast<char *>(std::malloc((size_t)len + 1));
                if (env.str) {
                    std::memcpy(env.str, sb + 1, (size_t)len + 1);
                    env.len = len;
                    env.need_to_send = 1;
                } else {
                    env.len = 0;
                }
                return 0;
            }
            return tn_snenv(sb + 1, len) < 0 ? -1 : 0;
        }
        if ((sb[0] == 0 || sb[0] == 2) && serving)
            return tn_rnenv(sb + 1, n - 3) < 0 ? -1 : 0;
        return 0;
    case 44:
        return tnc_tn_sb(sb, body);
    case TELOPT_QUENZO:
        return iqs_tn_sb(sb, body);
    default:
        return 0;
    }
}

int tn_doop(int c, int echo, int (*fn)(int))
{
    debug(F101, "tn_doop char", "", c);
    debug(F101, "tn_doop ttnproto", "", ttnproto);
    if (ttnet != 1 || (ttnproto != 1 && ttnproto != 7))
        return 3;
    debug(F100, "tn_doop ttnproto proceeding...", "", 0);
    if (c != TN_IAC) {
        debug(F101, "tn_doop bad call", "", c);
        return -1;
    }
    if (!fn)
        return -1;
    if (ttnproto > 1)
        return 0;
    int x;
    while ((x = fn(0)) == -1)
        ;
    if (x < 0)
        return x;
    int result = 0;
    if ((x < 236 || x > 255) && x != 200) {
        if (tn_tracing()) {
            std::snprintf(tn_msg, sizeof tn_msg, "TELNET RCVD UNKNOWN (%d)", x);
            tn_trace(tn_msg, x);
        }
    } else {
        seslog_byte(TN_IAC);
        seslog_byte(x);
        if (x == TN_IAC) {
            result = 3;
        } else if (x < TN_SB || x == 200) {
            if (tn_tracing()) {
                std::snprintf(tn_msg, sizeof tn_msg, "TELNET RCVD %s", telcmd_name(x));
                tn_trace(tn_msg, x);
            }
            if (x == TN_AYT) {
                static const unsigned char yes[7] = {'[', 'Y', 'e', 's', ']', '\r', '\n'};
                ttol(yes, 7);
            }
        } else {
            int y = fn(0);
            if (y < 0)
                return y;
            seslog_byte(y);
            if (x != TN_SB && tn_tracing()) {
                std::snprintf(tn_msg, sizeof tn_msg, "TELNET RCVD %s %s", telcmd_name(x),
                              telopt_name(y));
                tn_trace(tn_msg, y);
            }
            switch (x) {
            case TN_WILL: result = got_will(y, echo); break;
            case TN_WONT: result = got_wont(y, echo); break;
            case TN_DO: result = got_do(y); break;
            case TN_DONT: result = got_dont(y); break;
            default: result = got_sb(y, fn); break;
            }
            if (result < 0 || result == 6)
                return result;
        }
    }
    if (!tn_begun) {
        int s = tn_start();
        if (s < 0)
            return s;
    }
    return result;
}
