// Connection, dialing and script command front ends.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "interp/vars.h"
#include "conn/dial.h"
#include "core/logs.h"
#include "core/options.h"
#include "ftp/ftp.h"
#include "sys/line.h"
#include "conn/terminal.h"
#include "net/telnet.h"
#include "net/tcp.h"
#include "settings/set.h"
#include <cerrno>
#include <climits>
#include <cstring>
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"
#include "sys/files.h"
#include "proto/protocol.h"
#include "charset/charsets.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


// CLOSE: the connection, or a log or the READ/WRITE file.
int docmd_close(int)
{
    int x = cmkey(clstab, nclose, "\"CONNECTION\", or log or file to close", "connection",
                  xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?You must say which file or log\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (x == CLS_CONN) {
        y = clsconnx(0);
        if (y < 1) {
            if (msgflg)
                qzxprintf("?Connection was not open\n");
            return success = 0;
        }
        whyclosed = 1;
        return success = 1;
    }
    success = doclslog(x) == 1;
    return success;
}

// ---------------------------------------------------------------- INPUT, MINPUT, REINPUT

// The switch just parsed was given a value with ":" or "=".
static bool swarggiven()
{
    int brk = cmgbrk();
    return brk == ':' || brk == '=';
}

static const kwentry inputsw[] = {{"/clear", INPSW_CLR, 0},
                                  {"/count", INPSW_COU, KW_ARG},
                                  {"/nomatch", INPSW_NOM, 0},
                                  {"/nowrap", INPSW_NOW, 0},
                                  {"", 0, 0}};
static const int ninputsw = sizeof inputsw / sizeof inputsw[0] - 1;

// The strings of the last INPUT-class command, null-terminated, and their pattern marks.
static char *inpms[MINPMAX + 1];
static int inppat[MINPMAX + 1];
static int nms = 0;

static void addms(const char *s, int pat)
{
    if (nms >= MINPMAX || !s || !*s)
        return;
    makestr(&inpms[nms], s);
    inppat[nms++] = pat;
}

int docmd_input(int cx)
{
    for (int i = 0; i <= MINPMAX; i++) {
        std::free(inpms[i]);
        inpms[i] = nullptr;
        inppat[i] = 0;
    }
    nms = 0;
    int count = 0, flags = 0;
    long timo = 0;
    char dflt[24];
    snprintf(dflt, sizeof dflt, "%d", indef);
    const char *help = cx == XXREI ? "Timeout in seconds (ignored)"
                                   : "Seconds to wait for input,\n or time of day hh:mm:ss, or switch";
    for (;;) {
        fielddesc sw, nf, wf;
        cmfdbi(&wf, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
        // 64-bit, so that a number too big is refused here, not read as a time of day
        cmfdbi(&nf, FC_NUW, help, dflt, "", 10, 0, xxstring, nullptr, &wf);
        cmfdbi(&sw, FC_KEY, help, dflt, "", ninputsw, KWO_SWITCH, xxstring, inputsw, &nf);
        int x = cmfdb(cx == XXREI ? &nf : &sw);
        if (x == CM_MISSING) {
            qzxprintf("?Syntax error in INPUT-class command\n");
            return CM_FAILED;
        }
        if (x < 0)
            return x;
        if (cmresult.fcode == FC_KEY) {
            int v = cmresult.nresult;
            bool hasarg = swarggiven();
            if (hasarg && !(cmresult.kwflags & KW_ARG)) {
                qzxprintf("?This switch does not take an argument\n");
                return CM_FAILED;
            }
            if (v == INPSW_COU) {
                if (!hasarg) {
                    qzxprintf("?This switch requires an argument\n");
                    return CM_FAILED;
                }
                if ((x = cmnum("Number of bytes to read", "", 10, &count, xxstring)) < 0)
                    return x == CM_MISSING ? CM_INVALID : x;
            }
            flags |= v;
            continue;
        }
        if (cmresult.fcode == FC_NUW) {
            int t = 0;
            if (cmnumfit(cmresult.wresult, &t) < 0)
                return CM_FAILED;
            timo = t;
            if (inscale != 1.0) {
                double d = t * inscale;
                timo = d >= INT_MAX ? INT_MAX : d <= INT_MIN ? INT_MIN : (long)d;
            }
        } else if (cmresult.fcode == FC_FLD) {
            timo = untiltod(cmresult.sresult);
            if (timo < 0) {
                qzxprintf("?Number, expression, or time of day required\n");
                return CM_FAILED;
            }
        } else {
            qzxprintf("?Internal error\n");
            return CM_FAILED;
        }
        break;
    }
    if (cx == XXMINP) {
        int savkeep = keepallchars;
        keepallchars = 1;
        for (int n = 0; n < MINPMAX; n++) {
            char *s = nullptr;
            int x = cmfld("String or pattern", "", &s, xxstring);
            if (x == CM_MISSING)
                break;
            if (x < 0) {
                keepallchars = savkeep;
                return x;
            }
            if (isjoin) {
                qz_split *sp = qzsplit(1, 0, s, " \t\r\n\001\002\003\004\005\006\007\010\013\014"
                                               "\016\017\020\021\022\023\024\025\026\027\030\031"
                                               "\032\033\034\035\036\037",
                                      nullptr, 0, 0, 0);
                for (int i = 1; sp && i <= sp->count; i++)
                    addms(sp->words[i], 0);
            } else {
                addms(brstrip(s), itsapattern);
            }
        }
        keepallchars = savkeep;
        int x = cmcfm();
        if (x < 0)
            return x;
    } else if (flags & INPSW_COU) {
        int x = cmcfm();
        if (x < 0)
            return x;
    } else {
        char *s = nullptr;
        int x = cmtxt("Material to be input", "", &s, xxstring);
        if (x < 0)
            return x;
        int pat = itsapattern;
        if (s && *s) {
            makestr(&inpms[0], brstrip(s));
            inppat[0] = pat;
            nms = 1;
        }
    }
    if (count > 0 && nms > 0) {
        std::free(inpms[0]);
        for (int i = 0; i < nms; i++) {
            inpms[i] = inpms[i + 1];
            inppat[i] = inppat[i + 1];
        }
        inpms[--nms] = nullptr;
    }
    int itimo = timo > INT_MAX ? INT_MAX : (int)timo;   // a time of day may be far off
    if (cx == XXREI) {
        success = doreinp(itimo, inpms[0] ? inpms[0] : "", inppat[0]);
    } else {
        i_active = 1;
        success = doinput(itimo, inpms, inppat, flags, count);
        i_active = 0;
    }
    if (intime[cmdlvl] && !success) {
        popclvl();
        if (pflag && cmdlvl == 0)
            qzxprintf(cx == XXINP    ? "?INPUT timed out\n"
                      : cx == XXMINP ? "?MINPUT timed out\n"
                                     : "?REINPUT failed\n");
    }
    return success;
}

// ---------------------------------------------------------------- OUTPUT, LINEOUT

constexpr int OUTBUFL = 32774;

int docmd_output(int cx)
{
    char *s = nullptr;
    int x = cmtxt("Text to be output", "", &s, nullptr);
    if (x < 0)
        return x;
    debug(F110, "OUTPUT 1", s, 0);
    s = brstrip(s);
    std::string text = s ? s : "";
    if (cmdgquo()) {
        // The sender's own escapes survive evaluation with one more backslash.
        std::string q;
        for (size_t i = 0; i < text.size(); i++) {
            q += text[i];
            if (text[i] == '\\' && i + 1 < text.size() && std::strchr("BLNbln\\", text[i + 1]))
                q += '\\';
        }
        debug(F110, "OUTPUT 2", q.c_str(), 0);
        std::vector<char> buf(OUTBUFL);
        char *p = buf.data();
        int room = OUTBUFL;
        if (zzstring(q.c_str(), &p, &room) < 0) {
            success = 0;
            return 0;
        }
        text.assign(buf.data(), (size_t)(p - buf.data()));
        debug(F110, "OUTPUT 3", text.c_str(), 0);
    }
    debug(F110, "OUTPUT 4", text.c_str(), 0);
    return success = dooutput(text.c_str(), cx);
}

// ---------------------------------------------------------------- TRANSMIT

enum { XMIT_BIN = 1, XMIT_TXT = 2, XMIT_CMD = 3, XMIT_TRN = 4, XMIT_NOW = 7, XMIT_NOE = 8 };
static const kwentry xmitsw[] = {{"/binary", XMIT_BIN, 0},
                                 {"/command", XMIT_CMD, KW_HIDDEN | KW_SYSTEM},
                                 {"/noecho", XMIT_NOE, 0},
                                 {"/nowait", XMIT_NOW, 0},
                                 {"/pipe", XMIT_CMD, 0},
                                 {"/text", XMIT_TXT, 0},
                                 {"/transparent", XMIT_TRN, 0},
                                 {"", 0, 0}};
static const int nxmitsw = sizeof xmitsw / sizeof xmitsw[0] - 1;

int docmd_transmit(int)
{
    int binary = 0, xlate = 1, nowait = 0, pipe = 0, echo = xmitx, mode = 0;
    std::string what;
    for (;;) {
        fielddesc sw, fi, tx;
        cmfdbi(&tx, FC_TXT, "Command", "", "", 0, 0, xxstring, nullptr, nullptr);
        cmfdbi(&fi, FC_IFI, "File to transmit", "", "", 0, 0, xxstring, nullptr, nullptr);
        cmfdbi(&sw, FC_KEY, pipe ? "Command, or switch" : "Filename, or switch", "", "", nxmitsw,
               KWO_SWITCH, xxstring, xmitsw, pipe ? &tx : &fi);
        int x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_MISSING && pipe) {
                qzxprintf("?Sorry, a command to send from is required\n");
                return CM_FAILED;
            }
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            if (cmresult.fcode == FC_IFI && cmresult.nresult) {
                qzxprintf("?Only a single file may be transmitted\n");
                return CM_FAILED;
            }
            what = cmresult.sresult ? cmresult.sresult : "";
            break;
        }
        if (swarggiven()) {
            qzxprintf("?This switch does not take an argument\n");
            return CM_FAILED;
        }
        switch (cmresult.nresult) {
        case XMIT_BIN: binary = 1; xlate = 0; mode = 1; break;
        case XMIT_TXT: binary = 0; xlate = !tcs_transp; mode = 1; break;
        case XMIT_TRN: binary = 0; xlate = 0; mode = 1; break;
        case XMIT_CMD:
            if (nopush) {
                qzxprintf("?Sorry, system command access is disabled\n");
                return CM_FAILED;
            }
            pipe = 1;
            break;
        case XMIT_NOW: nowait = 1; break;
        case XMIT_NOE: echo = 0; break;
        default: break;
        }
    }
    if (pipe) {
        std::vector<char> cmd(what.begin(), what.end());
        cmd.push_back('\0');
        what = brstrip(cmd.data());
        if (what.empty()) {
            qzxprintf("?Sorry, a command to send from is required\n");
            return CM_FAILED;
        }
    } else {
        int x = cmcfm();
        if (x < 0)
            return x;
        char full[QZ_MAXPATH + 1];
        if (zfnqfp(what.c_str(), sizeof full, full))
            what = full;
        if (!mode && (filepeek || patterns) && scanfile(what.c_str(), nullptr, nscanfile) == 5) {
            binary = 1;
            xlate = 0;
        }
    }
    pipesend = pipe;
    success = transmit(what.c_str(), nowait ? 0 : (char)xmitp, xlate && xfrxla, binary, echo) == 1;
    pipesend = 0;
    return success;
}

