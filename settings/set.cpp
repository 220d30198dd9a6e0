// SET and REMOTE SET: the parameter tables and the dispatcher that hands each
// parameter to the branch or the owner that parses and stores it.
#include "settings/set.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "ftp/ftp.h"
#include "core/options.h"
#include "core/service.h"
#include "xfercmd/xfer.h"
#include "sys/console.h"
#include <cstdlib>
#include <cstring>

int hints = 1;
int fndiags = 1;
int cmd_quoting = 1;
int xaskmore = 1, saveask = 1;
int sexpecho = 2;
int oldeval = 0;
int cmdadl = 1;

// Sorted by keyword; abbreviation rows (KW_ABBREV) stand for a later full keyword.
const kwentry prmtab[] = {
    {"alarm", XYALRM, 0},
    {"ask-timer", XYTIMER, 0},
    {"attributes", XYATTR, 0},
    {"b", XYBACK, 0x43},
    {"ba", XYBACK, 0x43},
    {"background", XYBACK, 0x40},
    {"batch", XYBACK, 0x41},
    {"baud", XYSPEE, 0x81},
    {"bell", XYBELL, 0},
    {"block-check", XYBCC, 0},
    {"browser", XYBROWSE, 0xc0},
    {"buffers", XYBUF, 0},
    {"carrier-watch", XYCARR, 0x80},
    {"case", XYCASE, 0},
    {"cd", XYCD, 0},
    {"cl", XYCLEAR, 3},
    {"cle", XYCLEAR, 3},
    {"clea", XYCLEAR, 3},
    {"clear", XYCLEAR, 3},
    {"clear-channel", XYCLEAR, 0},
    {"clearchannel", XYCLEAR, 1},
    {"close-on-disconnect", XYDISC, 0x81},
    {"cmd", XYCMD, 1},
    {"command", XYCMD, 0},
    {"con", XYQCTL, 3},
    {"console", XYCMD, 1},
    {"control-character", XYQCTL, 0},
    {"count", XYCOUN, 0},
    {"d", XYDELA, 3},
    {"de", XYDELA, 3},
    {"debug", XYDEBU, 0},
    {"default", XYDFLT, 1},
    {"delay", XYDELA, 0},
    {"destination", XYDEST, 0},
    {"di", XYDIAL, 0x83},
    {"dia", XYDIAL, 0x83},
    {"dial", XYDIAL, 0x80},
    {"disconnect", XYDISC, 0x80},
    {"duplex", XYDUPL, 0x80},
    {"editor", XYEDIT, 0x40},
    {"eof", XYEOF, 1},
    {"escape-character", XYESC, 0x80},
    {"evaluate", XYEVAL, 1},
    {"exit", XYEXIT, 0},
    {"f-ack-bug", XYFACKB, 1},
    {"f-ack-path", XYFACKP, 1},
    {"file", XYFILE, 0},
    {"fl", XYFLOW, 3},
    {"flag", XYFLAG, 0},
    {"flow-control", XYFLOW, 0},
    {"ft", XYFTP, 3},
    {"ftp", XYFTP, 0},
    {"ftp-client", XYFTPX, 0x40},
    {"function", XYFUNC, 0},
    {"get-put-remote", XYGPR, 0},
    {"handshake", XYHAND, 0},
    {"hints", XYHINTS, 0},
    {"host", XYHOST, 0x80},
    {"i", XYINPU, 3},
    {"in", XYINPU, 3},
    {"incomplete", XYIFD, 1},
    {"input", XYINPU, 0},
    {"iqs", XYIQS, 0},
    {"key", XYKEY, 0},
    {"l", XYLINE, 3},
    {"language", XYLANG, 0},
    {"line", XYLINE, 0x80},
    {"local-echo", XYLCLE, 0x81},
    {"locus", XYLOCUS, 0},
    {"login", XYLOGIN, 0x80},
    {"macro", XYMACR, 0},
    {"match", XYMATCH, 0},
    {"modem", XYMODM, 0x80},
    {"network", XYNET, 0x80},
    {"options", XYOPTS, 0},
    {"output", XYOUTP, 0},
    {"parity", XYPARI, 0},
    {"pause", XYSLEEP, 1},
    {"port", XYLINE, 0x81},
    {"pr", XYPROM, 3},
    {"prefixing", XYPREFIX, 0},
    {"printer", XYPRTR, 0},
    {"prompt", XYPROM, 0},
    {"protocol", XYPROTO, 0},
    {"q", XYQUIE, 3},
    {"q8flag", XYQ8FLG, 1},
    {"qnx-port-lock", XYQNXPL, 1},
    {"quiet", XYQUIE, 0},
    {"rec", XYRECV, 3},
    {"receive", XYRECV, 0},
    {"recv", XYRECV, 1},
    {"reliable", XYRELY, 0},
    {"rename", XYRENAME, 0},
    {"repeat", XYREPT, 0},
    {"retry-limit", XYRETR, 0},
    {"root", XYROOT, 0},
    {"script", XYSCRI, 0x80},
    {"send", XYSEND, 0},
    {"ser", XYSERV, 3},
    {"serial", XYSERIAL, 0x80},
    {"server", XYSERV, 0},
    {"session-log", XYSESS, 0x80},
    {"sexpression", XYSEXP, 1},
    {"sleep", XYSLEEP, 0},
    {"speed", XYSPEE, 0x80},
    {"ssh", XYSSH, 0},
    {"startup-file", XYINIL, 1},
    {"stop-bits", XYSTOP, 0x80},
    {"streaming", XYSTREAM, 0},
    {"suspend", XYSUSP, 0x40},
    {"syslog", XYSYSL, 1},
    {"take", XYTAKE, 0},
    {"tcp", XYTCP, 0x80},
    {"tel", XYTEL, 3},
    {"telnet", XYTEL, 0},
    {"telopt", XYTELOP, 0},
    {"temp-directory", XYTMPDIR, 0},
    {"terminal", XYTERM, 0x80},
    {"transaction-log", XYTLOG, 0},
    {"transfer", XYXFER, 0},
    {"transmit", XYXMIT, 0},
    {"unknown-char-set", XYUNCS, 0},
    {"wait", XYSLEEP, 1},
    {"wildcard-expansion", XYWILD, 0},
    {"window-size", XYWIND, 0},
    {"xfer", XYXFER, 1},
    {"xmit", XYXMIT, 1},
    {"", 0, 0}};
