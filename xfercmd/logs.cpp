// LOG and CLOSE of the logs.
#include "xfercmd/xfer.h"
#include "interp/commands.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/sysinit.h"
#include "sys/timers.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "core/service.h"
#include "core/options.h"

// Opens and closes the debug, packet, session, transaction and connection logs, and keeps for each
// a flag that says whether it is on and a buffer with its name. dolog parses the name and
// disposition and passes them to the opener for that log. The openers share logopen, which
// replaces whatever the channel held and fills or empties the name buffer, after which the opener
// sets the flag. doclslog goes the other way and relies on those flags to tell whether there is
// anything to close. Transaction logs with tlogfmt 2 bypass logopen and use xferlog and iqlogopen
// instead.
int pktlog = 0;

// doclslog switches on these and on CLS_READ and CLS_WRITE together, so the values must stay
// distinct from those.
enum { LOGD = 0, LOGP = 1, LOGS = 2, LOGT = 3, LOGX = 8 };

const kwentry logtab[] = {
    {"connections", LOGX, KW_HIDDEN}, {"cx", LOGX, 0},           {"debugging", LOGD, 0},
    {"packets", LOGP, 0},             {"session", LOGS, 0},      {"transactions", LOGT, 0},
    {"", 0, 0}};
// Counts the entries before the empty one that ends the table; it must change with logtab.
const int nlog = 6;

// The values are handed on unchanged as the disp argument of the openers: 1 appends, 0 starts a
// new file.
static constexpr kwentry disptb[] = {{"append", 1, 0}, {"new", 0, 0}, {"", 0, 0}};


static char pktfilbuf[4097], sesfilbuf[4097], trafilbuf[4097], diafilbuf[4097];
char *pktfil = pktfilbuf;
// debfil stays null until debopn first runs, while the other names point at their buffers from the
// start. Code that uses debfil must test it.
char *debfil = nullptr, *sesfil = sesfilbuf, *trafil = trafilbuf;
char *diafil = diafilbuf;
int dialog = 0;

static char debfilbuf[4097];

// The header a debug log opens with.
static void debheader()
{
    debug(F110, "Debug Log ", versio, 0);
    debug(F100, qzxsys, "", 0);
    if (!unm_mch[0])
        unmfill();   // opened by the pre-scan, before the system interface has taken these
    if (unm_mch[0]) {
        debug(F110, "uname machine", unm_mch, 0);
        debug(F110, "uname sysname", unm_nam, 0);
        debug(F110, "uname release", unm_rel, 0);
        debug(F110, "uname version", unm_ver, 0);
    }
    debug(F110, "build target", "linux", 0);
    char *t = nullptr;
    int saved = deblog;
    deblog = 0;   // the clock must not write records of its own into the header
    ztime(&t);
    deblog = saved;
    if (t) {
        char when[64];
        // The time is copied so that its line end can be cut off without altering the string ztime
        // handed out.
        qzstrncpy(when, t, sizeof when);
        size_t n = std::strlen(when);
        if (n && when[n - 1] == '\n')
            when[n - 1] = '\0';
        debug(F100, when, "", 0);
    }
    debug(F101, "byteorder", "", byteorder);
    if (local) {
        debug(F110, "Active connection: ", ttname, 0);
        if (!network) {
            debug(F101, "Speed", "", speed);
            debug(F110, "Parity", parnam(parity), 0);
        }
    } else {
        debug(F110, "Active connection: ", "none", 0);
    }
}

// Opens log channel n on name (a file, or "|command"): 1 open, else 0 (a failed command
// start keeps zxcmd's negative result). The name is kept in buf, emptied on failure.
static int logopen(int n, const char *name, int disp, char *buf, size_t size, bool tellcmd)
{
    // The old log on this channel is closed first, so it is gone even when the new name then fails
    // to open.
    zclose(n);
    int open;
    if (*name == '|') {
        const char *cmd = name + 1;
        // Blanks after the bar are skipped for the command only: "|  cat" runs "cat", but the name
        // kept in buf is the whole text.
        while (*cmd == ' ' || *cmd == '\t')
            cmd++;
        open = zxcmd(n, cmd);
        if (open < 1 && tellcmd)
            qzxprintf("?%s - %s\n", name, qz_errstr());
        if (open == 0)
            open = 0;
    } else {
        struct zfcb fcb {};
        fcb.dsp = disp;
        fcb.os = "";
        open = zopeno(n, name, nullptr, &fcb) > 0;
        if (!open)
            qzxprintf("?%s - %s\n", name, qz_errstr());
    }
    if (open > 0)
        qzstrncpy(buf, name, (int)size);
    else
        buf[0] = '\0';
    return open;
}

