// Telnet connection start-up and waits: choosing by protocol whether Telnet starts,
// sending our initial requests, the one waiting loop that obeys the peer's commands and
// keeps data bytes for the session, and the subnegotiations deferred meanwhile.
#include "net/telnet.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

unsigned char tn_wait_buf[TN_WAIT_BUFL];
int tn_wait_idx = 0;
int tn_wait_tmo = 120;
static int tn_progress = 0;   // 0 nothing shown, >0 dots shown, -1 " (OK)" shown

void tn_wait_reset()
{
    tn_wait_idx = 0;
    tn_wait_tmo = 120;
    tn_progress = 0;
}

bool tn_defer_sb() { return tn_delay_sb && tn_outst(0) && !tn_init; }

static void wtrace(const char *text)
{
    debug(F110, "tn_wait", text, 0);
    if (tn_deb || debses)
        tn_debug(text);
}

int tn_push()
{
    if (tn_wait_idx > 0) {
        if (deblog)
            dohexdump("tn_push", (const char *)tn_wait_buf, tn_wait_idx);
        le_puts(tn_wait_buf, tn_wait_idx);
    }
    tn_wait_idx = 0;
    tn_wait_tmo = 120;
    return 1;
}

int tn_outst(int list)
{
    bool found = false;
    if (tn_wait_flg) {
        static const char *const verbs[5] = {"WILL", "DO", "WONT", "DONT", "SB"};
        static const char *const labels[5] = {"unanswered WILL", "unanswered DO", "unanswered WONT",
                                              "unanswered DONT", "unanswered SB"};
        for (int opt = 0; opt <= 200; opt++) {
            if (!telopt_known(opt))
                continue;
            const telopt_state &t = telopt(opt);
            const unsigned char flags[5] = {t.unanswered_will, t.unanswered_do, t.unanswered_wont,
                                            t.unanswered_dont, t.unanswered_sb};
            for (int k = 0; k < 5; k++) {
                if (!flags[k])
                    continue;
                if (!list)
                    return 1;
                qzxprintf("?Telnet waiting for response to %s %s\r\n", verbs[k], telopt_name(opt));
                debug(F111, "tn_outst", labels[k], opt);
                found = true;
            }
        }
        if (list && found)
            return 1;
    }
    const telopt_state &q = telopt(TELOPT_QUENZO);
    if (q.u && (q.sb.xfer.me_req_start || q.sb.xfer.me_req_stop || !q.sb.xfer.sop)) {
        if (list)
            qzxprintf("?Telnet waiting for SB %s negotiation\r\n", "QUENZO");
        debug(F111, "tn_outst", "U quenzo in progress", 0);
        return 1;
    }
    const telopt_state &c = telopt(44);
    if (c.me) {
        if (c.sb.comport.wait_for_sb) {
            if (list)
                qzxprintf("?Telnet waiting for SB %s negotiation\r\n", "COM-PORT-CONTROL");
            debug(F111, "tn_outst", "ComPort SB in progress", 0);
        }
        if (c.sb.comport.wait_for_ms) {
            if (list)
                qzxprintf("?Telnet waiting for SB %s MODEM_STATUS negotiation\r\n", "COM-PORT-CONTROL");
            debug(F111, "tn_outst", "ComPort SB MS in progress", 0);
            return 1;
        }
        return c.sb.comport.wait_for_sb ? 1 : 0;
    }
    return 0;
}

static void save_byte(int c)
{
    if (tn_wait_idx < TN_WAIT_BUFL)
        tn_wait_buf[tn_wait_idx++] = (unsigned char)c;
}

int tn_wait(const char *where) { return tn_wait_upto(where, -1); }

