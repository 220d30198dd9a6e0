// SHOW of communications, dialing and terminal settings.
#include "settings/show.h"
#include "settings/set.h"
#include "charset/charsets.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "conn/dial.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "net/comport.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Flow-control names by the value of flow.
static const char *const floname[] = {"none", "xon/xoff", "rts/cts", "dtr/cd", "etx/ack",
                                      "string", "xxx1",     "xxx2",    "dtr/cts", "keep", "auto"};
// The length comes from the array itself, so a name added at the end of floname needs no second
// edit. Code that indexes floname by a setting has to test against this first.
static constexpr int nfloname = (int)(sizeof floname / sizeof floname[0]);
// Both ends are checked because the setting is used as an index: 2 gives "rts/cts", while -1 or 11
// gives "(unknown)" instead of a read outside the table.
static const char *floword(int f) { return f >= 0 && f < nfloname ? floname[f] : "(unknown)"; }

// The carrier wait time-out, after the carrier-watch word, when watching is on.
static void shocdtimo()
{
    // Carrier value 1 is the "on" of carrword; for the other values nothing is added. The text
    // starts with a comma and ends no line, so callers print it straight after the carrier word
    // and finish the line themselves.
    if (carrier == 1) {
        if (cdtimo)
            qzxprintf(", timeout: %d sec", cdtimo);
        else
            qzxprintf(", timeout: none");
    }
}

// SHOW COMMUNICATIONS and SHOW DIAL both take the word from here, so their wording stays the same.
static const char *carrword(int c) { return c == 0 ? "off" : c == 1 ? "on" : c == 2 ? "auto" : "unknown"; }

// The values a com-port server has agreed with us. Each question waits a short while:
// what the server does not state shows as unknown, and the connection stays up.
static void shocomport()
{
    // Scope guard for the global tnc_answer_limit, which other com-port code also sees. It must be
    // declared before the first tnc_get_ call and live to the end of the function, so that every
    // question runs under the short limit and the old one comes back on return.
    struct Limit {
        int was = tnc_answer_limit;
        // The initializer of was runs before this body, so the old limit is saved before it is
        // overwritten.
        Limit() { tnc_answer_limit = 2; }
        ~Limit() { tnc_answer_limit = was; }
    } limit;
    // The text sits in one static buffer and holds only until the next call. Two numeric results
    // in the same print would both show the later number, so each value below gets a print of its
    // own.
    auto num = [](int v, bool known) {
        static char b[16];
        if (!known)
            return "(unknown)";
        std::snprintf(b, sizeof b, "%d", v);
        return (const char *)b;
    };
    // The signature may come back null, which must not reach %s; an empty text is printed instead.
    const char *sig = tnc_get_signature();
    qzxprintf("\n  Signature            : %s\n", sig ? sig : "");
    long bps = tnc_get_baud();
    if (bps > 0)
        qzxprintf("  Speed                : %ld\n", bps);
    else
        qzxprintf("  Speed                : (unknown)\n");
    // These are the outbound numbers. Inbound answers use other numbers for the same names:
    // xon/xoff is 2 here but 15 inbound.
    auto oflow = [](int f) {
        switch (f) {
        case 1: return "none";
        case 2: return "xon/xoff";
        case 3: return "rts/cts";
        case 17: return "dcd";
        case 19: return "dsr";
        default: return "(unknown)";
        }
    };
    int of = tnc_get_oflow(), inf = tnc_get_iflow();
    qzxprintf("  Outbound Flow Control: %s\n", oflow(of));
    qzxprintf("  Inbound Flow Control : %s\n",
              inf == 14 ? "none" : inf == 15 ? "xon/xoff" : inf == 16 ? "rts/cts" : inf == 18 ? "" : oflow(of));
    static const char *const pars[] = {"(unknown)", "none", "odd", "even", "mark", "space"};
    int p = tnc_get_parity();
    // Entry 0 of pars doubles as the text for every answer outside 1 to 5, so a negative answer is
    // never used as an index.
    qzxprintf("  Parity               : %s\n", p >= 1 && p <= 5 ? pars[p] : pars[0]);
    int ds = tnc_get_datasize();
    qzxprintf("  Data Size            : %s\n", num(ds, ds >= 0));
    int st = tnc_get_stopsize();
    // The answer is a code, not a count: 3 stands for 1.5 stop bits.
    qzxprintf("  Stop Bits            : %s\n", st == 1 ? "1" : st == 2 ? "2" : st == 3 ? "1.5" : "(unknown)");
    int dtr = tnc_get_dtr_state();
    qzxprintf("  DTR Signal           : %s\n", num(dtr, dtr >= 0));
    int rts = tnc_get_rts_state();
    qzxprintf("  RTS Signal           : %s\n", num(rts, rts >= 0));
    qzxprintf("  Modem State:\n");
    // One bit per signal. An answer of 0xB0, for example, has 0x80, 0x20 and 0x10 set, so CTS, DSR
    // and RLSD show On and the two ring lines show Off.
    int ms = tnc_get_ms();
    const struct { const char *label; int bit; } sig5[] = {
        {"    Trailing Edge Ring Detector ", 4}, {"    CTS Signal ", 0x10}, {"    DSR Signal ", 0x20},
        {"    Ring Indicator ", 0x40},           {"    RLSD (CD) Signal ", 0x80}};
    for (const auto &s : sig5)
        qzxprintf("%s%s\n", s.label, (ms & s.bit) ? "On" : "Off");
    qzxprintf("\n");
}

