// The Telnet option table and its negotiation state: one record per option slot, the
// default modes for the two roles, the per-connection reset, the loop counters and the
// name tables every trace and SHOW use.
#include "net/telnet.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/strings.h"
#include "core/startup.h"
#include "net/tcp.h"
#include "sys/line.h"
#include "sys/sysinit.h"

#include <cstdlib>

telopt_state telopt_states[NTELOPTS] = {};
unsigned char tncnts[NTELOPTS][4] = {};
const int tnopps[4] = {1, 0, 3, 2};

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
const char *const telcmds[21] = {"EOF", "SUSP", "ABORT", "EOR", "SE",   "NOP",  "DMARK",
                                 "BRK", "IP",   "AO",    "AYT", "EC",   "EL",   "GA",
                                 "SB",  "WILL", "WONT",  "DO",  "DONT", "IAC",  nullptr};

const char *telopt_mode_name(int m) { return m >= 0 && m <= 3 ? telopt_modes[m] : "UNKNOWN"; }

int telopt_index(int opt)
{
    if (opt >= 0 && opt <= 50)
        return opt;
    if (opt >= 138 && opt <= 140)
        return opt - 87;
    if (opt == 200)
        return 54;
    return TELOPT_UNKNOWN_SLOT;
}

bool telopt_known(int opt) { return telopt_index(opt) != TELOPT_UNKNOWN_SLOT; }

const char *telopt_name(int opt)
{
    return telopt_known(opt) ? telopts[telopt_index(opt)] : "UNKNOWN";
}

const char *telcmd_name(int c)
{
    if (c >= 236 && c <= 255)
        return telcmds[c - 236];
    return c == 200 ? "SAK" : "UNKNOWN";
}

telopt_state &telopt(int opt) { return telopt_states[telopt_index(opt)]; }

int ttnproto = 255;
int tn_nlm = 2;
int tn_b_nlm = 0;
static int tn_first = 1;   // no connection reset yet: the saved NEW-ENVIRON request is garbage

// The modes in force follow the role: the Telnet server's defaults when we serve.
static void derive_modes(telopt_state &t)
{
    if (sstelnet) {
        t.me_mode = t.server_me_mode;
        t.u_mode = t.server_u_mode;
    } else {
        t.me_mode = t.client_me_mode;
        t.u_mode = t.client_u_mode;
    }
}

// Every known option number, ascending, as the negotiations walk them.
template <class F> static void each_known(F f)
{
    for (int opt = 0; opt <= 200; opt++)
        if (telopt_known(opt))
            f(opt, telopt_states[telopt_index(opt)]);
}

void tn_set_modes()
{
    for (auto &v : tn_env_uservar) {
        makestr(&v[0], nullptr);
        makestr(&v[1], nullptr);
    }
    for (int i = 0; i < NTELOPTS; i++) {
        telopt_state &t = telopt_states[i];
        t.server_me_mode = t.server_u_mode = t.client_me_mode = t.client_u_mode = TN_REFUSED;
        t.me_mode = t.u_mode = TN_REFUSED;
        t.me = t.u = 0;
        t.unanswered_will = t.unanswered_do = t.unanswered_wont = t.unanswered_dont = 0;
        t.unanswered_sb = 0;
        for (auto &c : tncnts[i])
            c = 0;
    }
    struct dflt { int opt; unsigned char sme, su, cme, cu; };
    const dflt d[] = {
        {0, TN_ACCEPTED, TN_ACCEPTED, TN_ACCEPTED, TN_ACCEPTED},
        {1, TN_REQUESTED, TN_REFUSED, TN_REFUSED, TN_ACCEPTED},
        {3, TN_REQUESTED, TN_REQUESTED, TN_ACCEPTED, TN_ACCEPTED},
        {18, TN_ACCEPTED, TN_ACCEPTED, TN_ACCEPTED, TN_ACCEPTED},
        {23, TN_REFUSED, TN_REFUSED, TN_REQUESTED, TN_REFUSED},
        {24, TN_REFUSED, (unsigned char)(inserver ? TN_REFUSED : TN_REQUESTED), TN_REQUESTED,
         TN_REFUSED},
        {31, TN_REFUSED, TN_REQUESTED, TN_REQUESTED, TN_REFUSED},
        {39, TN_REFUSED, TN_REQUESTED, TN_REQUESTED, TN_REFUSED},
        {44, TN_REFUSED, TN_REFUSED, TN_REQUESTED, TN_REFUSED},
        {47, TN_REQUESTED, TN_REQUESTED, TN_REQUESTED, TN_REQUESTED},
    };
    for (const auto &x : d) {
        telopt_state &t = telopt(x.opt);
        t.server_me_mode = x.sme;
        t.server_u_mode = x.su;
        t.client_me_mode = x.cme;
        t.client_u_mode = x.cu;
    }
    each_known([](int, telopt_state &t) { derive_modes(t); });
    telopt(31).sb.naws.x = telopt(31).sb.naws.y = 0;
    auto &q = telopt(TELOPT_QUENZO).sb.xfer;
    q.me_start = q.me_req_start = q.me_req_stop = q.u_start = q.sop = 0;
}