// ---------------------------------------------------------------- SCRIPT

int docmd_script(int)
{
    char *s = nullptr;
    int x = cmtxt("expect-send expect-send ...", "", &s, xxstring);
    if (x < 0)
        return x;
    return success = dologin(s);
}

// The DIAL family; a completed call goes on into the terminal session as SET DIAL
// CONNECT says.
int docmd_dial(int cx)
{
    int x = dodial(cx);
    debug(F101, "dodial returns", "", x);
    if ((cx == XXDIAL || cx == XXRED || cx == XXANSW) && x > 0 && dialsta != 11 && dialcon > 0) {
        if (dialcon == 1 || (dialcon == 2 && xcmdsrc == 0 && !backgrd))
            x = doconect(dialcq, 0);
        if (ttchk() < 0)
            dologend();
    }
    return success = x;
}

// HANGUP: the modem by command, else the line's DTR.
int docmd_hangup(int)
{
    int y = cmcfm();
    if (y < 0)
        return y;
    if (ftpget == 1 || (ftpget == 2 && !local && ftpisconnected()))
        return success = ftpbye();
    int x = mdmhup();
    debug(F101, "HANGUP mdmup", "", x);
    if (x < 1) {
        int t = tthang();
        debug(F101, "HANGUP tthang", "", t);
        x = t > -1;
    }
    dialsta = -1;
    whyclosed = 1;
    ttchk();
    dologend();
    success = x;
    if (x)
        haveline = 0;
    return x;
}

