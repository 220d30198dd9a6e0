// SET TELNET, TELOPT, TCP, NETWORK and SSH: how network connections are made and
// how Telnet is negotiated on them.
#include "settings/set.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "interp/commands.h"
#include "settings/show.h"
#include <cstdlib>
#include <cstring>

// Parses the SET commands that decide how Telnet options are negotiated, how the TCP socket
// behaves, which network type is used and what starts ssh. setnet picks a parser by command code;
// the parser turns words into numbers through the keyword tables and switches on them. Negative
// parser codes go straight back to the caller; otherwise 1 means done and 0 refused or failed,
// with success holding the outcome. Telnet choices land in globals and option state records, while
// TCP choices go to ttyfd at once or into global strings. As a rule, nothing is stored until the
// command has been read and confirmed.
const char *defsshcmd = "ssh -e none";
// Null until SET SSH COMMAND stores a string. shossh falls back to defsshcmd in that case, and
// other readers must allow for null as well.
char *sshcmd = nullptr;

// The second column is the case label in settel. The rows from b to binary- repeat the 3 of
// binary-mode, so these short forms name that setting although bug, binary-transfer-mode and
// binary-xfer-mode begin with the same letters.
static const kwentry tntab[] = {
    {"b", 3, 3},
    {"bi", 3, 3},
    {"bin", 3, 3},
    {"bina", 3, 3},
    {"binar", 3, 3},
    {"binary", 3, 3},
    {"binary-", 3, 3},
    {"binary-mode", 3, 1},
    {"binary-transfer-mode", 23, 0},
    {"binary-xfer-mode", 23, 1},
    {"bug", 4, 0},
    {"debug", 27, 0},
    {"delay-sb", 29, 0},
    {"echo", 0, 0},
    {"environment", 5, 0},
    {"location", 6, 0},
    {"naws", 13, 1},
    {"newline-mode", 2, 0},
    {"no-encrypt-during-xfer", 25, 1},
    {"prompt-for-userid", 24, 0},
    {"quenzo", 9, 1},
    {"remote-echo", 10, 0},
    {"sfu-compatibility", 30, 1},
    {"terminal-type", 1, 0},
    {"wait-for-negotiations", 14, 0},
    {"xdisplay-location", 12, 1},
    {"", 0, 0}};
// The blank end row is not counted, hence the minus one: 27 rows give 26 keywords.
static const int ntn = (int)(sizeof tntab / sizeof tntab[0]) - 1;

const kwentry rltab[] = {{"local", 1, 0}, {"off", 0, 1}, {"on", 1, 1}, {"remote", 0, 0}, {"", 0, 0}};
// raw, off and on (0, 1, 2) are newline modes in themselves. binary-mode and nvt (3, 4) are not
// modes: they make settel read a second keyword from tnlmtab and choose which variable receives
// it.
static const kwentry tn_nlmtab[] = {{"binary-mode", 3, 0}, {"nvt", 4, 0}, {"off", 1, 1},
                                    {"on", 2, 1}, {"raw", 0, 1}, {"", 0, 0}};
// Two sets of names for the same values: raw equals cr (0), off equals cr-nul (1) and on equals
// cr-lf (2). lf (3) has no second name.
static const kwentry tnlmtab[] = {{"cr", 0, 1},  {"cr-lf", 2, 1}, {"cr-nul", 1, 1}, {"lf", 3, 1},
                                  {"off", 1, 0}, {"on", 2, 0},    {"raw", 0, 0},    {"", 0, 0}};
// The values are the modes stored in the option records. The forms req to requeste stand for
// requested (2), since req and requ would otherwise fit required (3) too.
static const kwentry tnnegtab[] = {{"accepted", 1, 0}, {"refused", 0, 0},  {"req", 2, 3},
                                   {"requ", 2, 3},     {"reque", 2, 3},    {"reques", 2, 3},
                                   {"request", 2, 3},  {"requeste", 2, 3}, {"requested", 2, 0},
                                   {"required", 3, 0}, {"", 0, 0}};
