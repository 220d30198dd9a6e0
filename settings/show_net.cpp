// SHOW of network, TCP and Telnet settings: NETWORK, TCP, TELNET and TELOPT.
// They only read settings and the negotiation records; every line is counted
// for the more prompt, and a declined prompt ends the display.
#include "settings/show.h"
#include "settings/set.h"
#include "conn/connections.h"
#include "core/limits.h"
#include "core/startup.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/sysinit.h"
#include <cstdio>
#include <cstdlib>

// Newline-mode names by tn_nlm / tn_b_nlm.
static const char *nlmname(int m)
{
    // The NVT and binary newline modes share these numbers; a value outside 0 to 3 gives an empty
    // text.
    switch (m) {
    case 0: return "raw (cr)";
    case 1: return "off (cr-nul)";
    case 2: return "on (cr-lf)";
    case 3: return "(lf)";
    default: return "";
    }
}

// The range fits tables of exactly four names; any table passed here must have that many.
static const char *pick(const char *const *names, int m) { return m >= 0 && m <= 3 ? names[m] : ""; }

// Every entry is padded to 14 characters, so the "me" part that follows starts in the same column
// whatever the mode.
static const char *const umodes[] = {"u, refused;   ", "u, accepted;  ", "u, requested; ", "u, required;  "};

// Null rather than an empty text, because shonet also uses the result as a yes or no test for
// TCP/IP.
static const char *tcpname(int n) { return n == 1 || n == 2 ? "tcp/ip" : nullptr; }

// The count is passed by value, so the caller must store the result to keep the paging right. A
// result of -1 means the user declined and the caller should stop too.
int shotcp(int n)
{
    // On other network types nothing is printed and the count comes back unchanged.
    if (nettype != 1 && nettype != 2)
        return n;
    if (!shoprintf(&n, "SET TCP parameters:\n") ||
        !shoprintf(&n, " Reverse DNS lookup: %s\n", showooa(tcp_rdns)) ||
        !shoprintf(&n, " DNS Service Records lookup: %s\n", showooa(tcp_dns_srv)) ||
        !shoprintf(&n, " Keepalive: %s\n", showoff(tcp_keepalive)))
        return -1;
    int ok;
    // Exactly one of the three branches prints, and ok carries its answer to the test below. A
    // linger time of 0 means on without a time limit.
    if (!tcp_linger)
        ok = shoprintf(&n, " Linger: off\n");
    else if (tcp_linger_tmo)
        ok = shoprintf(&n, " Linger: on, %d seconds\n", tcp_linger_tmo);
    else
        ok = shoprintf(&n, " Linger: on, no timeout\n");
    if (!ok || !shoprintf(&n, " DontRoute: %s\n", tcp_dontroute ? "on" : "off") ||
        !shoprintf(&n, " Nodelay: %s\n", showoff(tcp_nodelay)))
        return -1;
    // Zero or a negative size means that none was set, so the default is named instead of a
    // number.
    ok = tcp_sendbuf > 0 ? shoprintf(&n, " Send buffer: %d bytes\n", tcp_sendbuf)
                         : shoprintf(&n, " Send buffer: (default size)\n");
    if (!ok)
        return -1;
    ok = tcp_recvbuf > 0 ? shoprintf(&n, " Receive buffer: %d bytes\n", tcp_recvbuf)
                         : shoprintf(&n, " Receive buffer: (default size)\n");
    if (!ok || !shoprintf(&n, " address: %s\n", tcp_address && *tcp_address ? tcp_address : "(none)") ||
        !shoprintf(&n, " http-proxy: %s\n", tcp_http_proxy && *tcp_http_proxy ? tcp_http_proxy : "(none)"))
        return -1;
    return n;
}