// The result is appended to the mode word, so each name brings its own comma, and a type without a
// name gives an empty text that leaves the line intact. For type 4 the protocol in ttnproto picks
// the finer name.
static const char *netkind()
{
    switch (nettype) {
    case 1: case 2: return ", TCP/IP";
    case 4: return ttnproto == 20 ? ", DECnet LAT" : ttnproto == 19 ? ", DECnet CTERM" : ", DECnet";
    case 9: return ", Meridian Technologies' SuperLAT";
    case 11: return ", pipe";
    case 15: return ", pseudoterminal";
    case 6: return ", Named Pipes";
    default: return "";
    }
}

// Lines are put together from pieces printed with qzxprintf, so nothing is counted for the more
// prompt and the display can't be declined. Most branches leave the current line open for the next
// piece; when changing one, check which piece ends the line.
int shoparc()
{
    if (ftpisconnected()) {
        shoftp(1);
        qzxprintf("\n");
    }
    qzxprintf("Communications Parameters:\n");
    if (network || inserver) {
        // Setting 1 counts as reliable outright. Setting 2 counts only when we are not local and
        // the connection is not a com port. Server mode counts whatever the setting is.
        bool rel = reliable == 1 || (reliable == 2 && !local && !istncomport()) || inserver;
        qzxprintf(" Network Host: %s%s", ttname, rel ? " (reliable)" : "");
        if (istncomport())
            shocomport();
    } else {
        // The closed test comes first, so a local line that isn't open is marked closed even when
        // reliable is 1.
        const char *mark = local && ttyfd < 0 ? " (closed)" : reliable == 1 ? " (reliable)" : "";
        qzxprintf(" %s: %s%s, speed: ", "Line", ttname, mark);
        // The device is asked for its speed only when it is open; otherwise -1 leads to "unknown",
        // whatever speed holds. The values 8880 and 134 are printed by name because a whole number
        // can't express 75/1200 or 134.5.
        long sp = ttyfd < 0 ? -1 : ttgspd();
        if (sp < 0)
            qzxprintf("unknown");
        else if (speed == 8880)
            qzxprintf("75/1200");
        else if (speed == 134)
            qzxprintf("134.5");
        else
            qzxprintf("%ld", sp);
    }
    // The network branch leaves its host line open and needs the newline here; the serial branch
    // carries on along the same line.
    qzxprintf(network || inserver ? "\n Mode: " : ", mode: ");
    qzxprintf("%s", local ? "local" : "remote");
    if (network) {
        qzxprintf("%s", netkind());
        if (nettype == 1 && (ttnproto == 1 || ttnproto == 7))
            qzxprintf(", telnet protocol");
        else if (ttnproto == 6 || ttnproto == 14 || ttnproto == 16)
            qzxprintf(", rlogin protocol");
        else if (ttnproto == 15 || ttnproto == 17)
            qzxprintf(", rlogin protocol (SECURE)");
    } else {
        qzxprintf(", modem: %s", gmdmtyp());
    }
    qzxprintf("\n");
    bool serial = local && !network;
    // Hardware parity replaces the software setting in the display only when this is true. With
    // hwparity set on an ordinary network connection, for example, the software parity is shown.
    bool hw = hwparity && local && (!network || istncomport());   // a remote port is serial too
    const char *pn = parnam(hw ? hwparity : parity);
    qzxprintf(" Parity: %s%s", hw ? "hardware " : "", pn);
    if (serial) {
        // With no explicit setting the count follows the speed: 110 or less gives 2, while 9600,
        // or an unknown speed, gives 1. The text before the summary still says "(default)"; sb is
        // used only inside the parentheses.
        int sb = stopbits > 0 ? stopbits : (speed > 0 && speed <= 110 ? 2 : 1);
        if (stopbits > 0)
            qzxprintf(", stop-bits: %d", stopbits);
        else
            qzxprintf(", stop-bits: (default)");
        // The first letter of the parity name goes into the usual short form. Even parity with one
        // stop bit gives (8E1) in hardware, where the parity bit is extra, and (7E1) in software,
        // where it takes the eighth data bit. No parity gives (8N1).
        char p0 = (char)std::toupper((unsigned char)pn[0]);
        if (hw)
            qzxprintf(" (8%c%d)", p0, sb);
        else if (parity)
            qzxprintf(" (7%c%d)", p0, sb);
        else
            qzxprintf(" (8N%d)", sb);
        // Only the first letter of "Duplex" is printed here, because a serial display starts a new
        // line with a capital while the others continue in lower case. The rest of the word
        // follows in the common print below.
        qzxprintf("\n D");
    } else {
        qzxprintf(", d");
    }
    qzxprintf("uplex: %s, ", duplex ? "half" : "full");
    debug(F101, "shoparp flow", "", flow);
    qzxprintf("flow: %s", floword(flow));
    if (turn)
        qzxprintf(", handshake: %d\n", turnch);
    else
        qzxprintf(", handshake: none\n");
    qzxprintf(" Carrier-watch: %s", carrword(carrier));
    shocdtimo();
    qzxprintf(", close-on-disconnect: %s\n", showoff(clsondisc));
    // In remote mode the display ends here with lockfile directory and device name hints; the
    // lockfile, bytesize and escape lines below are for local mode.
    if (!local) {
        const char *ld = ttglckdir();
        qzxprintf(" Lockfile directory: %s\n", ld && *ld ? ld : "(none)");
        qzxprintf(" Typical port device name: %s\n", ttgtpn());
        return 0;
    }
    // A lockfile is named only for a serial line that holds a lock and has a file name recorded.
    // The second name is optional.
    if (!network && haslock && *flfnam) {
        qzxprintf(" Lockfile: %s", flfnam);
        if (*lock2)
            qzxprintf("\n Secondary lockfile: %s", lock2);
        qzxprintf("\n");
    }
    // Either cause is enough for 7 bits: a parity setting, or a mask of 127.
    qzxprintf(" Terminal bytesize: %d,", parity || cmask == 127 ? 7 : 8);
    // Flipping bit 64 turns a control code into the character typed with Ctrl: 28 ^ 64 is 92, so
    // escape code 28 shows as ^\.
    qzxprintf(" escape character: %d (^%c)\n", escape, (escape ^ 64) & 0xff);
    return 0;
}

