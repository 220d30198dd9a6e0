// SET of the command language (command line, prompt, macros, command files,
// counters, evaluation), of transfers as a whole (TRANSFER, SERVER, INCOMPLETE,
// MATCH) and of program-wide settings (debugging, exit, printer, editor, logs).
#include "settings/set.h"
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cstdlib>
#include <cctype>
#include <cstring>

// Holds the program-wide settings and the SET parsers that change them, from the command language
// through transfers and server behaviour to logs, printer and editor. setprogram chooses by
// command code: short commands are parsed in its switch, longer ones in a function of their own.
// Parse codes are negative and passed up unchanged, and success records the outcome. Where rmsflg
// is honoured, the same parsing serves REMOTE SET: the value goes out through remset and the local
// setting stays as it is. Some settings are kept per command level, in arrays indexed by cmdlvl.
int srvping = 1;
int matchdot = 0;
int nopush = 0;
int nolocal = 0;
// Cancellation is on, by character 3 (Control-C), which has to come three times. SET TRANSFER
// CANCELLATION changes these three together.
int xfrcan = 1, xfrchr = 3, xfrnum = 3;
int sexpmaxdep = QZ_SEXPDEPTH, sexptrunc = 0;
int srvdis = 1;
char *x_user = nullptr, *x_passwd = nullptr, *x_acct = nullptr;
// Set by SET SERVER LOGIN: 1 when a user name was given and 0 when it was cleared.
int x_login = 0;
int secho = 0;
int ooflag = 0;
int outesc = 1;
int pacing = 0;
int asktimer = 0;
int noprinter = 0;
char *editor = nullptr, *editopts = nullptr, *browser = nullptr, *browsopts = nullptr;
// Room for one separator character and the ending null; settlog refuses longer separators.
char tlogsep[2] = ",";
int sessft = 0, slogts = 0;
int unkcs = 1;
char *tempdir = nullptr;
int xfrbel = 1, xfrint = 1, whereflg = 1;
char *xfrmsg = nullptr;
int tslevel = 0;
int xitwarn = 1;

static const kwentry scmdtab[] = {
    {"autodownload", 11, 0}, {"bytesize", 0, 0}, {"cbreak", 14, KW_HIDDEN},
    {"doublequoting", 13, 0}, {"error-display", 16, 0}, {"height", 5, 0},
    {"interruption", 10, 0}, {"more-prompting", 9, 0}, {"quoting", 3, 0},
    {"recall-buffer-size", 1, 0}, {"retry", 2, 0}, {"width", 6, 0}, {"", 0, 0}};
// msg and xlation are hidden second names for message and translation and carry the same values.
static const kwentry tstab[] = {
    {"bell", 8, 0},          {"cancellation", 0, 0}, {"character-set", 1, 0},
    {"crc-calculation", 7, 0}, {"display", 5, 0},    {"interruption", 10, 0},
    {"locking-shift", 2, 0}, {"message", 12, 0},     {"mode", 4, 0},
    {"msg", 12, KW_HIDDEN},  {"pipes", 9, 0},        {"protocol", 3, 0},
    {"report", 13, 0},       {"slow-start", 6, 0},   {"translation", 11, 0},
    {"xlation", 11, KW_HIDDEN}, {"", 0, 0}};