int tn_reset()
{
    tn_wait_reset();
    static const char *const melabel[4] = {"tn_ini ME REFUSE ", "tn_ini ME ACCEPT ",
                                           "tn_ini ME REQUEST", "tn_ini ME REQUIRE"};
    static const char *const ulabel[4] = {"tn_ini U  REFUSE ", "tn_ini U  ACCEPT ",
                                          "tn_ini U  REQUEST", "tn_ini U  REQUIRE"};
    each_known([](int opt, telopt_state &t) {
        t.me = t.u = 0;
        t.unanswered_will = t.unanswered_do = t.unanswered_wont = t.unanswered_dont = 0;
        t.unanswered_sb = 0;
        derive_modes(t);
        if (deblog) {
            if (t.me_mode <= 3)
                debug(F110, melabel[t.me_mode], telopts[telopt_index(opt)], 0);
            if (t.u_mode <= 3)
                debug(F110, ulabel[t.u_mode], telopts[telopt_index(opt)], 0);
        }
        for (auto &c : tncnts[telopt_index(opt)])
            c = 0;
    });
    if (!tn_env_flg) {
        telopt(39).me_mode = TN_REFUSED;
        telopt(39).u_mode = TN_REFUSED;
    }
    if (!tn_loc)
        telopt(23).client_me_mode = TN_REFUSED;

    auto &q = telopt(TELOPT_QUENZO).sb.xfer;
    q.me_start = q.me_req_start = q.me_req_stop = q.u_start = q.sop = 0;
    auto &naws = telopt(31).sb.naws;
    naws.need_to_send = 0;
    naws.x = naws.y = 0;
    telopt(24).sb.term.need_to_send = 0;
    auto &env = telopt(39).sb.env;
    env.need_to_send = 0;
    if (!tn_first)
        std::free(env.str);
    env.str = nullptr;
    env.len = 0;
    telopt(35).sb.term.need_to_send = 0;
    telopt(23).sb.term.need_to_send = 0;
    auto &cp = telopt(44).sb.comport;
    cp.need_to_send = cp.wait_for_sb = cp.wait_for_ms = 0;
    tnc_init();
    tn_first = 0;
    return 0;
}

int istncomport()
{
    return local && netconn && ttnet == 1 && !ttpipe && !ttpty && ttnproto == 1 && telopt(44).me
               ? 1
               : 0;
}

// Settings kept here for their later consumers.
int tn_duplex = 1;
int tn_b_meu = 0, tn_b_ume = 0, tn_infinite = 0, tn_auth_krb5_des_bug = 1;
int tn_env_flg = 1;
char *tn_env_uservar[8][2];
int tn_rem_echo = 1, tn_wait_flg = 1, tn_b_xfer = 0, tn_no_encrypt_xfer = 0, tn_deb = 0,
    tn_delay_sb = 1, tn_sfu = 0;
char *tn_pr_uid = nullptr;
