// SHOW: its topic table, the dispatcher and the value names every display uses.
#include "settings/show.h"
#include "settings/set.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/logs.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include "core/limits.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

enum {
    SHPAR = 0, SHVER = 1, SHCOM = 2, SHPRO = 3, SHFIL = 4, SHLNG = 5, SHCOU = 6, SHMAC = 7,
    SHKEY = 8, SHSCR = 9, SHSTA = 11, SHSER = 12, SHXMI = 13, SHATT = 14, SHMOD = 15,
    SHDFLT = 16, SHGLO = 17, SHARG = 18, SHARR = 19, SHBUI = 20, SHFUN = 21, SHTER = 23,
    SHESC = 24, SHDIA = 25, SHNET = 26, SHSTK = 28, SHCSE = 29, SHFEA = 30, SHCTL = 31,
    SHEXI = 32, SHPRT = 33, SHCMD = 34, SHALRM = 39, SHSFL = 40, SHDBL = 42, SHEDIT = 43,
    SHBROWSR = 44, SHTEL = 49, SHINP = 50, SHTRIG = 51, SHLOG = 52, SHOUTP = 53, SHPAT = 54,
    SHSTR = 55, SHFTP = 57, SHTOPT = 58, SHXOPT = 59, SHCD = 60, SHASSOC = 61, SHCONNX = 62,
    SHOPTS = 63, SHFLOW = 64, SHXFER = 65, SHTCP = 66, SHHISTORY = 67, SHSEXP = 68,
    SHSSH = 69, SHIKS = 70, SHREN = 72,
};

constexpr int H = KW_HIDDEN, A = KW_HIDDEN | KW_ABBREV, X40 = 0x40, X80 = 0x80;

// In alphabetical order: the lookup relies on it.
const kwentry shotab[] = {
    {"alarm", SHALRM, 0},
    {"arg", SHARG, A},
    {"args", SHARG, H},
    {"arguments", SHARG, 0},
    {"arrays", SHARR, 0},
    {"associations", SHASSOC, 0},
    {"attributes", SHATT, 0},
    {"browser", SHBROWSR, X40 | X80},
    {"cd", SHCD, 0},
    {"character-sets", SHCSE, 0},
    {"cmd", SHCMD, H},
    {"com", SHCOM, A},
    {"comm", SHCOM, A},
    {"command", SHCMD, 0},
    {"communications", SHCOM, 0},
    {"connection", SHCONNX, 0},
    {"control-prefixing", SHCTL, 0},
    {"count", SHCOU, 0},
    {"cx", SHCONNX, H},
    {"d", SHDIA, A},
    {"default", SHDFLT, H},
    {"dial", SHDIA, X80},
    {"double/ignore", SHDBL, 0},
    {"editor", SHEDIT, X40 | X80},
    {"escape", SHESC, X80},
    {"exit", SHEXI, 0},
    {"extended-options", SHXOPT, H},
    {"features", SHFEA, 0},
    {"file", SHFIL, 0},
    {"flow-control", SHFLOW, 0},
    {"ftp", SHFTP, X40 | X80},
    {"functions", SHFUN, 0},
    {"globals", SHGLO, 0},
    {"history", SHHISTORY, 0},
    {"ignore/double", SHDBL, H},
    {"input", SHINP, 0},
    {"iqsd", SHIKS, H},
    {"k", SHKEY, A},
    {"key", SHKEY, 0},
    {"languages", SHLNG, 0},
    {"logs", SHLOG, 0},
    {"macros", SHMAC, 0},
    {"modem", SHMOD, X80},
    {"network", SHNET, X80},
    {"options", SHOPTS, 0},
    {"output", SHOUTP, H},
    {"parameters", SHPAR, H},
    {"patterns", SHPAT, 0},
    {"prefixing", SHCTL, H},
    {"printer", SHPRT, 0},
    {"protocol", SHPRO, 0},
    {"rename", SHREN, 0},
    {"scripts", SHSCR, X80},
    {"send-list", SHSFL, 0},
    {"server", SHSER, 0},
    {"sexpression", SHSEXP, 0},
    {"ssh", SHSSH, 0},
    {"stack", SHSTK, 0},
    {"status", SHSTA, 0},
    {"streaming", SHSTR, 0},
    {"tcp", SHTCP, X80},
    {"tel", SHTEL, A},
    {"telnet", SHTEL, 0},
    {"telopt", SHTOPT, 0},
    {"terminal", SHTER, X80},
    {"tr", SHXMI, A},
    {"tra", SHXMI, A},
    {"tran", SHXMI, A},
    {"trans", SHXMI, A},
    {"transfer", SHXFER, 0},
    {"transmit", SHXMI, 0},
    {"trigger", SHTRIG, X80},
    {"variables", SHBUI, 0},
    {"versions", SHVER, 0},
    {"xfer", SHXFER, H},
    {"xmit", SHXMI, H},
    {"", 0, 0},
};
const int nsho = (int)(sizeof shotab / sizeof shotab[0]) - 1;