const int nprm = (int)(sizeof prmtab / sizeof prmtab[0]) - 1;

const kwentry rmstab[] = {
    {"attributes", XYATTR, 0}, {"block-check", XYBCC, 0}, {"file", XYFILE, 0},
    {"incomplete", XYIFD, 1},  {"match", XYMATCH, 0},     {"receive", XYRECV, 0},
    {"retry", XYRETR, 0},      {"server", XYSERV, 0},     {"transfer", XYXFER, 0},
    {"window", XYWIND, 0},     {"xfer", XYXFER, 1},       {"", 0, 0}};
const int nrms = (int)(sizeof rmstab / sizeof rmstab[0]) - 1;

int remset(int code, const char *value)
{
    char num[16];
    snprintf(num, sizeof num, "%d", code);
    sstate = setgen('S', num, value, "");
    return sstate;
}

// A parameter nobody has built: the command is confirmed and named.
static int notimpl()
{
    int y = cmcfm();
    if (y < 0)
        return y;
    char text[CMDBUFSIZ];
    qzstrncpy(text, cmdbuf, sizeof text);
    for (size_t n = strlen(text); n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ');)
        text[--n] = 0;
    qzxprintf("Not implemented - %s\n", text);
    success = 0;
    return 0;
}

int doprm(int xx, int rmsflg)
{
    int x;
    switch (xx) {
    case XYBCC: case XYDELA: case XYDUPL: case XYESC: case XYFLOW: case XYHAND:
    case XYPARI: case XYQCTL: case XYREPT: case XYRETR: case XYSPEE: case XYWIND:
    case XYBUF: case XYLCLE: case XYPREFIX: case XYRELY: case XYSTREAM: case XYCLEAR:
    case XYSTOP: case XYSERIAL: case XYDISC: case XYQ8FLG: case XYFACKB: case XYFACKP:
    case XYQNXPL: case XYCARR:
        return setline(xx, rmsflg);
    case XYNET: case XYTEL: case XYTCP: case XYSSH: case XYTELOP:
        return setnet(xx);
    case XYFILE:
        return setfil(rmsflg);
    case XYINPU:
        return setinp();
    case XYLINE: case XYHOST:
        return setlin(xx, 1, 0);
    case XYMODM:
        return setmodem();
    case XYSEND: case XYRECV:
        return setsr(xx, rmsflg);
    case XYTERM:
        x = settrm();
        success = x > 0;
        return x;
    case XYATTR:
        return setat(rmsflg);
    case XYKEY:
        return dosetkey();
    case XYXMIT:
        return setxmit();
    case XYDIAL:
        return setdial(-1);
    case XYDFLT:
        return docd(XXCWD);
    case XYBELL:
        x = setbell();
        if (x > 0)
            success = 1;
        return x;
    case XYPROTO:
        return setproto();
    case XYDEST:
        return setdest();
    case XYIQS:
        return setiqs();
    case XYROOT:
        return dochroot();
    case XYFTP:
        return dosetftp();
    case XYRENAME:
        return setrename();
    case XYFTPX:
        return notimpl();
    default:
        return setprogram(xx, rmsflg);
    }
}

const char *gfmode(int mode, int upper)
{
    if (mode)
        return upper ? "BINARY" : "binary";
    return upper ? "TEXT" : "text";
}