// Null and empty settings are treated alike, so the dial strings can go to %s without a test at
// each call.
static const char *none(const char *s) { return s && *s ? s : "(none)"; }

// A list setting: each item and a blank, or "(none)"; a newline unless told not to.
static int sholist(int *n, const char *label, char *const *items, int count, bool nl = true)
{
    // The items end no line, so they are printed uncounted; just the label and the newline go
    // through shoprintf. With nl false the line stays open and the caller's next text must begin
    // with a newline.
    if (!shoprintf(n, "%s", label))
        return 0;
    if (count <= 0)
        qzxprintf("(none)");
    for (int i = 0; i < count; i++)
        qzxprintf("%s ", items[i] ? items[i] : "");
    return nl ? shoprintf(n, "\n") : 1;
}

// Values that need a choice are turned into text first, then the settings are printed in one chain
// of calls. A declined prompt also returns 0, since stopping early is not a failure.
int doshodial()
{
    int n = 3 + (ndialdir > 1 ? ndialdir : 0);
    // Messages are looked up only for 0 to 34. A status from 35 to 90 has no text and shows as the
    // bare number, while above 90 it is called unknown.
    const char *msg = dialsta >= 0 && dialsta <= 34 ? dialmsg(dialsta) : nullptr;
    qzxprintf(" Dial status:  %d", dialsta);
    if (dialsta > 90)
        qzxprintf(" = Unknown error");
    else if (dialsta < 0)
        qzxprintf(" = (none)");
    else if (msg && *msg)
        qzxprintf(" = %s", msg);
    if (!shoprintf(&n, "\n"))
        return 0;
    if (ndialdir > 1) {
        if (!shoprintf(&n, "\n Dial directories:\n"))
            return 0;
        // The second bound keeps the loop inside the table even if the count were larger. Numbers
        // shown to the user start at 1.
        for (int i = 0; i < ndialdir && i < MAXDDIR; i++) {
            if (!shoprintf(&n, "%2d. %s\n", i + 1, dialdir[i] ? dialdir[i] : ""))
                return 0;
        }
    } else if (!shoprintf(&n, "\n Dial directory: %s\n", ndialdir > 0 ? none(dialdir[0]) : "(none)")) {
        return 0;
    }
    // Automatic choice overrides dialmth. The names are padded to seven characters so that the
    // second column stays in line.
    const char *method = dialmauto ? "auto   " : dialmth == 0 ? "default" : dialmth == 3 ? "pulse  "
                                                                                          : "tone   ";
    // The longest retry line is 57 characters: 15 for the label, 12 for the padded count, 19 for
    // the second label and 11 for a signed interval. Longer labels need a larger rtr.
    char tmo[32], rtr[64];
    if (dialtmo > 0)
        std::snprintf(tmo, sizeof tmo, "%4d sec", dialtmo);
    else
        std::snprintf(tmo, sizeof tmo, "0 (auto)");
    if (dialrtr > 0)
        std::snprintf(rtr, sizeof rtr, " Dial retries: %-12d    Dial interval: %d", dialrtr, dialint);
    else
        std::snprintf(rtr, sizeof rtr, " Dial retries: (auto)          Dial interval: %d", dialint);
    const char *connect = dialcon == 0 ? "off" : dialcon == 1 ? "on" : "auto";
    // These texts bring their own newline because the format that prints them ends without one. A
    // new value must do the same, or the following setting lands on the same line.
    const char *restrict_ = dialrstr == 5 ? "international\n" : dialrstr == 4 ? "long-distance\n"
                          : dialrstr == 2 ? "local\n" : dialrstr == 6 ? "none\n" : "?\n";
    // The operands run from left to right and the first 0 stops the rest, so the order here is the
    // order on the screen. The "Dial connect" and "Dial lc-area-codes" entries leave their line
    // open, and the entry after each starts with a newline to close it.
    if (!shoprintf(&n, " Dial method:  %s         Dial sort: %s\n", method, showoff(dialsrt)) ||
        !shoprintf(&n, " Dial hangup:  %s             Dial display: %s\n", dialhng ? "on " : "off",
                   showoff(dialdpy)) ||
        !shoprintf(&n, "%s\n", rtr) ||
        !shoprintf(&n, " Dial timeout: %s        Redial number: %s\n", tmo, none(dialnum)) ||
        !shoprintf(&n, " Dial confirmation: %s        Dial convert-directory: %s\n", dialcnf ? "on " : "off",
                   dialcvt == 0 ? "off" : dialcvt == 1 ? "on" : "ask") ||
        !shoprintf(&n, " Dial ignore-dialtone: %s     Dial pacing: %d\n", dialidt ? "on " : "off", dialpace) ||
        !shoprintf(&n, " Dial prefix:                  %s\n", none(dialnpr)) ||
        !shoprintf(&n, " Dial suffix:                  %s\n", none(dialsfx)) ||
        !shoprintf(&n, " Dial country-code:            %-12sDial connect:  %s%s%s", none(diallcc), connect,
                   dialcon ? " " : "", dialcon ? (dialcq ? "quiet" : "verbose") : "") ||
        !shoprintf(&n, "\n Dial area-code:               %-12sDial restrict: %s", none(diallac), restrict_) ||
        !sholist(&n, " Dial lc-area-codes:           ", diallcac, nlocalac, false) ||
        !shoprintf(&n, "\n Dial lc-prefix:               %s\n", none(diallcp)) ||
        !shoprintf(&n, " Dial lc-suffix:               %s\n", none(diallcs)) ||
        !shoprintf(&n, " Dial ld-prefix:               %s\n", none(dialldp)) ||
        !shoprintf(&n, " Dial ld-suffix:               %s\n", none(diallds)) ||
        !shoprintf(&n, " Dial force-long-distance      %s\n", showoff(dialfld)) ||
        !shoprintf(&n, " Dial intl-prefix:             %s\n", none(dialixp)) ||
        !shoprintf(&n, " Dial intl-suffix:             %s\n", none(dialixs)) ||
        !sholist(&n, " Dial toll-free-area-code:     ", dialtfc, ntollfree) ||
        !sholist(&n, " Dial pulse-countries:         ", dialpucc, ndialpucc) ||
        !sholist(&n, " Dial tone-countries:          ", dialtocc, ndialtocc) ||
        !sholist(&n, " Dial pbx-exchange:            ", dialpxx, ndialpxx) ||
        !shoprintf(&n, " Dial toll-free-prefix:        %s\n", none(dialtfp && *dialtfp ? dialtfp : dialldp)) ||
        !shoprintf(&n, " Dial pbx-inside-prefix:       %s\n", none(dialpxi)) ||
        !shoprintf(&n, " Dial pbx-outside-prefix:      %s\n", none(dialpxo)))
        return 0;
    // Nothing follows this line, so its result is not needed.
    shoprintf(&n, " Dial macro:                   %s\n", none(dialmac));
    return 0;
}