int optlines = 0;

// ---------------------------------------------------------------- value names

const char *showoff(int x) { return x ? "on" : "off"; }

const char *showooa(int x)
{
    switch (x) {
    case 0: return "off";
    case 1: return "on";
    case 2: return "automatic";
    default: return "(unknown)";
    }
}

const char *showstring(const char *s) { return s ? s : "(null)"; }

const char *shoxm()
{
    switch (binary) {
    case 0: return "text";
    case 1: return "binary";
    default: return "unknown";
    }
}

const char *pathval(int x)
{
    switch (x) {
    case 0: return "off";
    case 1: return "relative";
    case 2: return "absolute";
    case 4: return "auto";
    default: return "unknown";
    }
}

void shopar() { qzxprintf("Show what?  (Type \"show ?\" for a list of possibilities.)\n"); }

void shods(const char *s)
{
    if (!s || !*s) {
        qzxprintf("(none)\n");
        return;
    }
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (*p == '\\')
            qzxprintf("\\\\");
        else if (*p >= 32 && *p <= 126)
            qzxprintf("%c", *p);
        else
            qzxprintf("\\{%d}", *p);
    }
    qzxprintf("\n");
}

static bool isctl(unsigned c) { return c < 32 || c == 127 || (c >= 128 && c < 160) || c == 255; }

void shostrdef(const char *s)
{
    if (!s)
        return;
    for (const unsigned char *p = (const unsigned char *)s; *p; p++) {
        if (isctl(*p))
            qzxprintf("\\{%d}", *p);
        else
            qzxprintf("%c", *p);
    }
}

void shmdmlin()
{
    if (local)
        qzxprintf(" Line: %s, Modem type: ", ttname);
    else
        qzxprintf(" Communication device not yet selected with SET LINE\n Modem type: ");
    qzxprintf("%s", gmdmtyp());
}

void shokeycode(int c)
{
    if (c < 0 || c > 255)
        return;
    qzxprintf(" Key code \\%d => ", c);
    if (macrotab && macrotab[c]) {
        qzxprintf("String: ");
        shostrdef(macrotab[c]);
        qzxprintf("\n");
        return;
    }
    unsigned m = keymap ? keymap[c] : (unsigned)c;
    qzxprintf("Character: ");
    if (m < 32 || m == 127 || (m >= 128 && m < 160))
        qzxprintf("\\%u", m);
    else
        qzxprintf("%c \\%u", (int)m, m);
    qzxprintf(m == (unsigned)c ? " (self, no translation)\n" : "\n");
}

void shogwsiz()
{
    if (ttgwsiz() > 0 && tt_rows > 0 && tt_cols > 0) {
        cmd_rows = tt_rows;
        cmd_cols = tt_cols;
    }
}

int shomore(int *n)
{
    if (++*n > cmd_rows - 3) {
        if (!askmore())
            return 0;
        *n = 0;
    }
    return 1;
}

int shoprintf(int *n, const char *fmt, ...)
{
    char small[512];
    std::va_list ap;
    va_start(ap, fmt);
    int len = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (len < 0)
        return 1;
    std::string big;
    const char *p = small;
    if (len >= (int)sizeof small) {
        big.resize((size_t)len + 1);
        va_start(ap, fmt);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        va_end(ap);
        p = big.c_str();
    }
    // Line by line, so that the prompt comes right after the line that fills the screen.
    while (*p) {
        const char *nl = std::strchr(p, '\n');
        if (!nl) {
            qzxprintf("%s", p);
            break;
        }
        qzxprintf("%.*s\n", (int)(nl - p), p);
        if (!shomore(n))
            return 0;
        p = nl + 1;
    }
    return 1;
}