// Counted by hand without the blank end row, unlike ntn and ntnopt, so it has to be changed
// together with the table.
static const int ntnneg = 10;
static const kwentry tnbugtab[] = {{"auth-krb5-des", 4, 0}, {"binary-me-means-u-too", 0, 0},
                                   {"binary-u-means-me-too", 1, 0}, {"infinite-loop-check", 2, 0},
                                   {"", 0, 0}};
// Values 98 and 99 switch the sending of variables as a whole in doenviron; the lower values name
// single variables, with 6 leading to the user-defined ones.
static const kwentry tnenvtab[] = {{"acct", 2, 0},    {"display", 5, 0},    {"job", 1, 0},
                                   {"location", 7, 0}, {"off", 99, 1},      {"on", 98, 1},
                                   {"printer", 3, 0}, {"systemtype", 4, 0}, {"user", 0, 0},
                                   {"uservar", 6, 0}, {"", 0, 0}};
// The second column is a keyword code and not a Telnet option number; optnum translates it. The
// rows c, co and com settle the choice between the two spellings of the com port option, which
// share the code 26.
static const kwentry tnopttab[] = {
    {"authentication", 7, 1},  {"binary-mode", 3, 0},       {"c", 26, 3},
    {"co", 26, 3},             {"com", 26, 3},              {"com-port-control", 26, 0},
    {"comport-control", 26, 1}, {"echo", 0, 0},             {"encryption", 8, 1},
    {"forward-x", 28, 1},      {"ibm-sak", 21, 1},          {"lflow", 22, 1},
    {"logout", 31, 0},         {"naws", 13, 0},             {"new-environment", 5, 0},
    {"pragma-heartbeat", 18, 1}, {"pragma-logon", 19, 1},   {"pragma-sspi", 20, 1},
    {"quenzo", 9, 0},          {"sak", 21, 1},              {"send-location", 6, 0},
    {"sga", 15, 3},            {"start-tls", 11, 1},        {"suppress-go-aheads", 15, 0},
    {"terminal-type", 1, 0},   {"ttype", 1, 3},             {"xdisplay-location", 12, 0},
    {"", 0, 0}};
static const int ntnopt = (int)(sizeof tnopttab / sizeof tnopttab[0]) - 1;
// The values 16 and 17 are what dotelopt keeps in its role variable.
static const kwentry tnoptsw[] = {{"/client", 16, 0}, {"/server", 17, 0}, {"", 0, 0}};
static const kwentry tcpopt[] = {{"address", 9, 0},    {"dns-service-records", 10, 0},
                                 {"dontroute", 11, 0}, {"http-proxy", 13, 0},
                                 {"keepalive", 5, 0},  {"linger", 3, 0},
                                 {"nagle", 7, 1},      {"nodelay", 1, 0},
                                 {"recvbuf", 4, 0},    {"reverse-dns-lookup", 8, 0},
                                 {"sendbuf", 2, 0},    {"", 0, 0}};
static const kwentry userpass[] = {{"/agent", 3, KW_ARG}, {"/password", 2, KW_ARG},
                                   {"/user", 1, KW_ARG}, {"", 0, 0}};
static const kwentry netkey[] = {{"directory", 99, 0}, {"type", 100, 0}, {"", 0, 0}};
static const kwentry sshtab[] = {{"command", 1, 0}, {"", 0, 0}};



// A text field into a 64-character environment buffer.
static int envtext(char *buf, int size, char **s)
{
    // Quoting is off for this one read, so that backslashes in the value are taken as typed. The
    // old state is put back before the result is looked at, which keeps a failed read from leaving
    // quoting off.
    int save = cmdgquo();
    cmdsquo(0);
    int y = cmtxt("value of telnet environment variable", "", s, xxstring);
    cmdsquo(save);
    if (y < 0)
        return y;
    if (inserver) {
        success = 0;
        return 0;
    }
    // A longer text is refused and not cut: 63 characters plus the ending null fill a 64-byte
    // buffer.
    if ((int)strlen(*s) > 63) {
        qzxprintf("Sorry, too long\n");
        return CM_FAILED;
    }
    // A null buf means that the caller takes the text from *s itself, as doenviron does for the
    // location.
    if (buf)
        qzstrncpy(buf, *s, size);
    return 1;
}