int shodial()
{
    // With neither a modem type nor a local line nothing is printed, and the result is still 0.
    if (mdmtyp >= 0 || local)
        return doshodial();
    return 0;
}

// SHOW DIAL: the line and modem heading, the dialing settings, and where to look next.
int shodialcmd()
{
    // The heading, speed and carrier pieces form one line, ended by the newline after shocdtimo.
    shmdmlin();
    qzxprintf(", speed: ");
    if (speed < 0)
        qzxprintf("unknown");
    else if (speed == 8880)
        qzxprintf("75/1200");
    else
        qzxprintf("%ld", speed);
    qzxprintf(", carrier: %s", carrword(carrier));
    shocdtimo();
    qzxprintf("\n");
    doshodial();
    if (local && !network) {
        qzxprintf("Type SHOW MODEM to see modem settings.\n");
        qzxprintf("Type SHOW COMMUNICATIONS to see modem signals.\n");
    }
    return 0;
}

// The two-column rows share the widths 19 and 13 for their labels; a new row must keep them or the
// colons no longer line up.
int shotrm()
{
    qzxprintf("\nTerminal parameters:\n");
    qzxprintf(" %19s: %1d%-12s  %13s: %1d%-14s\n", "Bytesize: Command", cmdmsk == 255 ? 8 : 7, " bits",
              "Terminal", cmask == 255 ? 8 : 7, " bits");
    const char *term = std::getenv("TERM");
    qzxprintf(" %19s: %-13s  %13s: %-15s\n", "Type", term && *term ? term : "(unknown)", "Print", showoff(tt_print));
    qzxprintf(" %19s: %-13s  %13s: %-15s\n", "Echo", duplex ? "local" : "remote", "Locking-shift", showoff(sosi));
    qzxprintf(" %19s: %-13s  %13s: %-15s\n", "Newline-mode", showoff(tnlm), "Cr-display", tt_crd ? "crlf" : "normal");
    // What happens on an error is mentioned only while autodownload is on.
    const char *adl = !autodl ? "off" : adl_err ? "on, error stop" : "on, error continue";
    qzxprintf(" %19s: %-13s  %13s: %-15s\n", "APC", apcstatus == 1 ? "on" : apcstatus == 0 ? "off" : "unchecked",
              "Autodownload", adl);
    // The window size is asked for here, ahead of the line that reads tt_rows and tt_cols.
    ttgwsiz();
    qzxprintf(" %19s: %-13d  %13s: %-15d\n", "Height", tt_rows, "Width", tt_cols);
    qzxprintf(" %19s: %-13s  %13s: %-15s\n", "Debug", showoff(debses), "Session log",
              seslog && sesfil && *sesfil ? sesfil : "(none)");
    qzxprintf(" %19s: %-13d  %13s: %s\n", "Idle-timeout", tt_idlelimit, "Idle-action", getiact());
    qzxprintf(" %19s: %-13s  ", "Lf-display", tt_lfd ? "crlf" : "normal");
    qzxprintf("%13s: %-15s\n", "Suspend", showoff(xsuspend));
    qzxprintf(" %19s: %-13s\n", "Trigger", tt_trigger[0] && *tt_trigger[0] ? tt_trigger[0] : "(none)");
    qzxprintf("\n");
    shoesc(escape);
    shotcs(tcsl, tcsr);
    return 0;
}