// The part of tstab that REMOTE SET may use. The values must equal those in tstab, because both
// tables lead into the same switch in setxfer.
static const kwentry rtstab[] = {{"character-set", 1, 0}, {"mode", 4, 0}, {"", 0, 0}};
const kwentry xfrmtab[] = {{"automatic", 0, 0}, {"manual", 1, 0}, {"", 0, 0}};
static const kwentry lstab[] = {{"forced", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry srvtab[] = {{"cd-message", 5, 0}, {"display", 1, 0},  {"get-path", 3, 0},
                                 {"idle-timeout", 2, 0}, {"keepalive", 6, 0}, {"login", 4, 0},
                                 {"timeout", 0, 0},    {"", 0, 0}};
static const kwentry cdmsg[] = {{"file", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry dbgtab[] = {{"linelength", 4, KW_HIDDEN}, {"off", 0, 0}, {"on", 1, 0},
                                 {"session", 2, 0}, {"timestamps", 3, 0}, {"", 0, 0}};
static const kwentry xittab[] = {{"hangup", 3, 0}, {"on-disconnect", 2, 0}, {"status", 0, 0},
                                 {"warning", 1, 0}, {"", 0, 0}};
static const kwentry xitwtab[] = {{"always", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry smactab[] = {{"echo", 0, 0}, {"error", 1, 0}, {"", 0, 0}};
// The hidden off and on let TAKE be followed directly by the state, without the word echo;
// setprogram turns 2 and 3 back into 0 and 1.
static const kwentry taktab[] = {{"echo", 0, 0}, {"error", 1, 0}, {"off", 2, KW_HIDDEN},
                                 {"on", 3, KW_HIDDEN}, {"", 0, 0}};
static const kwentry scrtab[] = {{"echo", 0, 0}, {"", 0, 0}};
static const kwentry optstab[] = {{"delete", 7, 0}, {"directory", 8, 0}, {"purge", 198, 0},
                                  {"type", 38, 0}, {"", 0, 0}};
static const kwentry oldnew[] = {{"new", 0, 0}, {"old", 1, 0}, {"", 0, 0}};
static const kwentry syslogtab[] = {
    {"all", 8, 0},         {"commands", 7, 0},    {"connection", 3, 0}, {"debug", 9, 0},
    {"dial", 2, 0},        {"file-access", 6, 0}, {"file-create", 5, 0}, {"login", 1, 0},
    {"none", 0, 0},        {"protocol", 4, 0},    {"", 0, 0}};
static const kwentry sexptab[] = {{"depth-limit", 1, 0}, {"echo-result", 0, 0},
                                  {"truncate-all-results", 2, 0}, {"", 0, 0}};
static const kwentry gprtab[] = {{"auto", 2, 0}, {"ftp", 1, 0}, {"quenzo", 0, 0}, {"", 0, 0}};
static const kwentry locustab[] = {{"auto", 2, 0}, {"local", 1, 0}, {"remote", 0, 0}, {"", 0, 0}};
static const kwentry cdtab[] = {{"home", 2, 0}, {"message", 0, 0}, {"path", 1, 0}, {"", 0, 0}};
const kwentry eoftab[] = {{"ctrl-z", 1, 0}, {"length", 0, 0}, {"noctrl-z", 0, KW_HIDDEN},
                          {"", 0, 0}};
static const kwentry vbtab[] = {{"brief", 0, 0}, {"ftp", 2, 0}, {"verbose", 1, 0}, {"", 0, 0}};
static const kwentry functab[] = {{"diagnostics", 0, 0}, {"error", 1, 0}, {"", 0, 0}};
static const kwentry sleeptab[] = {{"cancellation", 0, 0}, {"", 0, 0}};
// Two settings share this table: off and on go to wildena, quenzo and shell to wildxpand. setwild
// divides them at 2.
static const kwentry wildtab[] = {{"off", 0, 0}, {"on", 1, 0}, {"quenzo", 2, 0}, {"shell", 3, 0},
                                  {"", 0, 0}};
static const kwentry wdottab[] = {{"/match-dot-files", 1, 0}, {"/no-match-dot-files", 0, 0},
                                  {"", 0, 0}};
static const kwentry ifdtab[] = {{"discard", 0, 0}, {"keep", 1, 0}, {"", 0, 0}};
const kwentry ifdatab[] = {{"auto", 2, 0}, {"discard", 0, 0}, {"keep", 1, 0}, {"", 0, 0}};
static const kwentry matchtab[] = {{"dotfile", 2, 0}, {"fifo", 1, 0}, {"", 0, 0}};
// 999 is no file type of its own: setprogram splits it into type 0 (text) plus the timestamp flag
// slogts.
static const kwentry sftyptab[] = {{"ascii", 0, KW_HIDDEN}, {"binary", 1, 0}, {"debug", 99, 0},
                                 {"text", 0, 0}, {"timestamped-text", 999, 0}, {"", 0, 0}};
static const kwentry outptab[] = {{"pacing", 0, 0}, {"special-escapes", 1, 0}, {"", 0, 0}};
static const kwentry logintab[] = {{"password", 1, KW_HIDDEN}, {"prompt", 2, KW_HIDDEN},
                                   {"userid", 0, 0}, {"", 0, 0}};




// One keyword, confirmed, into *prm.


static int setcommand()
{
    int x = cmkey(scmdtab, kwrows(scmdtab), "", "", xxstring);
    if (x < 0)
        return x;
    int n = 0, y;
    switch (x) {
    case 0:
        // Here 0 is handed back as well as a parse code, so the mask changes only after a valid
        // size.
        if ((y = setbytesize("bytesize for command characters, 7 or 8", "7", &n)) <= 0)
            return y;
        // The mask keeps 7 or 8 bits of a command character: with 7, the code 0xE9 becomes 0x69.
        cmdmsk = n == 7 ? 0x7F : 0xFF;
        success = 1;
        return 1;
    case 1:
        if ((y = cmnum("maximum number of commands in recall buffer", "10", 10, &n, xxstring)) < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        success = cmrini(n) >= 0;
        return 1;
    case 2:
        return setdone(seton(&cm_retry));
    case 3: {
        int v = 0;
        if ((y = seton(&v)) < 0)
            return y;
        // Three things have to agree: the parser's own switch, the remembered cmd_quoting, and
        // xxstring, the evaluator handed to most field reads. With quoting off it is null, so
        // those fields are taken literally.
        cmdsquo(v);
        cmd_quoting = v;
        xxstring = v ? zzstring : nullptr;
        success = 1;
        return 1;
    }
    case 5:
        // The displays take their margins off the size: a negative one counts as 0, as
        // a size far below it would wrap there.
        return setdone(numfloor(&cmd_rows, "Command screen height, rows", "24", 0, 1024));
    case 6:
        return setdone(numfloor(&cmd_cols, "Command screen width, characters", "80", 0, 1024));
    case 16:
        return setdone(setnumber(&cmd_err, "Error message verbosity level, 0-3", "1", 3));
    case 9:
        // saveask follows xaskmore only after a completed command, so that the two do not drift
        // apart on a parse error.
        if ((y = seton(&xaskmore)) > 0) {
            saveask = xaskmore;
            success = 1;
        }
        return y;
    case 10:
        return setdone(seton(&cmdint));
    case 11:
        return setdone(seton(&cmdadl));
    case 13:
        return setdone(seton(&dblquo));
    case 14:
        if ((y = cmcfm()) < 0)
            return y;
        concb((char)escape);
        success = 1;
        return 1;
    default:
        return CM_INVALID;
    }
}

static int setprompt()
{
    // Four bytes above PROMPTSIZ leave room for the braces and the ending null.
    char dflt[PROMPTSIZ + 4];
    // The current prompt is offered in braces so that a space at its end is part of the default:
    // "go> " becomes "{go> }", and brstrip removes the braces again.
    snprintf(dflt, sizeof dflt, "{%s}", inserver && iqprompt ? iqprompt : cmprxx);
    char *s = nullptr;
    // No evaluator is passed, so variables in the text are not replaced here and reach cmsetp as
    // typed.
    int y = cmtxt("Program's command prompt", dflt, &s, nullptr);
    if (y < 0)
        return y;
    s = brstrip(s);
    cmsetp(s);
    success = 1;
    return 1;
}

static int xfercharset(int rmsflg)
{
    int x = cmkey(tcstab, ntcs, "", "transparent", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    // The other side gets the character set's designator and not our table index. The range test
    // guards the lookup, and a set without a designator is sent as an empty string.
    if (rmsflg) {
        const char *d = x >= 0 && x < MAXTCSETS && tcsinfo[x].designator ? tcsinfo[x].designator : "";
        return remset(405, d);
    }
    tcharset = x;
    // Character set 0 stands for no translation; choosing another one switches translation on.
    xfrxla = tslevel = x != 0;
    // The file character set follows the transfer set only while s_cset is 0 and the table holds
    // an entry above 49 for it; otherwise fcharset stays.
    if (xfrxla && s_cset == 0 && x < MAXTCSETS && axcset[x] > 49)
        fcharset = axcset[x];
    setxlatype(tcharset, fcharset);
    tcs_save = -1;
    success = 1;
    return 1;
}

static int setxfer(int rmsflg)
{
    // t is a plain pointer, so kwrows cannot take the number of rows from an array size here; each
    // table needs its blank end row.
    const kwentry *t = rmsflg ? rtstab : tstab;
    int x = cmkey(t, kwrows(t), "", "character-set", xxstring);
    if (x < 0)
        return x;
    int y, n = 0;
    char *s = nullptr;
    switch (x) {
    case 0: {
        int on = cmkey(onoff, 2, "", "", xxstring);
        if (on < 0)
            return on;
        if (!on) {
            if ((y = cmcfm()) < 0)
                return y;
            xfrcan = 0;
            success = 1;
            return 1;
        }
        int c = 0;
        if ((y = cmnum("ASCII code for cancellation character", "3", 10, &c, xxstring)) < 0)
            return y;
        // Printable characters are refused, as they could turn up in ordinary typing: 65 fails,
        // while 3 and 127 pass.
        if (c > 31 && c != 127) {
            qzxprintf("Cancel character must be 0-31 or 127\n");
            return CM_FAILED;
        }
        if ((y = cmnum("How many required to cause cancellation", "2", 10, &n, xxstring)) < 0)
            return y;
        if (n < 2) {
            qzxprintf("Number must be 2 or greater\n");
            return CM_FAILED;
        }
        if ((y = cmcfm()) < 0)
            return y;
        // The three values are stored together after the confirmation, so a command that fails
        // halfway leaves the old cancellation rule whole.
        xfrcan = 1;
        xfrchr = c;
        xfrnum = n;
        success = 1;
        return 1;
    }
    case 1:
        return xfercharset(rmsflg);
    case 2:
        if ((x = cmkey(lstab, 3, "", "on", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        // on gives lscapr 1 and lscapu 0, off gives 0 and 0, and forced gives 0 and 2. Forced thus
        // does not count as on in lscapr.
        lscapr = x == 1;
        lscapu = x == 2 ? 2 : 0;
        success = 1;
        return 1;
    case 3:
        if (inserver) {
            qzxprintf("?Sorry, only Quenzo protocol is available\n");
            return CM_FAILED;
        }
        return setproto();
    case 4:
        if ((x = cmkey(xfrmtab, 2, "", "automatic", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        if (rmsflg)
            return remset(410, x ? "1" : "0");
        // Both variables are set, so that the mode in use and the general one start out equal.
        xfermode = g_xfermode = x;
        success = 1;
        return 1;
    case 5:
        return doxdis(1);
    case 6:
        return setdone(seton(&slostart));
    case 7:
        return setdone(seton(&docrc));
    case 8:
        return setdone(seton(&xfrbel));
    case 10:
        return setdone(seton(&xfrint));
    case 11:
        return setdone(seton(&xfrxla));
    case 13:
        return setdone(seton(&whereflg));
    case 9:
        // Refused before the on or off is read, so the command stops here whatever follows it.
        if (nopush) {
            qzxprintf("Sorry, access to pipes is disabled\n");
            return CM_FAILED;
        }
        return setdone(seton(&usepipes));
    case 12:
        if ((y = cmtxt("Prompt string", "", &s, xxstring)) < 0)
            return y;
        makestr(&xfrmsg, *s ? s : nullptr);
        success = 1;
        return 1;
    default:
        return CM_INVALID;
    }
}

// The CD messages of one side (bit 1 the server's, bit 2 CD's own): ON, OFF, or the
// files to show; an empty list turns both off.
static int cdmessage(int bit)
{
    int x = cmkey(cdmsg, 3, "", "", xxstring);
    if (x < 0)
        return x;
    char *s = nullptr;
    int y;
    if (x == 2) {
        if ((y = cmtxt("Name of file", "", &s, nullptr)) < 0)
            return y;
        // An empty name clears the bits of both sides, whichever of the two commands was given. A
        // list of names leaves the bits alone and replaces the files, at most eight; the old
        // entries are freed first so that a shorter list leaves none behind.
        if (!*s) {
            srvcdmsg = 0;
        } else {
            makestr(&cdmsgstr, s);
            for (int i = 0; i < 8; i++)
                makestr(&cdmsgfile[i], nullptr);
            makelist(cdmsgstr, cdmsgfile, 8);
        }
    } else {
        if ((y = cmcfm()) < 0)
            return y;
        // Changes one side's bit and keeps the other's. With srvcdmsg 3 and bit 1, OFF computes 3
        // & 2 and leaves 2; ON then gives 2 | 1, which is 3 again.
        srvcdmsg = x ? (srvcdmsg | bit) : (srvcdmsg & (3 - bit));
    }
    success = 1;
    return 1;
}

static int setserver(int rmsflg)
{
    int x = cmkey(srvtab, kwrows(srvtab), "", "", xxstring);
    if (x < 0)
        return x;
    int y, n = 0;
    switch (x) {
    case 0:
        if ((y = cmnum("Interval for server NAKs, 0 = none", "0", 10, &n, xxstring)) < 0)
            return y;
        if (n < 0) {
            qzxprintf("\n?Specify a positive number, or 0 for no server NAKs\n");
            return 0;
        }
        if ((y = cmcfm()) < 0)
            return y;
        if (rmsflg)
            return remset(404, qzitoa(n));
        // The NAK interval and the idle timeout exclude each other: setting one puts the other at
        // 0, here and in the idle-timeout case. A negative interval is an error, whereas a
        // negative idle time counts as 0.
        srvtim = n;
        srvidl = 0;
        success = 1;
        return 1;
    case 2:
        if ((y = cmnum("Number of seconds, or 0 for no idle timeout", "0", 10, &n, xxstring)) < 0)
            return y;
        if (n < 0)
            n = 0;
        if ((y = cmcfm()) < 0)
            return y;
        srvidl = n;
        srvtim = 0;
        success = 1;
        return 1;
    case 1:
        return setdone(seton(&srvdis));
    case 6:
        return setdone(seton(&srvping));
    case 3:
        return parsdir(2);
    case 4: {
        // 256 characters and the ending null for each field. The fields start empty, so those not
        // given are cleared below.
        char f[3][257] = {"", "", ""};
        const char *help[3] = {"User name", "Password", "Account"};
        for (int i = 0; i < 3; i++) {
            char *s = nullptr;
            {
                // The guard is bound to this block and is active just for the password, the second
                // field; it ends before the result is checked.
                secretfield guard(i == 1);
                y = cmfld(help[i], "", &s, xxstring);
            }
            // A missing field ends the list. LOGIN with nothing behind it therefore clears user,
            // password and account and sets x_login to 0.
            if (y == CM_MISSING)
                break;
            if (y < 0)
                return y;
            if (strlen(s) > 256) {
                qzxprintf("\"%s\" - too long, %d max\n", s, 256);
                return CM_FAILED;
            }
            qzstrncpy(f[i], s, sizeof f[i]);
        }
        if ((y = cmcfm()) < 0)
            return y;
        makestr(&x_user, f[0][0] ? f[0] : nullptr);
        makestr(&x_passwd, f[1][0] ? f[1] : nullptr);
        makestr(&x_acct, f[2][0] ? f[2] : nullptr);
        memset(f[1], 0, sizeof f[1]);
        x_login = x_user != nullptr;
        // New login data cancels a login made with the old data.
        x_logged = 0;
        success = 1;
        return 1;
    }
    case 5: {
        // REMOTE SET takes a plain on or off here; the choice of files in cdmessage is for the
        // local command.
        if (rmsflg) {
            int v = 0;
            if ((y = seton(&v)) < 0)
                return y;
            return remset(420, v ? "1" : "0");
        }
        return cdmessage(1);
    }
    default:
        return CM_INVALID;
    }
}

static int setcd()
{
    int x = cmkey(cdtab, 3, "", "", xxstring);
    if (x < 0)
        return x;
    char *s = nullptr;
    int y;
    switch (x) {
    case 1:
        if ((y = cmtxt("CD PATH string", "", &s, xxstring)) < 0)
            return y;
        makestr(&qzcdpath, *s ? s : nullptr);
        success = 1;
        return 1;
    case 2:
        // The default comes from zhome, so pressing Return at this field keeps the directory it
        // reports.
        if ((y = cmdir("Directory name", zhome(), &s, xxstring)) < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        makestr(&myhome, s);
        success = 1;
        return 1;
    case 0:
        return cdmessage(2);
    default:
        return CM_INVALID;
    }
}

static int setdebug()
{
    int x = cmkey(dbgtab, kwrows(dbgtab), "", "", xxstring);
    if (x < 0)
        return x;
    // This case and the next read a value of their own and confirm it there, so they have to leave
    // before the shared cmcfm.
    if (x == 3)
        return setdone(seton(&debtim));
    int y, n = 0;
    if (x == 4) {
        y = cmnum("Max length for debug log strings", "", 10, &n, xxstring);
        return setdone(setnum(&debxlen, n, y, -1));
    }
    if ((y = cmcfm()) < 0)
        return y;
    if (inserver && isguest)
        return setdisabled();
    switch (x) {
    case 1:
        // Any result of debopn that is not positive counts as failure and is returned as 0.
        success = debopn("debug.log", 0) > 0;
        return success;
    case 0:
        // OFF ends both forms of debugging: the session output and, if one is open, the log file.
        setdebses(0);
        if (deblog)
            doclslog(0);
        success = 1;
        return 1;
    case 2:
        setdebses(1);
        success = 1;
        return 1;
    default:
        return CM_INVALID;
    }
}

static int setexit()
{
    int x = cmkey(xittab, 4, "", "", xxstring);
    if (x < 0)
        return x;
    int y, n = 0;
    switch (x) {
    case 0:
        y = cmnum("EXIT status code", "", 10, &n, xxstring);
        return setdone(setnum(&xitsta, n, y, -1));
    case 1:
        if ((x = cmkey(xitwtab, 3, "", "on", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        setexitwarn(x);
        success = 1;
        return 1;
    case 2:
        // tn_exit is kept equal to exitonclose, and changes only when the command was completed.
        if ((y = seton(&exitonclose)) > 0) {
            tn_exit = exitonclose;
            success = 1;
        }
        return y;
    case 3:
        return setdone(seton(&exithangup));
    default:
        return CM_INVALID;
    }
}

static int setalarmcmd()
{
    int n = 0;
    // x_ifnum is set for this one read and restored before the result is used, so a failure cannot
    // leave it changed for later number fields.
    int save = x_ifnum;
    x_ifnum = 1;
    int y = cmnum("Seconds from now, or time of day as hh:mm:ss", "0", 10, &n, xxstring);
    x_ifnum = save;
    long secs = n;
    // Not a number, but perhaps a time of day: the rejected word is still in atmbuf and is tried
    // as one before an error is given.
    if (y == CM_INVALID) {
        long t = tod2sec(atmbuf);
        if (t < 0) {
            qzxprintf("?Number, expression, or time of day required\n");
            return CM_FAILED;
        }
        char *now = nullptr;
        ztime(&now);
        long cur = 0;
        // Reads hh:mm:ss at positions 11 to 18 of a date string such as "Thu Jan  1 12:34:56 1970"
        // and turns it into seconds since midnight: 43200 + 2040 + 56 = 45296.
        if (now && strlen(now) >= 19)
            cur = ((now[11] - '0') * 10 + now[12] - '0') * 3600L +
                  ((now[14] - '0') * 10 + now[15] - '0') * 60L + (now[17] - '0') * 10 + now[18] - '0';
        // A time already past today means tomorrow. At 23:00 (82800), 01:00 (3600) becomes 90000,
        // and the alarm is set 7200 seconds ahead.
        if (t < cur)
            t += 86400L;
        secs = t - cur;
    } else if (y < 0) {
        return y;
    }
    // Can be true only for a number typed by the user, because a time of day has been moved
    // forward above.
    if (secs < 0) {
        qzxprintf("?Alarm time is in the past.\n");
        return CM_FAILED;
    }
    if ((y = cmcfm()) < 0)
        return y;
    return setdone(setalarm(secs));
}

static int setprinter()
{
    char *s = nullptr;
    int y = cmofi("Printer or file name", "|lpr", &s, xxstring);
    if (y < 0)
        return y;
    if (y == 2) {
        qzxprintf("?Directory names not allowed\n");
        return CM_FAILED;
    }
    while (*s == ' ')
        s++;
    // The name is kept in an array of its own, as it is still needed after the confirmation has
    // used the parser again.
    char name[4096];
    qzstrncpy(name, s, sizeof name);
    if ((y = cmcfm()) < 0)
        return y;
    // In the server, guests may not do this, and other users need the en_pri bit for the present
    // mode: 1 when local, 2 when remote.
    if (inserver && (isguest || !(en_pri & (local ? 1 : 2)))) {
        qzxprintf("Sorry, printing disabled\r\n");
        success = 0;
        return 0;
    }
    char *p = name;
    // A leading bar means a command to pipe to: "| lpr -h" gives printpipe 1 and the name "lpr
    // -h". A bar alone names no command, so printpipe becomes 0 and the old printer name stays.
    if (*p == '|') {
        p++;
        while (*p == ' ')
            p++;
        printpipe = *p != 0;
        if (printpipe)
            noprinter = 0;
    } else {
        printpipe = 0;
    }
    if (*p) {
        makestr(&printername, p);
        if (!printername) {
            qzxprintf("?Memory allocation failure\n");
            return CM_FAILED;
        }
    }
    if (!printpipe && *p && zchko(p) < 0) {
        qzxprintf("?Access denied - %s\n", p);
        return CM_FAILED;
    }
    success = 1;
    return 1;
}

static int seteditor(int xx)
{
    bool ed = xx == XYEDIT;
    if (inserver)
        return setdisabled();
    char *s = nullptr, *o = nullptr;
    int wild = 0, y;
    // The editor defaults to the one already set and then to the EDITOR variable. The browser has
    // no such variable here, so its default is the present setting or nothing.
    const char *dflt = ed ? (editor ? editor : getenv("EDITOR")) : (browser ? browser : "");
    if (!dflt)
        dflt = "";
    // With a PATH, a bare program name can be looked up there; without one, the user is asked for
    // the full path.
    if (getenv("PATH"))
        y = cmifip(ed ? "Name of preferred editor" : "Name of preferred browser", dflt, &s, &wild,
                   0, getenv("PATH"), xxstring);
    else
        y = cmifi(ed ? "Full path of preferred editor" : "Full path of preferred browser", dflt, &s,
                  &wild, xxstring);
    // No name is a valid answer: it clears the program and its options further down.
    if (y == CM_MISSING)
        s = nullptr;
    else if (y < 0)
        return y;
    if (wild) {
        qzxprintf("?A single file please\n");
        return CM_INVALID;
    }
    char name[4097] = "";
    // The name is copied because the options are read next, through the same parser.
    if (s)
        qzstrncpy(name, s, sizeof name);
    if ((y = cmtxt(ed ? "editor command-line options" : "browser command-line options", "", &o,
                   xxstring)) < 0)
        return y;
    if (apcblocked(0)) {
        success = 0;
        return 0;
    }
    char **prog = ed ? &editor : &browser, **opts = ed ? &editopts : &browsopts;
    if (!name[0]) {
        makestr(prog, nullptr);
        makestr(opts, nullptr);
    } else {
        char full[4097];
        // The full path is stored, so that the setting still holds after a change of directory. If
        // none could be made, the name is used as typed.
        zfnqfp(name, sizeof full, full);
        if (!full[0])
            qzstrncpy(full, name, sizeof full);
        makestr(prog, full);
        char op[129];
        qzstrncpy(op, o, sizeof op);
        makestr(opts, op);
    }
    success = 1;
    return 1;
}

static int settlog()
{
    int x = cmkey(vbtab, 3, "", "verbose", xxstring);
    if (x < 0)
        return x;
    int y;
    if (x == 0) {
        char *s = nullptr;
        if ((y = cmfld("field separator", ",", &s, xxstring)) < 0)
            return y;
        // Braces are removed first, so a separator such as a space can be given as { } and still
        // counts as one character.
        s = brstrip(s);
        if (strlen(s) != 1) {
            qzxprintf("?A single character, please.\n");
            return CM_FAILED;
        }
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have for codes above 127.
        if (isalnum((unsigned char)*s)) {
            qzxprintf("?A non-alphanumeric character, please.\n");
            return CM_FAILED;
        }
        tlogsep[0] = *s;
        tlogsep[1] = 0;
    }
    if ((y = cmcfm()) < 0)
        return y;
    if (inserver && isguest)
        return setdisabled();
    if (apcblocked(0)) {
        success = 0;
        return 0;
    }
    tlogfmt = x;
    success = 1;
    return 1;
}

static int setlogin()
{
    int x = cmkey(logintab, 3, "value for login script", "userid", xxstring);
    if (x < 0)
        return x;
    // Quoting is switched off for the password alone, so that backslashes in it stay as typed, but
    // it is restored on every path before the result is tested.
    int save = cmdgquo();
    if (x == 1)
        cmdsquo(0);
    char *s = nullptr;
    int y;
    {
        secretfield guard(x == 1);
        y = cmtxt("text", "", &s, nullptr);
    }
    cmdsquo(save);
    if (y < 0)
        return y;
    // Login values cannot be set in the server. The text has been read by now, so the rest of the
    // command line is used up.
    if (inserver) {
        success = 0;
        return 0;
    }
    s = brstrip(s);
    if (strlen(s) > 63) {
        qzxprintf("Sorry, too long\n");
        return CM_FAILED;
    }
    switch (x) {
    case 0:
        qzstrncpy(uidget(), s, UIDBUFLEN);
        sl_uid_saved = 0;
        break;
    case 1:
        qzstrncpy(pwbuf, s, PWBUFL + 1);
        // pwflg is raised only for a password with text in it; an empty one just empties the
        // buffer.
        if (*s) {
            pwflg = 1;
            pwcrypt = 0;
        }
        break;
    case 2:
        qzstrncpy(prmbuf, s, PWBUFL + 1);
        break;
    }
    success = 1;
    return 1;
}

static int setwild()
{
    int x = cmkey(wildtab, 4, "Wildcard expansion option", "on", xxstring);
    if (x < 0)
        return x;
    // Without a switch, the default applies and matchdot is set to 0. WILDCARD ON by itself thus
    // also undoes an earlier choice to match dot files.
    int z = cmkey(wdottab, 2, "whether to match filenames that start with \".\"",
                  "/no-match-dot-files", xxstring);
    if (z < 0)
        return z;
    int y = cmcfm();
    if (y < 0)
        return y;
    // With nopush, only OFF is allowed, and neither the expansion nor the dot-file setting
    // changes.
    if (x != 0 && nopush) {
        qzxprintf("Shell expansion is disabled\n");
        success = 0;
        return 0;
    }
    // OFF and ON leave the kind of expansion alone, and QUENZO (0) or SHELL (1) choose the kind
    // without switching expansion on or off.
    if (x < 2)
        wildena = x;
    else
        wildxpand = x == 3;
    matchdot = z;
    success = 1;
    return 1;
}

static int setmatch(int rmsflg)
{
    int x = cmkey(matchtab, 2, "", "", xxstring);
    if (x < 0)
        return x;
    int v = 0;
    int y = seton(&v);
    if (y < 0)
        return y;
    if (rmsflg)
        return remset(x == 1 ? 331 : 330, v ? "1" : "0");
    if (x == 1) {
        matchfifo = v;
    } else {
        matchdot = v;
        // Resets dir_dots to -1 whenever the dot-file rule is set here, so an earlier value of it
        // does not outlast the change.
        dir_dots = -1;
    }
    success = 1;
    return 1;
}

static int setsexp()
{
    int x = cmkey(sexptab, 3, "", "", xxstring);
    if (x < 0)
        return x;
    int y, n = 0;
    switch (x) {
    case 1:
        y = cmnum("Maximum recursion depth", "1000", 10, &n, xxstring);
        return setdone(setnum(&sexpmaxdep, n, y, -1));
    case 0:
        return setdone(setkwd(ooatab, kwrows(ooatab), "", "automatic", &sexpecho));
    case 2:
        return setdone(seton(&sexptrunc));
    default:
        return CM_INVALID;
    }
}

static int setoptions()
{
    int x = cmkey(optstab, 4, "for command", "", xxstring);
    if (x < 0)
        return x;
    switch (x) {
    case 7:
        return setdelopts();
    case 8:
        return setdiropts();
    case 38:
        return settypopts();
    case 198:
        return setpurgopts();
    default:
        return CM_INVALID;
    }
}

static int setlocuscmd()
{
    int x = 0;
    int y = setdone(setkwd(locustab, kwrows(locustab), "", "auto", &x));
    if (y < 0)
        return y;
    // auto hands the choice to the program. A fixed locus turns that off first, then sets local
    // (1) or remote (0).
    if (x == 2) {
        setautolocus(1);
    } else {
        setautolocus(0);
        setlocus(x, 1);
    }
    return 1;
}

static int setlanguage()
{
    int x = cmkey(lngtab, nlng, "", "none", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    // The keyword value is a language id, while language holds an index into langs, so the entry
    // has to be searched for. The error below is reached only if lngtab names an id that langs
    // does not have.
    for (int i = 0; i < nlangs; i++) {
        if (langs[i].id == x) {
            language = i;
            success = 1;
            return 1;
        }
    }
    qzxprintf("?internal error, sorry\n");
    success = 0;
    return 0;
}

int setprogram(int xx, int rmsflg)
{
    int x, y, n = 0;
    char *s = nullptr;
    switch (xx) {
    case XYCMD:
        return setcommand();
    case XYPROM:
        return setprompt();
    case XYXFER:
        return setxfer(rmsflg);
    case XYSERV:
        return setserver(rmsflg);
    case XYCD:
        return setcd();
    case XYDEBU:
        return setdebug();
    case XYEXIT:
        return setexit();
    case XYMACR:
        if ((x = cmkey(smactab, 2, "", "", xxstring)) < 0)
            return x;
        // Echo is one setting for the program, but the error rule is stored for the current
        // command level, so each level keeps its own. TAKE, below, works in the same way.
        return setdone(seton(x == 0 ? &mecho : &merror[cmdlvl]));
    case XYTAKE:
        if ((x = cmkey(taktab, 4, "", "", xxstring)) < 0)
            return x;
        if (x >= 2) {
            if ((y = cmcfm()) < 0)
                return y;
            techo = x == 3;
            success = 1;
            return 1;
        }
        return setdone(seton(x == 0 ? &techo : &takerr[cmdlvl]));
    case XYSCRI:
        if ((x = cmkey(scrtab, 1, "", "echo", xxstring)) < 0)
            return x;
        return setdone(seton(&secho));
    case XYCASE:
        return setdone(seton(&inpcas[cmdlvl]));
    case XYQUIE:
        if ((y = seton(&quiet)) > 0) {
            // The new value is also noted for this command level, after a completed command only.
            xquiet[cmdlvl] = quiet;
            success = 1;
        }
        return y;
    case XYFLAG:
        return setdone(seton(&ooflag));
    case XYHINTS:
        return setdone(seton(&hints));
    case XYSUSP:
        return setdone(seton(&xsuspend));
    case XYFUNC:
        if ((x = cmkey(functab, 2, "", "diagnostics", xxstring)) < 0)
            return x;
        return setdone(seton(x == 0 ? &fndiags : &fnerror));
    case XYSLEEP:
        if ((x = cmkey(sleeptab, 1, "", "", xxstring)) < 0)
            return x;
        return setdone(seton(&sleepcan));
    case XYOUTP:
        if ((x = cmkey(outptab, 2, "", "pacing", xxstring)) < 0)
            return x;
        if (x == 1)
            return setdone(seton(&outesc));
        return setdone(numfloor(&pacing, "Milliseconds to pause between each OUTPUT character", "100",
                                0, 16383));
    case XYCOUN:
        // A parse failure still goes through setnum, with n as a dummy target, so the counter of
        // this level is not touched.
        if ((y = cmnum("Positive number", "0", 10, &n, xxstring)) < 0)
            return setnum(&n, n, y, 10000);
        if (n < 0) {
            if ((y = cmcfm()) < 0)
                return y;
            qzxprintf("?A positive number, please\n");
            return 0;
        }
        debug(F101, "XYCOUN: z", "", n);
        y = setnum(&count[cmdlvl], n, y, 10000);
        success = y > 0;
        return y;
    case XYTIMER:
        return setdone(setnumber(&asktimer, "Time limit for ASK command, seconds", "0", 86400));
    case XYALRM:
        return setalarmcmd();
    case XYBACK: {
        int v = 0;
        if ((y = seton(&v)) < 0)
            return y;
        // Both variables get the value before bgchk runs; its result becomes success, while the
        // return value is the one from seton.
        backgrd = bgset = v;
        success = 1;
        success = bgchk();
        return y;
    }
    case XYPRTR:
        return setprinter();
    case XYEDIT:
    case XYBROWSE:
        return seteditor(xx);
    case XYEOF:
        return setdone(setkwd(eoftab, kwrows(eoftab), "end-of-file detection method", "", &eofmethod));
    case XYTLOG:
        return settlog();
    case XYSYSL:
        if ((x = cmkey(syslogtab, kwrows(syslogtab), "", "", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        if (inserver && iqsdcf)
            return setdisabled();
        if (apcblocked(0)) {
            success = 0;
            return 0;
        }
        qzxsyslog = x;
        success = 1;
        return 1;
    case XYSESS:
        if ((x = cmkey(sftyptab, kwrows(sftyptab), "type of file", "text", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        // TIMESTAMPED-TEXT gives type 0 with timestamps on. Any other type switches the timestamps
        // off again.
        sessft = x == 999 ? 0 : x;
        slogts = x == 999;
        success = 1;
        return 1;
    case XYINIL:
        if ((y = setdone(setkwd(ifdtab, 2, "", "discard", &n))) < 0)
            return y;
        // The sense is turned round: discard is 0 in ifdtab and makes the delete flag true, keep
        // is 1 and makes it false.
        DeleteStartupFile = n == 0;
        return 1;
    case XYUNCS:
        return setdone(setkwd(ifdtab, kwrows(ifdtab), "", "discard", &unkcs));
    case XYLANG:
        return setlanguage();
    case XYLOGIN:
        return setlogin();
    case XYTMPDIR:
        y = cmdir("Name of temporary directory", "", &s, xxstring);
        if (y == CM_MISSING)
            s = nullptr;
        else if (y < 0)
            return y;
        else {
            // The directory name is copied before cmcfm runs the parser again, and s then points
            // at the copy.
            char dir[4096];
            qzstrncpy(dir, s, sizeof dir);
            s = dir;
            if ((y = cmcfm()) < 0)
                return y;
            makestr(&tempdir, *s ? s : nullptr);
            return tempdir != nullptr;
        }
        if ((y = cmcfm()) < 0)
            return y;
        makestr(&tempdir, nullptr);
        return 0;
    case XYWILD:
        return setwild();
    case XYIFD:
        if ((x = cmkey(ifdatab, 3, "", "auto", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        // The value itself is sent, so the other side must use the same numbers: 0 discard, 1
        // keep, 2 auto.
        if (rmsflg)
            return remset(310, qzitoa(x));
        keep = x;
        success = 1;
        return 1;
    case XYMATCH:
        return setmatch(rmsflg);
    case XYGPR:
        return setdone(setkwd(gprtab, kwrows(gprtab), "", "quenzo", &ftpget));
    case XYLOCUS:
        return setlocuscmd();
    case XYOPTS:
        return setoptions();
    case XYEVAL:
        return setdone(setkwd(oldnew, kwrows(oldnew), "", "", &oldeval));
    case XYSEXP:
        return setsexp();
    default:
        return CM_INVALID;
    }
}