static int douservar()
{
    char *s = nullptr;
    char name[256];
    int y = cmfld("Name of Environment Variable", "", &s, xxstring);
    if (y < 0)
        return y;
    // The name is copied now because s is set again by the read of the value.
    qzstrncpy(name, s, sizeof name);
    const char *env = getenv(name);
    if ((y = cmtxt("Value of Environment Variable", env ? env : "", &s, xxstring)) < 0)
        return y;
    s = brstrip(s);
    // The search goes through all eight slots even after a free one is found, as the name may sit
    // further on. With slots 0 and 2 in use, slot 1 is noted as free, but a match in slot 2 still
    // wins and no second entry is made.
    int freeslot = -1;
    for (int i = 0; i < 8; i++) {
        char *n = tn_env_uservar[i][0];
        if (n && !qzstrcmp(n, name, -1, 0)) {
            // An empty value removes the variable. Name and value go together, because a null name
            // is what marks a slot as free.
            if (*s) {
                makestr(&tn_env_uservar[i][1], s);
            } else {
                makestr(&tn_env_uservar[i][0], nullptr);
                makestr(&tn_env_uservar[i][1], nullptr);
            }
            success = 1;
            return 1;
        }
        if (!n && freeslot < 0)
            freeslot = i;
    }
    // Removing a variable that is not defined counts as done. This test comes before the one for
    // space, so it also holds when the table is full.
    if (!*s) {
        success = 1;
        return 1;
    }
    if (freeslot < 0) {
        qzxprintf("?Sorry, no space for variable.\n");
        success = 0;
        return CM_FAILED;
    }
    makestr(&tn_env_uservar[freeslot][0], name);
    makestr(&tn_env_uservar[freeslot][1], s);
    success = 1;
    return 1;
}

static int doenviron()
{
    int x = cmkey(tnenvtab, 10, "", "", xxstring);
    if (x < 0)
        return x;
    char *s = nullptr;
    int y;
    switch (x) {
    case 98:
    case 99:
        if ((y = cmcfm()) < 0)
            return y;
        if (inserver)
            return setdisabled();
        tn_env_flg = x == 98;
        success = 1;
        return 1;
    case 6:
        return douservar();
    case 0:
        // The user name goes into the shared buffer from uidget, the one that SET LOGIN USERID
        // fills. sl_uid_saved is cleared only after a text has been stored; a refusal or parse
        // error returns first.
        if ((y = envtext(uidget(), UIDBUFLEN, &s)) <= 0)
            return y;
        sl_uid_saved = 0;
        break;
    case 1:
        y = envtext(tn_env_job, TNENVL, &s);
        break;
    case 2:
        y = envtext(tn_env_acct, TNENVL, &s);
        break;
    case 3:
        y = envtext(tn_env_prnt, TNENVL, &s);
        break;
    case 4:
        y = envtext(tn_env_sys, TNENVL, &s);
        break;
    case 5:
        y = envtext(tn_env_disp, TNENVL, &s);
        break;
    case 7:
        // The location has no fixed buffer: envtext gets null and just reads and checks the text,
        // and makestr keeps it in tn_loc, the string that SET TELNET LOCATION sets too.
        if ((y = envtext(nullptr, 0, &s)) <= 0)
            return y;
        makestr(&tn_loc, *s ? s : nullptr);
        break;
    default:
        return CM_INVALID;
    }
    // Common end of the cases that fill a fixed buffer. A refusal in the server (0) or a parse
    // code (negative) leaves here before success is set to 1.
    if (y <= 0)
        return y;
    success = 1;
    return 1;
}