// Texts that depend on several values are built in local buffers first, so that the output can be
// a single chain that ends at the first declined prompt.
int shotel(int n)
{
    static const char *const memodes[] = {"me, refused;   ", "me, accepted;  ", "me, requested; ",
                                          "me, required;  "};
    static const char *const mebinary[] = {"me, refused; ", "me, accepted; ", "me, requested; ",
                                           "me, required;  "};
    const telopt_state &q = telopt_states[TELOPT_QUENZO];
    const telopt_state &b = telopt_states[TELOPT_BINARY];
    char qu[32], qme[32];
    // Started or stopped is shown only when the option is in effect in that direction; otherwise
    // it reads n/a. The two directions are tested separately, since one can be on without the
    // other.
    if (q.u)
        std::snprintf(qu, sizeof qu, " u, %s", q.sb.xfer.u_start ? "started" : "stopped");
    else
        std::snprintf(qu, sizeof qu, " u, n/a");
    if (q.me)
        std::snprintf(qme, sizeof qme, " me, %s;", q.sb.xfer.me_start ? "started" : "stopped");
    else
        std::snprintf(qme, sizeof qme, " me, n/a;");
    const char *term = std::getenv("TERM");
    char termtext[QZ_PATHBUF];
    // A terminal type set for Telnet wins over the TERM variable, which is shown only as the
    // fallback. An empty value counts as unset in both.
    if (tn_term && *tn_term)
        std::snprintf(termtext, sizeof termtext, "%s", tn_term);
    else if (term && *term)
        std::snprintf(termtext, sizeof termtext, "none (%s will be used)", term);
    else
        std::snprintf(termtext, sizeof termtext, "none");
    const char *disp = tn_get_display();
    // A single call can end several lines: this first one counts as three, because shoprintf
    // counts each newline in the text.
    if (!shoprintf(&n, "SET TELNET parameters:\n echo: %s\n NVT newline-mode: %s\n",
                   tn_duplex ? "local" : "remote", nlmname(tn_nlm)) ||
        !shoprintf(&n, " quenzo: %s%s%s%s\n", pick(umodes, q.u_mode), pick(memodes, q.me_mode), qu, qme) ||
        !shoprintf(&n, " BINARY newline-mode: %s\n", nlmname(tn_b_nlm)) ||
        !shoprintf(&n, " binary-mode: %s%su, %s; me, %s\n", pick(umodes, b.u_mode), pick(mebinary, b.me_mode),
                   b.u ? "BINARY" : "NVT", b.me ? "BINARY" : "NVT") ||
        !shoprintf(&n, " binary-transfer-mode: %s\n", showoff(tn_b_xfer)) ||
        !shoprintf(&n, " bug binary-me-means-u-too: %s\n", showoff(tn_b_meu)) ||
        !shoprintf(&n, " bug binary-u-means-me-too: %s\n", showoff(tn_b_ume)) ||
        !shoprintf(&n, " bug sb-implies-will-do: %s\n", showoff(tn_sb_bug)) ||
        !shoprintf(&n, " bug auth-krb5-des: %s\n", showoff(tn_auth_krb5_des_bug)) ||
        !shoprintf(&n, " terminal-type: %s\n", termtext) ||
        !shoprintf(&n, " environment: %s\n", showoff(tn_env_flg)) ||
        !shoprintf(&n, "   ACCOUNT: %s\n", tn_env_acct) ||
        !shoprintf(&n, "   DISPLAY: %s\n", disp ? disp : "") ||
        !shoprintf(&n, "   JOB    : %s\n", tn_env_job) ||
        !shoprintf(&n, "   PRINTER: %s\n", tn_env_prnt) ||
        !shoprintf(&n, "   USER   : %s\n", uidget()) ||
        !shoprintf(&n, "   SYSTEM : %s\n", tn_env_sys))
        return -1;
    // A user variable is listed only when both its name and its value are non-empty; other slots
    // are skipped without ending the loop.
    for (auto &v : tn_env_uservar) {
        if (v[0] && *v[0] && v[1] && *v[1] && !shoprintf(&n, "   %-7s: %s\n", v[0], v[1]))
            return -1;
    }
    if (!shoprintf(&n, "  LOCATION: %s\n", tn_loc ? tn_loc : ""))
        return -1;
    return n;
}

int shotopt(int n)
{
    // The numbers index both telopt_states and telopts and set the order of the rows, so a new one
    // must be valid in both tables.
    static const int shown[] = {0, 1, 3, 23, 24, 31, 35, 37, 38, 39, 44, 46, 47, 49};
    qzxprintf("%-21s %12s %12s %12s %12s\n\n", "Telnet Option", "Me (client)", "U (client)", "Me (server)",
              "U (server)");
    // The heading is printed without counting, so its text line and the blank line are added by
    // hand. With two lines for each of the 14 options, the whole table takes 30 lines.
    n += 2;
    for (int opt : shown) {
        const telopt_state &t = telopt_states[opt];
        if (!shoprintf(&n, "%03d %-17s %12s %12s %12s %12s\n", opt, telopts[opt],
                       telopt_mode_name(t.client_me_mode), telopt_mode_name(t.client_u_mode),
                       telopt_mode_name(t.server_me_mode), telopt_mode_name(t.server_u_mode)))
            return -1;
        // The second row gives the present state, under the columns for our own role. As a client
        // with me off and u on it shows WONT and DO on the left; as a server the same words move
        // to the right-hand pair.
        const char *me = t.me ? "WILL" : "WONT", *u = t.u ? "DO" : "DONT";
        int ok = sstelnet ? shoprintf(&n, "%21s %12s %12s %12s %12s\n", "", "", "", me, u)
                          : shoprintf(&n, "%21s %12s %12s %12s %12s\n", "", me, u, "", "");
        if (!ok)
            return -1;
    }
    return n;
}