// TELNET, IQSD, RLOGIN, PIPE, PTY and SSH: SET HOST with the network type and protocol
// of the command; a failure leaves the ones in force before.
int docmd_netopen(int cx)
{
    // the type a direct PIPE, PTY or SSH replaced is the one to keep
    if (netsave > -1) {
        nettype = netsave;
        netsave = -1;
    }
    int savnet = nettype, savproto = ttnproto;
    bool cmdline = cx == XXPIPE || cx == XXPTY || cx == XXSSH;   // runs a local command
    if (cx == XXPIPE || cx == XXPTY) {
        nettype = cx == XXPIPE ? 11 : 15;
    } else if (cx != XXSSH) {
        nettype = 1;
        ttnproto = cx == XXIQSD ? 7 : cx == XXRLOG ? 6 : 1;
    }
    errno = 0;
    int x = setlin(cx == XXSSH ? (int)XXSSH : (int)XYHOST, 0, 1);
    if (cmdline ? x < 0 : x < 1) {
        if (cx == XXSSH) {
            if (!errno)
                return x;
            qzxprintf("?%s\n", std::strerror(errno));
        }
        nettype = savnet;
        ttnproto = savproto;
        success = 0;
    }
    didsetlin++;
    if (cmdline)
        netsave = savnet;
    return x;
}