// ---------------------------------------------------------------- the stack

// The command stack from the current level down to the top level.
int shostack()
{
    if (cmdlvl < 0)
        return 0;
    for (int i = cmdlvl; i > 0; i--) {
        const cmdframe &f = cmdstk[i];
        if (f.src == CMD_TF) {
            const char *name = (f.lvl >= 0 && f.lvl < MAXTAKE && tfnam[f.lvl]) ? tfnam[f.lvl] : "";
            int line = (f.lvl >= 0 && f.lvl < MAXTAKE) ? tfline[f.lvl] : 0;
            char full[QZ_PATHBUF];
            zfnfp *fp = *name ? zfnqfp(name, (int)sizeof full, full) : nullptr;
            qzxprintf(" %2d. File  : %s (line %d)\n", i, fp && fp->fpath ? fp->fpath : name, line);
        } else if (f.src == CMD_MD) {
            const char *name = (f.lvl >= 0 && f.lvl < MACLEVEL && m_arg[f.lvl][0]) ? m_arg[f.lvl][0] : "";
            // The generated drivers of the structured commands show as the command.
            if (!std::strcmp(name, "_forx"))
                name = "FOR";
            else if (!std::strcmp(name, "_xif"))
                name = "XIF";
            else if (!std::strcmp(name, "_while"))
                name = "WHILE";
            else if (!std::strcmp(name, "_switx"))
                name = "SWITCH";
            qzxprintf(" %2d. Macro : %s\n", i, name);
        } else if (f.src == CMD_KB) {
            qzxprintf(" %2d. Prompt:\n", i);
        } else {
            qzxprintf(" %2d. ERROR : Command source unknown\n", i);
        }
    }
    qzxprintf(" %2d. Prompt: (top level)\n", 0);
    return 0;
}

// ---------------------------------------------------------------- the dispatcher

static int shorefuse()
{
    qzxprintf("Sorry, command disabled.\r\n");
    success = 0;
    return 0;
}

static int shokey()
{
    qzxprintf(" Press key: ");
    std::fflush(stdout);
    conbin((char)escape);
    int c = coninc(0);
    concb((char)escape);
    if (c < 0) {
        qzxprintf("?Error reading key\n");
        return 0;
    }
    c &= cmdmsk;
    qzxprintf("\n");
    shokeycode(c);
    return 1;
}

// The display of one SHOW code, after the confirmation. Negative when it failed.
static int display(int x)
{
    switch (x) {
    case SHPAR: shopar(); return 0;
    case SHVER: return shover();
    case SHCOM: {
        qzxprintf("\n");
        int y = shoparc();
        qzxprintf("\n");
        if (!network && !inserver) {
            shomdm();
            qzxprintf("\n");
        }
        if (!inserver) {
            qzxprintf("Type SHOW DIAL to see DIAL-related items.\n");
            qzxprintf("Type SHOW MODEM to see modem-related items.\n\n");
        }
        return y;
    }
    case SHPRO: {
        int y = shoparp();
        if (y >= 0)
            qzxprintf("\n");
        return y;
    }
    case SHFIL: return shofil();
    case SHLNG: return shoparl();
    case SHCOU: qzxprintf(" %d\n", count[cmdlvl]); return 0;
    case SHSCR: return shoscripts();
    case SHSER: return shoserver();
    case SHXMI: return shoxmit();
    case SHATT: return shoatt();
    case SHMOD: shomodem(); return 0;
    case SHDFLT: qzxprintf("%s\n", zgtdir()); return 0;
    case SHGLO: return shoglobals();
    case SHARG: return shoargs();
    case SHFUN: return shofunctions();
    case SHTER: return shotrm();
    case SHDIA: return shodialcmd();
    case SHNET: return shonet();
    case SHSTK: return shostack();
    case SHCSE: return shocharsets();
    case SHFEA: return shofea();
    case SHCTL: shoctl(); return 0;
    case SHEXI: return shoexit();
    case SHPRT: return shoprinter();
    case SHCMD: return shocmd();
    case SHALRM: return shoalarm();
    case SHSFL: return shosendlist();
    case SHDBL: shodbl(); return 0;
    case SHEDIT: return shoeditor();
    case SHBROWSR: return shobrowser();
    case SHTEL: case SHTOPT: case SHTCP: {
        qzxprintf("\n");
        int y = x == SHTEL ? shotel(0) : x == SHTOPT ? shotopt(0) : shotcp(0);
        if (y >= 0)
            qzxprintf("\n");
        return y;
    }
    case SHINP: return shoinput();
    case SHTRIG: return shotrigger();
    case SHLOG: return shologs();
    case SHOUTP: return shooutput();
    case SHPAT: return shopatterns();
    case SHSTR: return shostreaming();
    case SHFTP: return shoftp(0);
    case SHXOPT: return shoxopts();
    case SHCD: return shocd();
    case SHASSOC: return showassoc();
    case SHCONNX:
        // The FTP record first when there is one; the line's only when it has begun.
        if (ftpisconnected()) {
            dologshow(129);
            if (*cxlogbuf)
                dologshow(1);
        } else {
            dologshow(1);
        }
        return 0;
    case SHOPTS:
        optlines = 0;
        if (showdelopts() && showdiropts()) {
            showpurgopts();
            showtypopts();
        }
        return 0;
    case SHFLOW: return shoflow();
    case SHXFER: return shoxfer();
    case SHHISTORY: cmhistory(); return 0;
    case SHSEXP: return shosexp();
    case SHSSH: shossh(); return 0;
    case SHREN: shorename(); return 0;
    default: return -2;
    }
}