int debopn(const char *name, int disp)
{
    if (!name || !*name)
        return 0;
    // The flag is down while the channel changes hands, so that no debug record is written between
    // the old file and the new one. It must be up again before debheader, which writes through
    // debug itself.
    deblog = 0;
    debfil = debfilbuf;
    int open = logopen(ZDFILE, name, disp, debfilbuf, sizeof debfilbuf, false);
    deblog = open > 0 ? 1 : 0;
    if (deblog)
        debheader();
    return deblog;
}

int pktopn(const char *name, int disp)
{
    if (!name || !*name)
        return 0;
    pktlog = 0;
    int open = logopen(ZPFILE, name, disp, pktfilbuf, sizeof pktfilbuf, false);
    pktlog = open > 0 ? 1 : 0;
    return pktlog;
}

int sesopn(const char *name, int disp)
{
    if (!name || !*name)
        return 0;
    // The session flag is changed through setseslog, not assigned, both here and on closing; the
    // result of the second call is what the caller gets.
    tsstate = 0;
    setseslog(0);
    int open = logopen(ZSFILE, name, disp, sesfilbuf, sizeof sesfilbuf, false);
    return setseslog(open > 0 ? 1 : 0);
}

int traopn(const char *name, int disp)
{
    if (!name || !*name)
        return 0;
    if (tlogfmt == 2) {
        // This format does not open the file through ZTFILE, so a disposition of "new" is carried
        // out here by deleting an existing file.
        if (disp == 0 && zchki(name) >= 0)
            zdelet(name);
        xferlog = 1;
        qzstrncpy(trafilbuf, name, 4096);
        makestr(&xferfile, name);
        if (!iqlogopen)
            doiqlog();
        return 1;
    }
    tralog = 0;
    int open = logopen(ZTFILE, name, disp, trafilbuf, 4096, true);
    tralog = open > 0 ? 1 : 0;
    if (tlogfmt == 0) {
        trafilbuf[0] = '\0';   // the brief form keeps no name and writes no header
    } else if (tralog) {
        dotlog(6, "Transaction Log:", versio, 0);
        dotlog(4, qzxsys, "", 0);
        char *t = nullptr;
        ztime(&t);
        dotlog(4, t ? t : "", "", 0);
    }
    return tralog;
}

// With keep set the log is opened for appending whatever disp says, and its channel stays open.
// Without it the open only creates or checks the file: the channel is closed again, while dialog
// and the name stay set.
int diaopn(const char *name, int disp, int keep)
{
    if (!name || !*name)
        return 0;
    dialog = 0;
    int open = logopen(ZDIFIL, name, keep ? 1 : disp, diafilbuf, sizeof diafilbuf, false);
    dialog = open > 0 ? 1 : 0;
    if (!keep)
        zclose(ZDIFIL);
    return dialog;
}

int dolog(int x)
{
    if (inserver && isguest) {
        qzxprintf("?Anonymous log creation not allowed\n");
        return CM_FAILED;
    }
    const char *help, *dflt;
    // Declared outside the switch because dflt points into it until the file name has been parsed.
    std::string cxdefault;
    int disp = 0;
    switch (x) {
    case LOGD: help = "Name of debugging log file"; dflt = "debug.log"; break;
    case LOGP: help = "Name of packet log file"; dflt = "packet.log"; break;
    case LOGS: help = "Name of session log file"; dflt = "session.log"; break;
    case LOGT:
        help = "Name of transaction log file";
        dflt = "transact.log";
        disp = tlogfmt == 2 ? 1 : 0;
        break;
    case LOGX: {
        help = "Name of connection log file";
        const char *h = zhome();
        // The parts are joined without a separator, so a home of "/home/u/" gives
        // "/home/u/CX.LOG". A result too long for the name buffers falls back to the bare name.
        cxdefault = std::string(h ? h : "") + "CX.LOG";
        if (cxdefault.size() > 4095)
            cxdefault = "CX.LOG";
        dflt = cxdefault.c_str();
        disp = 1;
        break;
    }
    default:
        qzxprintf("\n?Unknown log designator - %d\n", x);
        return CM_INVALID;
    }
    char *s = nullptr;
    int y = cmofi(help, dflt, &s, xxstring);
    if (y < 0)
        return y;
    std::string name = s ? s : "";
    // The name to add when a directory was given: "/tmp" for the packet log becomes
    // "/tmp/packet.log". For the connection log the default is already a path, so the bare name is
    // used instead.
    const char *base = dflt;
    if (x == LOGX)
        base = "CX.LOG";
    if (!name.empty() && name[0] != '|' && isdir(name.c_str())) {
        if (name.back() != '/')
            name += '/';
        name += base;
    }
    // A full path keeps the name pointing at the same file after a change of directory. Commands
    // are left as typed, and so is a name that could not be expanded.
    if (!name.empty() && name[0] != '|') {
        char full[QZ_MAXPATH + 1];
        zfnqfp(name.c_str(), sizeof full, full);
        if (fnfp.fpath && *full)
            name = full;
    }
    qzstrncpy(line, name.c_str(), LINBUFSIZ);
    if ((y = cmkey(disptb, 2, "Disposition", disp ? "append" : "new", xxstring)) < 0)
        return y;
    disp = y;
    // Nothing has been opened or closed up to here, so a command that fails to parse leaves the
    // current logs as they were.
    if ((y = cmcfm()) < 0)
        return y;
    switch (x) {
    case LOGD: return deblog = debopn(line, disp);
    case LOGP: return pktopn(line, disp);
    case LOGS: return sesopn(line, disp);
    case LOGT: return tralog = traopn(line, disp);
    default: return dialog = diaopn(line, disp, 0);
    }
}