// A declined more prompt ends the display early; SHOW NETWORK still returns 0.
int shonet()
{
    int n = 0;
    if (nnetdir > 1) {
        if (!shoprintf(&n, "\nNetwork directories:\n"))
            return 0;
        // The second bound keeps the index inside netdir even if the count were larger.
        for (int i = 0; i < nnetdir && i < MAXNETDIR; i++) {
            if (!shoprintf(&n, "%2d. %s\n", i, netdir[i] ? netdir[i] : ""))
                return 0;
        }
    } else if (!shoprintf(&n, "\nNetwork directory: %s\n", nnetdir > 0 && netdir[0] ? netdir[0] : "(none)")) {
        return 0;
    }
    if (!shoprintf(&n, "SSH COMMAND: %s\n", sshcmd && *sshcmd ? sshcmd : defsshcmd) ||
        !shoprintf(&n, "\nSupported networks:\n"))
        return 0;
    char addr[IPADDRL + 1];
    int naddr = 0;
    // Addresses are fetched by index until the call reports no more, with 64 as the upper limit.
    // The first shares its line with the TCP/IP label and later ones are indented beneath it.
    while (naddr < 64 && getlocalipaddrs(addr, (int)sizeof addr, naddr) == 0) {
        if (!shoprintf(&n, naddr ? "        [%16s]\n" : " TCP/IP [%16s]\n", addr))
            return 0;
        naddr++;
    }
    // Without a single address the network is still listed, just by name.
    if (!naddr && !shoprintf(&n, " TCP/IP\n"))
        return 0;
    if (nettype == 1) {
        // The running count passes through both displays and back into n. A negative result ends
        // SHOW NETWORK at once, so -1 is never counted on from.
        if (!shoprintf(&n, "\n") || (n = shotcp(n)) < 0 || !shoprintf(&n, "\n") || (n = shotel(n)) < 0)
            return 0;
    }
    if (!shoprintf(&n, "\nActive network connection:\n"))
        return 0;
    if (network) {
        // The host part leaves its line open and uncounted; the "via" print below finishes the
        // line and counts it.
        qzxprintf(" Host: %s", ttname);
        if (tcpname(nettype) && *ipaddr)
            qzxprintf(" [%s]", ipaddr);
    } else {
        qzxprintf(" Host: none");
    }
    // TCP/IP types keep this name, since no case below matches them. Other known types replace the
    // null, and an unknown type prints as empty.
    const char *via = tcpname(nettype);
    switch (nettype) {
    case 3: via = "SunLink X.25"; break;
    case 4: via = ttnproto == 20 ? "DECnet LAT" : ttnproto == 19 ? "DECnet CTERM" : "DECnet"; break;
    case 6: via = "Named Pipes"; break;
    case 7: via = "Stratus VOS X.25"; break;
    case 8: via = "NetBIOS"; break;
    case 9: via = "SuperLAT"; break;
    case 11: via = "pipe"; break;
    case 13: via = "IBM AIX X.25"; break;
    case 14: via = "HP-UX X.25"; break;
    case 15: via = "pseudoterminal"; break;
    default: break;
    }
    if (!shoprintf(&n, ", via: %s\n", via ? via : ""))
        return 0;
    if (tcpname(nettype)) {
        if (ttnproto == 6 && !shoprintf(&n, " LOGIN (rlogin) protocol\n"))
            return 0;
        // Telnet needs both the network type and the protocol number to match, and the echo line
        // belongs to it alone. On a declined prompt the second print is not reached.
        if (nettype == 1 && (ttnproto == 1 || ttnproto == 7) &&
            (!shoprintf(&n, " TELNET protocol\n") ||
             !shoprintf(&n, " Echoing is currently %s\n", duplex ? "local" : "remote")))
            return 0;
        if (ttnproto == 8 && !shoprintf(&n, " Raw TCP socket\n"))
            return 0;
    }
    shoprintf(&n, "\n");
    return 0;
}