// Two negotiation modes into the given mode pairs.
static int twomodes(const char *h1, const char *h2, unsigned char *a1, unsigned char *a2,
                    unsigned char *b1, unsigned char *b2)
{
    // Both modes and the confirmation are read before anything is written, so a command given up
    // halfway leaves the four modes as they were. The first mode goes to the a pair and the second
    // to the b pair, which the callers choose to suit their prompts.
    int x = cmkey(tnnegtab, ntnneg, h1, "accept", xxstring);
    if (x < 0)
        return x;
    int z = cmkey(tnnegtab, ntnneg, h2, "accept", xxstring);
    if (z < 0)
        return z;
    int y = cmcfm();
    if (y < 0)
        return y;
    *a1 = *a2 = (unsigned char)x;
    *b1 = *b2 = (unsigned char)z;
    success = 1;
    return 1;
}

static int onoffdflt(int *prm, const char *dflt) { return setdone(setonoff(prm, dflt)); }

static int settel()
{
    int x = cmkey(tntab, ntn, "parameter for TELNET negotiations", "", xxstring);
    if (x < 0)
        return x;
    char *s = nullptr;
    int y, z;
    switch (x) {
    case 0:   // ECHO
        if ((z = cmkey(rltab, 4, "initial TELNET echoing state", "local", xxstring)) < 0)
            return z;
        if ((y = cmcfm()) < 0)
            return y;
        // local and on both arrive as 1, remote and off as 0.
        tn_duplex = z;
        success = 1;
        return 1;
    case 1:   // TERMINAL-TYPE
        if ((y = cmtxt("terminal type for TELNET connections", "", &s, xxstring)) < 0)
            return y;
        makestr(&tn_term, *s ? s : nullptr);
        // A text was given but the pointer is null, so the copy could not be made. An empty text
        // leaves it null on purpose and is a success.
        if (*s && !tn_term) {
            success = 0;
            return 0;
        }
        success = 1;
        return 1;
    case 2:   // NEWLINE-MODE
        if ((z = cmkey(tn_nlmtab, 5, "", "nvt", xxstring)) < 0)
            return z;
        // NEWLINE-MODE BINARY-MODE LF gives z = 3 and m = 3 and sets tn_b_nlm to 3. NEWLINE-MODE
        // ON gives z = 2 and sets tn_nlm to 2 directly, the same result as NEWLINE-MODE NVT CR-LF.
        if (z == 4 || z == 3) {
            int m = cmkey(tnlmtab, 7, "", z == 4 ? "on" : "raw", xxstring);
            if (m < 0)
                return m;
            if ((y = cmcfm()) < 0)
                return y;
            if (z == 4)
                tn_nlm = m;
            else
                tn_b_nlm = m;
        } else {
            if ((y = cmcfm()) < 0)
                return y;
            tn_nlm = z;
        }
        success = 1;
        return 1;
    case 3: {   // BINARY-MODE
        if ((z = cmkey(tnnegtab, ntnneg, "", "refused", xxstring)) < 0)
            return z;
        if ((y = cmcfm()) < 0)
            return y;
        // One keyword covers both directions and both roles. me_mode and u_mode, which dotelopt
        // also sets, are left alone here.
        telopt_state &t = telopt_states[TELOPT_BINARY];
        t.server_me_mode = t.server_u_mode = t.client_me_mode = t.client_u_mode = (unsigned char)z;
        success = 1;
        return 1;
    }
    case 4: {   // BUG
        if ((z = cmkey(tnbugtab, 4, "", "binary-me-means-u-too", xxstring)) < 0)
            return z;
        // Value 4, auth-krb5-des, takes the last branch; a new row in tnbugtab would land there
        // too unless it gets a test of its own.
        int *p = z == 0 ? &tn_b_meu : z == 1 ? &tn_b_ume : z == 2 ? &tn_infinite : &tn_auth_krb5_des_bug;
        return onoffdflt(p, "off");
    }
    case 5:
        return doenviron();
    case 6:   // LOCATION
        if ((y = cmtxt("Location string", "", &s, xxstring)) < 0)
            return y;
        makestr(&tn_loc, *s ? s : nullptr);
        success = 1;
        return 1;
    case 9: {   // the own option: DO, then WILL
        // DO asks the other side to perform the option and so fills the u modes; WILL offers it
        // from this side and fills the me modes. The prompt order is therefore the reverse of the
        // me, u order used for cases 12 and 13.
        telopt_state &t = telopt_states[TELOPT_QUENZO];
        return twomodes("DO", "WILL", &t.server_u_mode, &t.client_u_mode, &t.server_me_mode,
                        &t.client_me_mode);
    }
    case 12:
    case 13: {
        telopt_state &t = telopt_states[x == 12 ? 35 : 31];
        return twomodes("me", "u", &t.server_me_mode, &t.client_me_mode, &t.server_u_mode,
                        &t.client_u_mode);
    }
    case 10:
        return setdone(seton(&tn_rem_echo));
    case 27:
        return setdone(seton(&tn_deb));
    case 23:
        return onoffdflt(&tn_b_xfer, "on");
    case 30:
        return setdone(seton(&tn_sfu));
    case 14:
    case 29: {
        // The value is read into a local first, so that a refusal in the server leaves the real
        // setting untouched.
        int v = 0;
        if ((y = setonoff(&v, "on")) < 0)
            return y;
        if (inserver && iqsdcf)
            return setdisabled();
        if (x == 14) {
            tn_wait_flg = v;
            sl_tn_saved = 0;
        } else {
            tn_delay_sb = v;
        }
        success = 1;
        return 1;
    }
    case 24: {   // PROMPT-FOR-USERID
        if ((y = cmtxt("Prompt string", "", &s, xxstring)) < 0)
            return y;
        s = brstrip(s);
        // A doubled percent sign is stepped over as a pair and stays doubled in the stored prompt;
        // a single one is refused. 100%% passes and 100% fails, because the character after its
        // sign is the ending null.
        for (const char *p = s; *p; p++) {
            if (*p == '%') {
                if (p[1] == '%') {
                    p++;
                    continue;
                }
                qzxprintf("%% fields are not used in this command.\n");
                return CM_FAILED;
            }
        }
        makestr(&tn_pr_uid, *s ? s : nullptr);
        success = 1;
        return 1;
    }
    case 25: {
        int v = 0;
        if ((y = setonoff(&v, "on")) < 0)
            return y;
        if (apcblocked(0)) {
            success = 0;
            return 0;
        }
        tn_no_encrypt_xfer = v;
        success = 1;
        return 1;
    }
    default:
        return CM_INVALID;
    }
}