int tn_wait_upto(const char *where, int limit_ms)
{
    using clock = std::chrono::steady_clock;
    auto until = clock::now() + std::chrono::milliseconds(limit_ms > 0 ? limit_ms : 0);
    debug(F110, "tn_wait waiting for", where ? where : "", 0);
    rtimer();
    tn_wait_tmo = 120;
    if (!tn_outst(0) && !tn_wait_flg)
        return 1;
    if (tn_wait_idx >= TN_WAIT_BUFL)
        return 0;   // the caller pushes the saved bytes and may wait again
    wtrace("<wait for outstanding negotiations>");
    bool hinted = false;
    bool more;
    do {
        int c = ttinc(1);
        if (c == -1) {
            if (!sstelnet && !quiet && limit_ms < 0) {   // a bounded wait shows no progress
                if (tn_progress == 0) {
                    qzxprintf(" Negotiations.");
                    tn_progress = 1;
                }
                if (tn_progress > 0) {
                    qzxprintf(".");
                    tn_progress++;
                }
                std::fflush(stdout);
            }
        } else if (c < -1) {
            qzxprintf("\r\n?Connection closed by peer.\r\n");
            wtrace("<connection closed by peer>");
            return -1;
        } else if (c == TN_IAC) {
            int r = tn_doop(c, inserver ? qzxech : duplex, ttinc);
            switch (r) {
            case 1:
                duplex = 1;
                if (inserver)
                    qzxech = 1;
                break;
            case 2:
                duplex = 0;
                if (inserver)
                    qzxech = 0;
                break;
            case 3: save_byte(TN_IAC); break;
            case 0: case 4: case 6: break;
            case -2:
                qzxprintf("?Connection closed by peer.\n");
                wtrace("<Connection closed by peer>");
                ttclos(0);
                return -2;
            case -1:
                if (!quiet)
                    qzxprintf("?Telnet Option negotiation error.\n");
                wtrace("<Telnet Option negotiation error>");
                return -1;
            default:
                if (r < 0) {
                    wtrace("<Unknown connection error>");
                    return r;
                }
            }
            if (r == 6 || ttyfd < 0)
                return -1;
        } else {
            save_byte(c);
        }
        more = tn_outst(0) != 0;
        if (more && limit_ms >= 0 && clock::now() >= until) {
            wtrace("<no answer in time>");
            return -3;
        }
        if (more) {
            int secs = gtimer();
            if (secs > tn_wait_tmo) {
                if (!sstelnet) {
                    qzxprintf("\r\n?Telnet Protocol Timeout - connection closed\r\n");
                    wtrace("<telnet protocol timeout - connection closed>");
                    tn_outst(1);
                }
                ttclos(0);
                whyclosed = 2;
                return -1;
            }
            if (!hinted && hints && secs > 30 && !inserver) {
                hinted = true;
                qzxprintf("\r\n*************************\r\n");
                qzxprintf("The Telnet %s is not sending required responses.\r\n\r\n",
                          sstelnet ? "client" : "server");
                tn_outst(1);
                qzxprintf("\nYou can continue to wait or you can cancel with Ctrl-C.\r\n");
                qzxprintf("In case the Telnet server never responds as required,\r\n");
                qzxprintf("you can try connecting to this host with TELNET /NOWAIT.\r\n");
                qzxprintf("Use SET HINTS OFF to suppress further hints.\r\n");
                qzxprintf("*************************\r\n");
            }
        }
        int cw = ttcarr;
        ttscarr(0);
        int waiting = ttchk();
        ttscarr(cw);
        if (tn_wait_idx >= TN_WAIT_BUFL) {
            wtrace("<Telnet Wait Buffer filled>");
            return 0;
        }
        if (waiting < 0)
            break;
    } while (more);
    if (tn_progress > 0 && !sstelnet && !quiet) {
        qzxprintf(" (OK)\n");
        tn_progress = -1;
    }
    wtrace("<no outstanding negotiations>");
    return 0;
}

// A deferred subnegotiation is taken once.
static bool take(unsigned char &need)
{
    bool was = need != 0;
    need = 0;
    return was;
}

int tn_sdsb()
{
    int r = 0;
    if (take(telopt(24).sb.term.need_to_send))
        r = tn_sttyp();
    auto &env = telopt(39).sb.env;
    if (take(env.need_to_send)) {
        if (env.str)
            r = tn_snenv((const unsigned char *)env.str, env.len);
        std::free(env.str);
        env.str = nullptr;
        env.len = 0;
    }
    if (take(telopt(35).sb.term.need_to_send))
        r = tn_sxdisploc();
    if (take(telopt(31).sb.naws.need_to_send))
        r = tn_snaws();
    if (take(telopt(23).sb.term.need_to_send))
        r = tn_sndloc();
    if (take(telopt(44).sb.comport.need_to_send))
        r = tn_sndcomport();
    return r;
}