int doshow(int x)
{
    if (x < 0)
        return x;
    debug(F101, "doshow", "", x);
    if (x == SHMAC)
        return showmacros();
    if (x == SHARR)
        return showarray();
    if (x == SHBUI)
        return shovariables();
    int y = cmcfm();
    if (y < 0)
        return y;
    if (inserver && (x == SHKEY || x == SHMOD || x == SHTER || x == SHESC || x == SHDIA || x == SHFTP))
        return shorefuse();
    if (inserver && isguest && (x == SHPRT || x == SHLOG || x == SHXOPT))
        return shorefuse();
    switch (x) {
    case SHKEY: return shokey();
    case SHSTA:
        qzxprintf(" %s\n", success ? "SUCCESS" : "FAILURE");
        return 0;
    case SHESC: return shoesc(escape);
    case SHIKS: return sho_iqs();
    default: break;
    }
    y = display(x);
    if (y == -2) {
        qzxprintf("\nNothing to show...\n");
        return -2;
    }
    if (y < 0)
        return y;
    success = 1;
    return 1;
}

// The pager question of long displays: 1 to go on, 0 when the user declined.
int askmore()
{
    if (!xaskmore)
        return 1;
    if (inserver && !iqsdcf)
        return 1;
    if (apcactive == 2 || (apcactive == 1 && (apcstatus & 4)))
        return 1;
    if (backgrd)
        return 1;
    concb((char)escape);
    for (;;) {
        qzxprintf("more? ");
        std::fflush(stdout);
        int c;
        if (inserver) {
            c = cmdgetc(timelimit);
            if (c == CM_TIMEOUT && timelimit) {
                qzxprintf("\n?IQS idle timeout - Goodbye.\n");
                doexit(0, -1);
            }
            if (c < 0)
                doexit(1, -1);
        } else {
            c = cmdgetc(0);
            if (c < 0)
                c = 'n';
        }
        switch (c) {
        case 3: case 4: case 26:
            qzxprintf("^%c...\r\n", (c + 64) & 0x7f);
            return 0;
        case '\n': case '\r': case ' ': case 'Y': case 'y':
            qzxprintf("\r      \r");
            return 1;
        case 'G': case 'g': case 'P': case 'p':
            xaskmore = 0;
            qzxprintf("\r      \r");
            return 1;
        case 'N': case 'n': case 'Q': case 'q':
            qzxprintf("\r\n");
            return 0;
        default:
            qzxprintf("Y or space-bar for yes, N for no, G to show the rest\n");
            break;
        }
    }
}

int shoesc(int c)
{
    const char *state = tt_escape ? "enabled" : "disabled";
    if ((c > 0 && c < 32) || c == 127)
        qzxprintf(" Escape character: Ctrl-%c (ASCII %d, %s): %s\r\n", (c ^ 64), c,
                  chartostr(c), state);
    else {
        qzxprintf(" Escape character: Code %d", c);
        if (c > 160 && c < 256)
            qzxprintf(" (%c)", c);
        qzxprintf(": %s\r\n", state);
    }
    return 0;
}
