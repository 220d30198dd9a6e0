// CONNECT and CQ: the switches, the triggers of one session, and doconect, which runs
// sessions and between them the commands a host or an autodownload left in apcbuf.
#include "conn/terminal.h"
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include <cstdio>
#include <cstring>
#include <string>

char *g_tt_trigger[TTTRIGGERS] = {};

namespace {

enum { CONN_QUIETLY = 3, CONN_TRIGGER = 5 };
constexpr kwentry conntab[] = {
    {"/quietly", CONN_QUIETLY, 0}, {"/trigger", CONN_TRIGGER, KW_ARG}, {"", 0, 0}};
constexpr int nconntab = 2;

const char *const csmsg[] = {
    "\r\nEnter Client/Server Mode...  Use:\r\n\r\n",
    " REMOTE LOGIN <user> <password> to log in to the server if necessary.\r\n",
    " SEND and GET for file transfer.\r\n",
    " REMOTE commands for file management.\r\n",
    " FINISH to terminate Client/Server mode.\r\n",
    " BYE to terminate and close connection.\r\n",
    " REMOTE HELP for additional information.\r\n\r\n",
};

void showcs()
{
    for (const char *s : csmsg)
        qzxprintf("%s", s);
}

bool lineup() { return ttchk() >= 0; }

// This side's own-option start announced or withdrawn to follow autodownload.
void iqsannounce(bool istn)
{
    if (!istn || !telopt_states[TELOPT_QUENZO].me)
        return;
    int started = telopt_states[TELOPT_QUENZO].sb.xfer.me_start;
    if (autodl && !started)
        tn_siqs(IQS_START);
    else if (!autodl && started)
        tn_siqs(IQS_STOP);
}

void gone_exit()
{
    if (exitonclose || (network && tn_exit))
        doexit(0, xitsta);
}

} // namespace

int doxconn(int cx)
{
    if (!tt_trigger[0] || !*tt_trigger[0])
        for (int i = 1; i < TTTRIGGERS; i++)
            makestr(&tt_trigger[i], nullptr);
    for (int i = 0; i < TTTRIGGERS; i++)
        makestr(&g_tt_trigger[i], tt_trigger[i]);
    makestr(&triggerval, nullptr);
    int quietly = cx == XXCQ;
    std::string trig;
    bool havetrig = false;
    int r;
    for (;;) {
        fielddesc sw{}, cf{};
        cmfdbi(&sw, FC_KEY, "Switch", "", "", nconntab, KWO_SWITCH, xxstring, conntab, &cf);
        cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
        int x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_NOALT || x == CM_INVALID) {
                qzxprintf("?No switches match - \"%s\"\n", atmbuf ? atmbuf : "");
                resconn();
                return CM_FAILED;
            }
            resconn();
            return x;
        }
        if (cmresult.fcode == FC_CFM)
            break;
        if (cmresult.fcode != FC_KEY) {
            qzxprintf("?Unexpected function code: %d\n", cmresult.fcode);
            resconn();
            return CM_FAILED;
        }
        int v = cmresult.nresult;
        int brk = cmgbrk();
        bool hasarg = brk == ':' || brk == '=';
        if ((cmresult.kwflags & KW_ARG) && !hasarg) {
            qzxprintf("?This switch requires an argument\n");
            resconn();
            return CM_FAILED;
        }
        if (!(cmresult.kwflags & KW_ARG) && hasarg) {
            qzxprintf("?This switch does not take arguments\n");
            resconn();
            return CM_FAILED;
        }
        switch (v) {
        case CONN_QUIETLY:
            quietly = 1;
            break;
        case CONN_TRIGGER: {
            char *s = nullptr;
            int y = cmfld("String (enclose in braces if it contains spaces)", "", &s, xxstring);
            if (y == CM_MISSING || (y >= 0 && (!s || !*s))) {
                qzxprintf("?String required\n");
                resconn();
                return CM_FAILED;
            }
            if (y < 0) {
                resconn();
                return y;
            }
            trig = s;
            havetrig = true;
            break;
        }
        default:
            qzxprintf("?Unexpected switch value - %d\n", v);
            resconn();
            return CM_FAILED;
        }
    }
    if (cmdlvl > 0)
        prepop();
    if (havetrig) {
        for (int i = 0; i < TTTRIGGERS; i++)
            makestr(&tt_trigger[i], nullptr);
        makelist(trig.c_str(), tt_trigger, TTTRIGGERS);
    }
    for (auto &m : tt_trmatch)
        m = nullptr;
    makestr(&triggerval, nullptr);
    r = doconect(quietly, 0);
    if (ttchk() < 0)
        dologend();
    resconn();
    success = r > 0;
    return r;
}

