// Output, screen and status commands.
#include "settings/show.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "cmd/dates.h"
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/logs.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/help.h"
#include "xfercmd/xfer.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ECHO prints the text and a line end; XECHO prints it alone, in double quotes
// when command quoting is off.
int docmd_echo(int cx)
{
    char *s = nullptr;
    int x = cmtxt("Text to be echoed", "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    if (cx == XXXECH) {
        if (x == 1)
            qzxprintf("\"%s\"", s);
        else
            qzxprintf("%s", s);
        std::fflush(stdout);
    } else if (!(fndiags && !fnsuccess)) {
        qzxprintf("%s\n", s);
    }
    return success = 1;
}

int docmd_void(int)
{
    char *s = nullptr;
    int x = cmtxt("Text", "", &s, xxstring);
    if (x < 0)
        return x;
    return success = 1;
}

int docmd_status(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf(" %s\n", success ? "SUCCESS" : "FAILURE");
    return 0;
}

// SUCCEED and FAIL.
int docmd_succeed(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    return success = (cx == XXSUCC);
}

// ---------------------------------------------------------------- APC, WRITE, BEEP

int docmd_apc(int)
{
    char *s = nullptr;
    int x = cmtxt("Application Program Command text", "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    if (local) {
        std::string seq = "\033_";
        seq += s;
        seq += "\033\\";
        if (seq.size() > 32772) {
            qzxprintf("?Too long\n");
            return CM_FAILED;
        }
        return success = dooutput(seq.c_str(), XXAPC);
    }
    qzxprintf("%c_%s%c\\", 27, s, 27);
    std::fflush(stdout);
    return success = 1;
}

static const kwentry writab[] = {
    {"append-file", 6, KW_HIDDEN},  {"debug-log", 0, 0},          {"error", 7, 0},
    {"file", 6, 0},                 {"packet-log", 1, 0},         {"screen", 4, 0},
    {"session-log", 2, 0},          {"sys$output", 4, KW_HIDDEN}, {"t", 3, 3},
    {"tr", 3, 3},                   {"tra", 3, 3},                {"tran", 3, 3},
    {"trans", 3, 3},                {"transa", 3, 3},             {"transac", 3, 3},
    {"transact", 3, 3},             {"transacti", 3, 3},          {"transactio", 3, 3},
    {"transaction", 3, 3},          {"transaction-log", 3, 0},    {"transactions", 3, KW_HIDDEN},
    {"", 0, 0}};
static const int nwri = sizeof writab / sizeof writab[0] - 1;

// WRITE and WRITELN: the text to a log, the WRITE file, the screen or standard error.
int docmd_write(int cx)
{
    int dest = cmkey(writab, nwri, "to file or log", "", xxstring);
    if (dest == CM_MISSING) {
        qzxprintf("?Write to what?\n");
        return CM_MISSING;
    }
    if (dest < 0)
        return dest;
    char *s = nullptr;
    int x = cmtxt("text", "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    bool nl = cx == XXWRL;
    static const int channel[] = {4, 6, 7, 5, -1, -1, 10};
    switch (dest) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6: {
        int n = channel[dest];
        if (chkfn(n) < 1) {
            qzxprintf("?File or log not open\n");
            return success = 0;
        }
        int r = nl ? zsoutl(n, s) : zsout(n, s);
        if (r < 0)
            qzxprintf("?Write error\n");
        return success = r == 0;
    }
    case 4:
        qzxprintf(nl ? "%s\n" : "%s", s);
        return success = 1;
    case 7:
        std::fprintf(stderr, nl ? "%s\n" : "%s", s);
        std::fflush(stderr);
        return success = 1;
    default: return CM_INVALID;
    }
}

int docmd_beep(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (tt_bell)
        qzxprintf("\a");
    return 0;
}

// ---------------------------------------------------------------- the screen

int docmd_cls(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    return success = qz_cls() >= 0;
}