// Option keyword values of tnopttab to option numbers.
static int optnum(int v)
{
    // Code and number can look alike but differ: echo has code 0 and becomes option 1, binary-mode
    // has code 3 and becomes option 0. As 0 is a real option, a caller has to test for a negative
    // result and not for zero.
    switch (v) {
    case 0: return 1;
    case 1: return 24;
    case 3: return 0;
    case 5: return 39;
    case 6: return 23;
    case 7: return 37;
    case 8: return 38;
    case 9: return 47;
    case 11: return 46;
    case 12: return 35;
    case 13: return 31;
    case 15: return 3;
    case 18: return 140;
    case 19: return 138;
    case 20: return 139;
    case 21: return 200;
    case 22: return 33;
    case 26: return 44;
    case 28: return 49;
    case 31: return 18;
    default: return -1;
    }
}

static int dotelopt()
{
    // Without a switch, the role follows what the program is now: 17 for a server, 16 for a
    // client.
    int role = inserver ? 17 : 16;
    fielddesc sw{}, kw{};
    cmfdbi(&sw, FC_KEY, "/client, /server or", "", "", 2, KWO_SWITCH, xxstring, tnoptsw, &kw);
    cmfdbi(&kw, FC_KEY, "", "", "", ntnopt, 0, xxstring, tnopttab, nullptr);
    int x;
    // The field matches either a switch or an option name, and cmresult.fdbaddr tells which. A
    // switch sets the role and loops for the next field, so the last switch given counts; an
    // option name ends the loop.
    for (;;) {
        x = cmfdb(&sw);
        debug(F101, "XYTELOP cmfdb", "", x);
        if (x < 0)
            return x;
        if (cmresult.fdbaddr != &sw)
            break;
        debug(F101, "XYTELOP switch", "", cmresult.nresult);
        if (cmgbrk() == ':' || cmgbrk() == '=') {
            qzxprintf("?This switch does not take arguments\n");
            return CM_FAILED;
        }
        role = cmresult.nresult;
    }
    int opt = optnum(cmresult.nresult);
    if (opt < 0) {
        qzxprintf("?Unexpected value - %d\n", cmresult.nresult);
        return CM_FAILED;
    }
    telopt_state &t = telopt(opt);
    bool server = role == 17;
    int cls;   // 1 server state only, 2 client state only, 3 both
    switch (opt) {
    // These options are performed by the server end alone, so a single mode is asked for; the next
    // group is performed by the client end. The rest can run both ways and need two modes.
    case 1: case 18: case 49: case 200:
        cls = 1;
        break;
    case 24: case 23: case 31: case 33: case 35: case 37: case 39: case 44: case 46:
        cls = 2;
        break;
    default:
        cls = 3;
    }
    int m1, m2 = -1;
    if (cls == 1) {
        // The server state belongs to this side (me) when the role is server, and to the other
        // side (u) when it is client. For ECHO with /client, the mode thus comes from and goes to
        // client_u_mode.
        m1 = cmkey(tnnegtab, ntnneg, "desired server state",
                   telopt_mode_name(server ? t.server_me_mode : t.client_u_mode), xxstring);
    } else if (cls == 2) {
        m1 = cmkey(tnnegtab, ntnneg, "desired client state",
                   telopt_mode_name(server ? t.server_u_mode : t.client_me_mode), xxstring);
    } else {
        m1 = cmkey(tnnegtab, ntnneg, server ? "desired server state" : "desired client state",
                   telopt_mode_name(server ? t.server_me_mode : t.client_me_mode), xxstring);
        if (m1 >= 0)
            m2 = cmkey(tnnegtab, ntnneg, server ? "desired client state" : "desired server state",
                       telopt_mode_name(server ? t.server_u_mode : t.client_u_mode), xxstring);
        // The second keyword was asked for and failed, so its code is returned. A failure of the
        // first keyword skips the second read and is returned by the test that follows.
        if (m2 < 0 && m1 >= 0)
            return m2;
    }
    if (m1 < 0)
        return m1;
    int y = cmcfm();
    if (y < 0)
        return y;
    // With one mode only, m2 is still -1 and b holds a meaningless 255; b is stored solely in the
    // branches for two-way options.
    unsigned char a = (unsigned char)m1, b = (unsigned char)m2;
    // The mode is written twice, into the record of the chosen role and into me_mode or u_mode,
    // which both roles share.
    if (cls == 1) {
        if (server)
            t.server_me_mode = t.me_mode = a;
        else
            t.client_u_mode = t.u_mode = a;
    } else if (cls == 2) {
        if (server)
            t.server_u_mode = t.u_mode = a;
        else
            t.client_me_mode = t.me_mode = a;
    } else if (server) {
        t.server_me_mode = t.me_mode = a;
        t.server_u_mode = t.u_mode = b;
    } else {
        t.client_me_mode = t.me_mode = a;
        t.client_u_mode = t.u_mode = b;
    }
    success = 1;
    return 1;
}