int doconect(int q, int)
{
    if (inserver) {
        if (!q)
            qzxprintf("?Sorry, IQSD cannot CONNECT.\r\n");
        success = 0;
        return 0;
    }
    bool istn = local ? telnetline() : sstelnet != 0;
    int qsave = quiet;
    if (!quiet && q >= 0)
        quiet = q;
    conres();
    std::memset(qsbuf, 0, sizeof qsbuf);
    const auto &opt = telopt_states[TELOPT_QUENZO];
    int result = 0;
    if (istn && opt.u && opt.sb.xfer.u_start && lineup() && !tcp_incoming &&
        iqs_wait(IQS_REQ_STOP, 0) == 0) {
        if (!quiet)
            showcs();
        quiet = qsave;
        concb((char)escape);
        setint();
        what = W_COMMAND;
        return 0;
    }
    iqsannounce(istn);
    result = conect();
    if (istn && opt.u && opt.sb.xfer.u_start && !tcp_incoming && !quiet && lineup())
        showcs();
    quiet = qsave;
    if (!lineup() && ((network && tn_exit) || exitonclose))
        doexit(0, xitsta);
    concb((char)escape);
    setint();
    while (result > 0 && (apcactive == 2 || (apcactive == 1 && apcstatus))) {
        if (mlook(mactab, "_apc_commands", nmac) < 0) {
            debug(F110, "doconect host command", apcbuf ? apcbuf : "", 0);
            domac("_apc_commands", apcbuf ? apcbuf : "", cmdstk[cmdlvl].ccflgs | 1);
            delmac("_apc_commands", 1);
        }
        if (!apcactive)
            break;
        if (apcactive == 2 && !xferstat && adl_err) {
            apcactive = 0;
            break;
        }
        if (!quiet && q >= 0)
            quiet = q;
        conres();
        std::memset(qsbuf, 0, sizeof qsbuf);
        if (istn && telopt_states[TELOPT_QUENZO].me && !opt.sb.xfer.me_start && autodl &&
            !apcactive)
            tn_siqs(IQS_START);
        result = conect();
        quiet = qsave;
        if (!lineup()) {
            concb((char)escape);
            gone_exit();
            break;
        }
    }
    concb((char)escape);
    setint();
    what = W_COMMAND;
    return result;
}

// The transfer set that carries text between the remote and the local terminal
// sets: picked by the sets' families, Latin-1 when nothing more particular fits.
int gettcs(int cs1, int cs2)
{
    auto fam = [](int cs) { return cs >= 0 && cs <= MAXFCSETS ? fcsinfo[cs].family : AL_TRANSP; };
    auto latin2 = [](int cs) { return cs == 15 || cs == 20 || cs == 43 || cs == 44; };
    auto latin9 = [](int cs) { return cs == FC_9LATIN || cs == 39; };
    if (fam(cs1) == AL_JAPAN || fam(cs2) == AL_JAPAN)
        return TC_TRANSP;
    if (fam(cs2) == AL_CYRIL)   // only the local set decides Cyrillic
        return TC_CYRILL;
    if (fam(cs1) == AL_HEBREW || fam(cs2) == AL_HEBREW)
        return TC_HEBREW;
    if (fam(cs1) == AL_GREEK || fam(cs2) == AL_GREEK)
        return TC_GREEK;
    if (latin2(cs1) || latin2(cs2))
        return TC_2LATIN;
    if (latin9(cs1) || latin9(cs2))
        return TC_9LATIN;
    return TC_1LATIN;
}