static const kwentry scntab[] = {{"clear", 0, 0}, {"cleol", 1, 0}, {"move-to", 2, 0}, {"", 0, 0}};

int docmd_screen(int)
{
    int op = cmkey(scntab, 3, "screen action", "", xxstring);
    if (op < 0)
        return op;
    int row = 0, col = 1, x;
    if (op == 2) {
        if ((x = cmnum("Row (1-based)", "", 10, &row, xxstring)) < 0)
            return x;
        if ((x = cmnum("Column (1-based)", "1", 10, &col, xxstring)) < 0)
            return x;
    }
    if ((x = cmcfm()) < 0)
        return x;
    switch (op) {
    case 0: return success = qz_cls() >= 0;
    case 1: return success = qz_cleol() >= 0;
    default:
        if (row < 1 || col < 1) {
            qzxprintf("?Row and Column must be 1 or greater\n");
            return CM_FAILED;
        }
        if (cmd_rows > 0 && row > cmd_rows)
            row = cmd_rows;
        if (cmd_cols > 0 && col > cmd_cols)
            col = cmd_cols;
        return success = qz_curpos(row, col) >= 0;
    }
}

static const kwentry clrtab[] = {
    {"alarm", 256, 0},          {"apc", 128, 0},           {"binary-patterns", 1024, 0},
    {"both", 3, KW_HIDDEN},     {"device", 1, 3},          {"device-and-input", 3, 0},
    {"device-buffer", 1, 0},    {"dial-status", 32, 0},    {"input-buffer", 2, 0},
    {"keyboard-buffer", 4096, 0}, {"send-list", 64, 0},    {"screen", 2048, 0},
    {"text-patterns", 512, 0},  {"", 0, 0}};
static const int nclear = sizeof clrtab / sizeof clrtab[0] - 1;

int docmd_clear(int)
{
    int what = cmkey(clrtab, nclear, "item to clear", "device-and-input", xxstring);
    if (what < 0)
        return what;
    int x = cmcfm();
    if (x < 0)
        return x;
    int ok = 1;
    if (what & 1)
        ok = ttflui() >= 0 || !local;
    if (what & 2048)
        ok = qz_cls() >= 0;
    if (what & 4096) {
        for (int n = conchk(); n > 0; n--)
            if (coninc(0) < 0)
                break;
    }
    if ((what & 2) && inpbuf) {
        std::memset(inpbuf, 0, (size_t)inbufsize);
        inpbp = inpbuf;
    }
    if (what & 128) {
        debug(F100, "Executing CLEAR APC", "", 0);
        apcactive = 0;
    }
    if (what & 256)
        setalarm(0);
    for (int bit : {512, 1024}) {
        if (!(what & bit))
            continue;
        char **list = bit == 512 ? txtpatterns : binpatterns;
        for (int i = 0; i < FTPATTERNS; i++) {
            std::free(list[i]);
            list[i] = nullptr;
        }
    }
    if (what & 32)
        dialsta = -1;
    if (what & 64)
        freesendlist();
    return success = ok;
}

// ---------------------------------------------------------------- DATE, VERSION, texts

int docmd_date(int)
{
    char *s = nullptr;
    int x = cmtxt("date and/or time, or carriage return for current", "", &s, xxstring);
    if (x < 0)
        return x;
    s = brstrip(s);
    const char *d = cmcvtdate(s, 1);
    if (d && *d) {
        qzxprintf("%s\n", d);
        success = 1;
    } else {
        qzxprintf("?%s\n", cmdatemsg && *cmdatemsg ? cmdatemsg : "Date conversion error");
        success = 0;
    }
    return success;
}

static const char *const credits[] = {
    " The quenzo developers: the command language, the file-transfer protocol,\n",
    "  the connection and terminal layers and the character-set translators.\n",
};