// The outcome of a socket-option function: 1 in force or recorded, 0 failure.
static int sockres(int r)
{
    // Negative socket results become 0 here, since a negative return would look like a parse code
    // to the caller.
    success = r > 0;
    return success;
}

static int dohttpproxy()
{
    // The switch values are collected in local arrays, so the proxy settings stay unchanged until
    // the host has been read and the command is allowed.
    char user[256] = "", pwd[256] = "", agent[256] = "";
    fielddesc sw{}, tx{};
    cmfdbi(&sw, FC_KEY, "HTTP proxy server host[:port] or switch", "", "", 3, KWO_SWITCH,
           xxstring, userpass, &tx);
    cmfdbi(&tx, FC_TXT, "HTTP proxy server host[:port]", "", "", 0, 0, xxstring, nullptr, nullptr);
    char *host = nullptr;
    for (;;) {
        int x = cmfdb(&sw);
        if (x == CM_MISSING) {
            qzxprintf("?Hostname required\n");
            return CM_FAILED;
        }
        if (x < 0)
            return x;
        // The text field takes the rest of the line as the host, so switches have to stand before
        // it.
        if (cmresult.fdbaddr == &tx) {
            host = cmresult.sresult;
            break;
        }
        int which = cmresult.nresult;
        char *s = nullptr;
        const char *help = which == 1 ? "Username" : which == 2 ? "Password" : "Agent";
        char *buf = which == 1 ? user : which == 2 ? pwd : agent;
        // A colon or equal sign right after the switch announces a value. A bare switch, or one
        // with nothing behind the sign, empties the buffer, which also undoes an earlier use of
        // the same switch.
        if (cmgbrk() == ':' || cmgbrk() == '=') {
            secretfield guard(which == 2);
            int y = cmfld(help, "", &s, xxstring);
            if (y < 0 && y != CM_MISSING)
                return y;
            qzstrncpy(buf, y == CM_MISSING ? "" : s, 256);
        } else {
            buf[0] = 0;
        }
    }
    if (iqsdcf) {
        memset(pwd, 0, sizeof pwd);
        success = 0;
        return 0;
    }
    // The four settings are replaced as a set. A command with just a host clears the user,
    // password and agent of an earlier one.
    makestr(&tcp_http_proxy_user, user[0] ? user : nullptr);
    makestr(&tcp_http_proxy_pwd, pwd[0] ? pwd : nullptr);
    makestr(&tcp_http_proxy_agent, agent[0] ? agent : nullptr);
    makestr(&tcp_http_proxy, host && *host ? host : nullptr);
    // The password lives on only in its setting.
    volatile char *p = pwd;
    // The pointer is volatile because a compiler may drop plain writes to an array that is not
    // read again.
    for (size_t i = 0; i < sizeof pwd; i++)
        p[i] = 0;
    success = 1;
    return 1;
}