static bool wanted(int m) { return m == TN_REQUESTED || m == TN_REQUIRED; }

// Asks for one side of opt (WILL ours, DO the peer's) when it is off and its mode wants
// it: -1 when the request could not be written, else whether one was made.
static int ask(int verb, int opt)
{
    telopt_state &t = telopt(opt);
    bool mine = verb == TN_WILL;
    if ((mine ? t.me : t.u) || !wanted(mine ? t.me_mode : t.u_mode))
        return 0;
    if (tn_sopt(verb, opt) < 0)
        return -1;
    (mine ? t.unanswered_will : t.unanswered_do) = 1;
    return 1;
}

// WILL and then DO.
static int ask_both(int opt)
{
    int a = ask(TN_WILL, opt);
    int b = a < 0 ? -1 : ask(TN_DO, opt);
    return b < 0 ? -1 : (a | b);
}

int tn_start()
{
    if (tn_init && tn_begun)
        return 0;
    tn_begun = 1;
    if (tn_duplex == 1) {
        oldplex = duplex;
        duplex = 1;
    }
    int asked = 0;
    auto note = [&](int r) {
        if (r < 0)
            return false;
        asked |= r;
        return true;
    };
    if (sstelnet) {
        if (!note(ask(TN_DO, 31)))
            return -1;
    } else {
        if (tt_rows < 0 || tt_cols < 0)
            ttgwsiz();
        if (tt_rows > 0 && tt_cols > 0 && !note(ask(TN_WILL, 31)))
            return -1;
    }
    // SUPPRESS-GO-AHEAD both ways.
    if (!note(ask_both(3)))
        return -1;
    // ECHO: the peer's only when remote echo is wanted.
    if ((tn_duplex == 0 && !note(ask(TN_DO, 1))) || !note(ask(TN_WILL, 1)))
        return -1;
    if (!note(ask_both(24)) || !note(ask_both(0)))
        return -1;
    if (tn_loc && !note(ask(TN_WILL, 23)))
        return -1;
    if (!note(ask(TN_WILL, 35)) || !note(ask_both(39)))
        return -1;
    for (int opt = 2; opt <= 200; opt++) {
        switch (opt) {
        case 3: case 23: case 24: case 31: case 35: case 37: case 38: case 39: case 46: case 47:
        case 49:
            continue;
        default:
            break;
        }
        if (telopt_known(opt) && !note(ask_both(opt)))
            return -1;
    }
    if (asked && tn_wait("pre-encrypt") < 0) {
        tn_push();
        return -1;
    }
    tn_sdsb();
    if (tn_init)
        return 0;
    int qdo = ask(TN_DO, TELOPT_QUENZO);
    int qwill = qdo < 0 ? -1 : ask(TN_WILL, TELOPT_QUENZO);
    if (qwill < 0)
        return -1;
    if (!qdo && !qwill) {
        tn_sdsb();
        tn_push();
        return 0;
    }
    if (tn_wait("end of telnet negotiations") < 0) {
        tn_push();
        return -1;
    }
    tn_sdsb();
    tn_push();
    return 0;
}

int tn_ini()
{
    debug(F101, "tn_ini ttnproto", "", ttnproto);
    if (ttnet != 1 || tn_init)
        return 0;
    tn_reset();
    tn_begun = 0;
    switch (ttnproto) {
    case 0:
        ttnproto = 1;
        oldplex = duplex;
        duplex = 1;
        if (!inserver)
            tn_wait("tn_ini - waiting to see if telnet negotiations were sent");
        tn_push();
        return 0;
    case 6:
        tn_init = 1;
        return 0;
    case 8:
        return 0;
    case 7:
        ttnproto = 1;
        [[fallthrough]];
    default: {
        int r = tn_start();
        tn_init = 1;
        return r;
    }
    }
}