int docmd_version(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf("\n%s, for%s\n Numeric: %ld", versio, qzxsys, vernum);
    qzxprintf("\n\n");
    qzxprintf("Authors:\n");
    for (const char *c : credits)
        qzxprintf("%s", c);
    qzxprintf(" Contributions from many others.\n");
    if (qz_s_test && *qz_s_test)
        qzxprintf("\nTHIS IS A TEST VERSION, NOT FOR PRODUCTION USE.\n");
    qzxprintf(" Type COPYRIGHT for copyright and license.\n\n");
    return success = 1;
}

int docmd_copyright(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    hmsga(copyright);
    return success = 1;
}

int docmd_where(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    qzxprintf("\nFile most recently...\n\n");
    qzxprintf("  Sent:       %s\n", sfspec[0] ? sfspec : "(none)");
    if (sfspec[0] && srfspec[0])
        qzxprintf("  Stored as:  %s\n\n", visible(srfspec).c_str());   // as the peer reported it
    qzxprintf("  Received:   %s\n", rrfspec[0] ? visible(rrfspec).c_str() : "(none)");
    if (rfspec[0] && rrfspec[0])
        qzxprintf("  Stored as:  %s\n", visible(rfspec).c_str());
    qzxprintf("\nIf the full path is not shown, then the file is probably in your current\n");
    qzxprintf("directory or your download directory (if any - SHOW FILE to find out).\n\n");
    return success = 1;
}

int docmd_orient(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    static const struct {
        const char *var, *what;
    } dirs[] = {{"home", "Your home directory"},
                {"directory", "Quenzo's current directory"},
                {"exedir", "Quenzo's program directory"},
                {"inidir", "Initialization file directory"},
                {"startup", "Current directory when started"},
                {"download", "Quenzo download directory"}};
    qzxprintf("\nProgram name:\n  %s\n\n", myname ? myname : "");
    int n = 4;
    for (const auto &d : dirs) {
        std::string ref = std::string("\\v(") + d.var + ")";
        std::vector<char> buf(4096);
        char *p = buf.data();
        int room = (int)buf.size();
        if (zzstring(ref.c_str(), &p, &room) < 0)
            buf[0] = '\0';
        qzxprintf("%s:\n", d.what);
        qzxprintf("  Variable: %s\n", ref.c_str());
        qzxprintf("  Value:    %s\n", buf.data());
        qzxprintf("\n");
        n += 4;
        if (cmd_rows > 0 && n > cmd_rows - 3) {
            if (!askmore())
                return 0;
            n = 0;
        }
    }
    return success = 1;
}

// ---------------------------------------------------------------- TRACE and states

static const kwentry onoffsw[] = {{"/off", 0, 0}, {"/on", 1, 0}, {"", 0, 0}};
static const kwentry tracetab[] = {
    {"all", 999, 0}, {"assignments", 0, 0}, {"command-level", 1, 0}, {"", 0, 0}};

int docmd_trace(int)
{
    int on = 1;
    fielddesc sw, kw;
    cmfdbi(&kw, FC_KEY, "Trace object", "all", "", 3, 0, xxstring, tracetab, nullptr);
    cmfdbi(&sw, FC_KEY, "Trace object;\n Or switch", "", "", 2, KWO_SWITCH, xxstring, onoffsw,
           &kw);
    int x = cmfdb(&sw);
    if (x < 0)
        return x;
    int what = cmresult.nresult;
    if (cmresult.fdbaddr == &sw) {
        on = cmresult.nresult;
        if ((what = cmkey(tracetab, 3, "Trace object", "all", xxstring)) < 0)
            return what;
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (what == 1 || what == 999)
        tra_cmd = on;
    if (what == 0 || what == 999)
        tra_asg = on;
    qzxprintf("TRACE %s\n", on ? "ON" : "OFF");
    return success = 1;
}

int docmd_debug(int)
{
    int on = deblog;
    int x = seton(&on);
    if (x < 0)
        return x;
    deblog = on;
    return x;
}

int docmd_eightbit(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    parity = 0;
    cmask = 255;
    cmdmsk = 255;
    return success = 1;
}

int docmd_reset(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    doclean(0);
    return success = 1;
}