static int dotcp()
{
    int x = cmkey(tcpopt, 11, "TCP option", "nodelay", xxstring);
    if (x < 0)
        return x;
    int v = 0, y, n = 0;
    char *s = nullptr;
    switch (x) {
    case 1:
    case 7:
        if ((y = setonoff(&v, x == 1 ? "off" : "on")) < 0)
            return y;
        if (iqsdcf)
            return success = 0;
        // NODELAY and NAGLE are opposites on one socket option: NAGLE ON calls no_delay with 0,
        // and NODELAY ON with 1.
        return sockres(no_delay(ttyfd, x == 1 ? v : !v));
    case 2:
    case 4:
        y = cmnum(x == 2 ? "Send buffer size, bytes" : "Receive buffer size, bytes", "8192", 10,
                  &n, xxstring);
        if (y < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        // Applies to the receive side alone: 52248 is still accepted, while 52249 prints the text
        // and leaves the socket as it was.
        if (x == 4 && n > 52248) {
            qzxprintf("?Warning: receive buffers larger than 52248 bytes\n");
            qzxprintf(" may not be understood by all hosts.  Performance\n");
            qzxprintf(" may suffer.\n");
            return CM_FAILED;
        }
        if (iqsdcf)
            return success = 0;
        return sockres(x == 2 ? sendbuf(ttyfd, n) : recvbuf(ttyfd, n));
    case 3: {
        int on = 0;
        if ((y = cmkey(onoff, 2, "", "on", xxstring)) < 0)
            return y;
        on = y;
        // A timeout is asked for only with ON. With OFF, or with a negative number, the socket
        // gets 0 seconds.
        if (on) {
            y = cmnum("Linger timeout in seconds", "0", 10, &n, xxstring);
            if (y < 0)
                return y;
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (iqsdcf)
            return success = 0;
        // Seconds, as the socket counts them and SHOW TCP reports them.
        return sockres(qz_linger(ttyfd, on, on && n > 0 ? n : 0));
    }
    case 5:
    case 11:
        if ((y = setonoff(&v, x == 5 ? "on" : "off")) < 0)
            return y;
        if (iqsdcf)
            return success = 0;
        return sockres(x == 5 ? keepalive(ttyfd, v) : dontroute(ttyfd, v));
    case 8:
        return setdone(setonaut(&tcp_rdns));
    case 10:
        return setdone(seton(&tcp_dns_srv));
    case 9:
        if ((y = cmtxt("preferred IP Address for TCP connections", "", &s, xxstring)) < 0)
            return y;
        if (iqsdcf)
            return success = 0;
        makestr(&tcp_address, *s ? s : nullptr);
        if (*s && !tcp_address)
            return success = 0;
        success = 1;
        return 1;
    case 13:
        return dohttpproxy();
    default:
        return CM_INVALID;
    }
}

static int donetwork()
{
    // Two tables are tried on the same field, so NETWORK TCP/IP and NETWORK TYPE TCP/IP both work.
    // A match in k1 is directory or type, and type needs one more keyword; a match in k2 is the
    // network type already.
    fielddesc k1{}, k2{};
    cmfdbi(&k1, FC_KEY, "", "tcp/ip", "", 2, 0, xxstring, netkey, &k2);
    cmfdbi(&k2, FC_KEY, "", "tcp/ip", "", nnets, 0, xxstring, netcmd, nullptr);
    int x = cmfdb(&k1);
    if (x < 0)
        return x;
    int type = cmresult.nresult;
    if (cmresult.fdbaddr == &k1) {
        if (type == 99)
            return parsdir(1);
        if ((type = cmkey(netcmd, nnets, "", "tcp/ip", xxstring)) < 0)
            return type;
    }
    // Types 11 and 15 count as external commands, which nopush forbids.
    if ((type == 11 || type == 15) && nopush) {
        qzxprintf("\n?Sorry, access to external commands is disabled\n");
        return CM_FAILED;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    nettype = type;
    if (type != 1 && type != 11 && type != 15) {
        qzxprintf("?Network type not supported\n");
        success = 0;
        return 0;
    }
    success = 1;
    return 1;
}

int setnet(int xx)
{
    char *s = nullptr;
    int y;
    switch (xx) {
    case XYTEL:
        return settel();
    case XYTELOP:
        return dotelopt();
    case XYTCP:
        return dotcp();
    case XYNET:
        return donetwork();
    case XYSSH:
        if ((y = cmkey(sshtab, 1, "", "", xxstring)) < 0)
            return y;
        // defsshcmd is offered as the default text, so the built-in command can be restored
        // without typing it out.
        if ((y = cmtxt("Command to start ssh", defsshcmd, &s, xxstring)) < 0)
            return y;
        makestr(&sshcmd, s);
        success = 1;
        return 1;
    default:
        return CM_INVALID;
    }
}

void shossh()
{
    qzxprintf("\n SSH is external.\n\n");
    qzxprintf(" ssh command: %s\n", showstring(sshcmd ? sshcmd : defsshcmd));
    qzxprintf("\n");
}