int shoflow()
{
    // While flow control switches automatically, the default of the current connection type is in
    // force. Otherwise, or when cxtype is outside the table, the flow setting itself is shown.
    int x = autoflow && cxtype >= 0 && cxtype < CXT_MAX ? cxflow[cxtype] : flow;
    debug(F111, "shoflow cxtype", cxtype >= 0 && cxtype < NCXNAME ? cxname[cxtype] : "", cxtype);
    debug(F101, "shoflow flow", "", flow);
    debug(F101, "shoflow x", "", x);
    qzxprintf("\nConnection type:        %s\n", cxtype >= 0 && cxtype < NCXNAME ? cxname[cxtype] : "");
    qzxprintf("Current flow-control:   %s\n", floword(x));
    qzxprintf("Switches automatically: %s\n", autoflow ? "yes" : "no");
    qzxprintf("\nDefaults by connection type:\n");
    // Names and flow values come from two tables, so the index is held below both limits.
    for (int i = 0; i < NCXNAME && i < CXT_MAX; i++) {
        if (i >= 4 && i <= 8)   // x.25, decnet, lat, netbios and named pipes are not offered here
            continue;
        // A value without a name is shown as its number in parentheses, so an unusual setting
        // still appears.
        if (cxflow[i] >= 0 && cxflow[i] < nfloname)
            qzxprintf("  %-14s: %s\n", cxname[i], floname[cxflow[i]]);
        else
            qzxprintf("  %-14s: (%d)\n", cxname[i], cxflow[i]);
    }
    qzxprintf("\n");
    return 0;
}