int doclslog(int x)
{
    switch (x) {
    case LOGD:
        if (deblog <= 0) {
            qzxprintf("?Debugging log wasn't open\n");
            return 0;
        }
        // The closing record has to be written before deblog is cleared and the channel closed.
        debug(F100, "Debug Log Closed", "", 0);
        if (debfil)
            *debfil = '\0';
        deblog = 0;
        return zclose(ZDFILE);
    case LOGP:
        if (pktlog <= 0) {
            qzxprintf("?Packet log wasn't open\n");
            return 0;
        }
        pktfilbuf[0] = '\0';
        pktlog = 0;
        return zclose(ZPFILE);
    case LOGS:
        if (seslog <= 0) {
            qzxprintf("?Session log wasn't open\n");
            return 0;
        }
        sesfilbuf[0] = '\0';
        setseslog(0);
        return zclose(ZSFILE);
    case LOGT:
        // A transaction log may be on in either form, so both flags must be off before it is
        // reported as not open.
        if (tralog <= 0 && !iqlogopen) {
            if (msgflg)
                qzxprintf("?Transaction log wasn't open\n");
            return 0;
        }
        if (iqlogopen && !inserver) {
            // traopn stores 1 in xferlog just to switch the log on, so only a larger value is
            // closed as a descriptor. In a server this log is left open.
            if (xferlog > 1)
                close(xferlog);
            xferlog = 0;
            iqlogopen = 0;
        }
        if (tralog == 0) {
            trafilbuf[0] = '\0';
            return 1;
        }
        // The brief form gets no closing line, just as traopn gives it no header.
        if (tlogfmt != 0)
            dotlog(4, "Transaction Log Closed", "", 0);
        zclose(ZTFILE);
        trafilbuf[0] = '\0';
        tralog = 0;
        return 1;
    case CLS_READ:
    case CLS_WRITE: {
        int n = x == CLS_READ ? ZRFILE : ZWFILE;
        // Closing a read or write file that is not open counts as success, whereas a log that is
        // not open returns 0.
        return chkfn(n) < 1 ? 1 : zclose(n);
    }
    case LOGX:
        if (dialog <= 0) {
            if (msgflg)
                qzxprintf("?Connection log wasn't open\n");
            return 0;
        }
        diafilbuf[0] = '\0';
        dialog = 0;
        return zclose(ZDIFIL);
    default:
        qzxprintf("\n?Unexpected log designator - %d\n", x);
        return 0;
    }
}

// "p" begins both "packet-log" and "port", and each prefix from "t" to "transaction" begins two
// names, so these have entries of their own that settle the choice.
const kwentry clstab[] = {
    {"!read", CLS_READ, KW_HIDDEN},        {"!write", CLS_WRITE, KW_HIDDEN},
    {"append-file", CLS_WRITE, KW_HIDDEN}, {"connection", CLS_CONN, 0},
    {"cx-log", LOGX, 0},                   {"debug-log", LOGD, 0},
    {"host", CLS_CONN, KW_HIDDEN},         {"line", CLS_CONN, KW_HIDDEN},
    {"p", LOGP, KW_HIDDEN | KW_ABBREV},    {"packet-log", LOGP, 0},
    {"port", CLS_CONN, KW_HIDDEN},         {"read-file", CLS_READ, 0},
    {"session-log", LOGS, 0},              {"t", LOGT, KW_HIDDEN | KW_ABBREV},
    {"tr", LOGT, KW_HIDDEN | KW_ABBREV},   {"tra", LOGT, KW_HIDDEN | KW_ABBREV},
    {"tran", LOGT, KW_HIDDEN | KW_ABBREV}, {"trans", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transa", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transac", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transact", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transacti", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transactio", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transaction", LOGT, KW_HIDDEN | KW_ABBREV},
    {"transaction-log", LOGT, 0},          {"transactions", LOGT, KW_HIDDEN},
    {"write-file", CLS_WRITE, 0},          {"", 0, 0}};
// Leaves out the empty last entry, as nlog does.
const int nclose = 27;