void resconn()
{
    for (int i = 0; i < TTTRIGGERS; i++)
        makestr(&tt_trigger[i], g_tt_trigger[i]);
}

// ---------------------------------------------------------------- TELOPT

// Telnet commands and options by name, for sending one by hand.
static const kwentry telcmd[] = {
    {"abort", 238, 0}, {"ao", 245, 0},   {"ayt", 246, 0},  {"brk", 243, 0}, {"dmark", 242, 0},
    {"do", TN_DO, 0},  {"dont", TN_DONT, 0}, {"ec", 247, 0}, {"el", 248, 0}, {"eof", 236, 0},
    {"eor", 239, 0},   {"ga", 249, 0},   {"ip", 244, 0},   {"nop", TN_NOP, 0}, {"sak", 200, 0},
    {"sb", TN_SB, 0},  {"susp", 237, 0}, {"will", TN_WILL, 0}, {"wont", TN_WONT, 0},
    {"", 0, 0}};
static const int ntelcmd = (int)(sizeof telcmd / sizeof telcmd[0]) - 1;
static const kwentry tnopts[] = {
    {"binary", 0, 0},          {"com-port-control", 44, 0}, {"echo", 1, 0},
    {"logout", 18, 0},         {"naws", 31, 0},             {"new-environment", 39, 0},
    {"quenzo", TELOPT_QUENZO, 0}, {"send-location", 23, 0}, {"sga", 3, 0},
    {"terminal-type", 24, 0},  {"ttype", 24, KW_HIDDEN},    {"xdisploc", 35, 0},
    {"", 0, 0}};
static const int ntnopts = (int)(sizeof tnopts / sizeof tnopts[0]) - 1;

// TELOPT: one Telnet command or option request, sent by hand; in remote mode its bytes
// are shown in hex instead.
int docmd_telopt(int)
{
    int cmd = cmkey(telcmd, ntelcmd, "TELNET command", "", xxstring);
    if (cmd < 0)
        return cmd;
    success = 0;
    int opt = 0;
    if (cmd == TN_SB || (cmd >= TN_WILL && cmd <= TN_DONT)) {
        if ((opt = cmkey(tnopts, ntnopts, "TELNET option", "", xxstring)) < 0)
            return opt;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    if (cmd == TN_SB) {
        if (opt != 31 || !local)
            return 0;
        telopt_state &t = telopt(opt);
        t.sb.naws.x = t.sb.naws.y = 0;   // so that the size goes out again
        return success = tn_snaws() >= 0;
    }
    if (cmd >= TN_WILL && cmd <= TN_DONT) {
        telopt_state &t = telopt(opt);
        unsigned char *pending = cmd == TN_WILL   ? &t.unanswered_will
                                 : cmd == TN_WONT ? &t.unanswered_wont
                                 : cmd == TN_DO   ? &t.unanswered_do
                                                  : &t.unanswered_dont;
        if (*pending)
            return 0;
        if (local) {
            if (tn_sopt(cmd, opt) < 0)
                return success;
            success = 1;
        } else {
            qzxprintf("ff%02x%02x\n", cmd, opt);
            success = 1;
        }
        if (cmd == TN_WILL || cmd == TN_DO || t.me)
            *pending = 1;
        // the answers come on a Telnet line: ours, or the client's when serving Telnet
        if ((local ? telnetline() : sstelnet) && tn_wait("XXTELOP") < 0) {
            tn_push();
            success = 0;
        }
        return success;
    }
    if (!local) {
        qzxprintf("ff%02x\n", cmd);
        return success = 1;
    }
    if (!telnetline())
        return 0;
    unsigned char b[2] = {TN_IAC, (unsigned char)cmd};
    success = ttol(b, 2) >= 0;
    if (tn_tracing()) {
        qzmakmsg(tn_msg, sizeof tn_msg, "TELNET SENT ", telcmd_name(cmd), nullptr, nullptr);
        debug(F100, tn_msg, "", 0);
        if (tn_deb || debses)
            tn_debug(tn_msg);
    }
    return success;
}