int shoinput()
{
    // The position in this table is the status number, so entries must not be reordered: 0 is
    // success, 1 a timeout, 6 the full buffer.
    static const char *const insts[] = {"success", "timeout", "interrupted", "internal error", "i/o error",
                                        "the peer is the own service running in server mode",
                                        "the INPUT buffer filled up with /NOWRAP"};
    qzxprintf(" Input autodownload:     %s\n", showoff(inautodl));
    qzxprintf(" Input cancellation:     %s\n", showoff(inintr));
    // Case and time-out behaviour are kept per command level, so the display gives those of the
    // level SHOW runs at.
    qzxprintf(" Input case:             %s\n", inpcas[cmdlvl] ? "observe" : "ignore");
    qzxprintf(" Input buffer-length:    %d\n", inbufsize);
    qzxprintf(" Input echo:             %s\n", showoff(inecho));
    qzxprintf(" Input silence:          %d (seconds)\n", insilence);
    qzxprintf(" Input timeout:          %s\n", intime[cmdlvl] ? "quit" : "proceed");
    qzxprintf(" Input scale-factor:     %s\n", inpscale && *inpscale ? inpscale : "1.0");
    // A negative status must be caught before it is used as an index. A status of 7 or more prints
    // with empty parentheses.
    if (instatus < 0)
        qzxprintf(" Last INPUT:             -1 (INPUT command not yet given)\n");
    else
        qzxprintf(" Last INPUT:             %d (%s)\n", instatus,
                  instatus < (int)(sizeof insts / sizeof *insts) ? insts[instatus] : "");
    return 0;
}

int shooutput()
{
    qzxprintf(" Output pacing:          %d (milliseconds)\n", pacing);
    qzxprintf(" Output special-escapes: %s\n", showoff(outesc));
    return 0;
}

int shotrigger()
{
    // The first slot decides whether there are any triggers at all.
    if (!tt_trigger[0] || !*tt_trigger[0]) {
        qzxprintf(" Triggers: (none)\n");
        return 0;
    }
    qzxprintf(" Triggers:\n");
    // The list ends at the first null or empty slot, so anything stored after a gap would not
    // appear.
    for (int i = 0; i < TTTRIGGERS && tt_trigger[i] && *tt_trigger[i]; i++)
        qzxprintf("  \"%s\"\n", tt_trigger[i]);
    qzxprintf(" Most recent trigger encountered: ");
    if (triggerval && *triggerval)
        qzxprintf("\"%s\"\n", triggerval);
    else
        qzxprintf("(none)\n");
    return 0;
}
