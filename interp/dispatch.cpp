// The dispatcher: entry checks, the guards commands share, and the hand-off of
// every command code to the handler that parses and carries it out.
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/eval.h"
#include "interp/vars.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/service.h"
#include "core/proto_table.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "ftp/ftp.h"
#include "settings/set.h"
#include "settings/show.h"
#include "settings/help.h"
#include "xfercmd/xfer.h"
#include "sys/console.h"
#include <array>
#include <cctype>
#include <cstring>

int cmdstats[256] = {-1};
int activecmd = -1;
int doconx = 0;
char *hlptok = nullptr;
int repars = 0;
int unkmacro = 0;

// Handlers running under docmd; an interrupt may leave them through an exception.
static int indispatch = 0;
struct dispatching {
    dispatching() { indispatch++; }
    ~dispatching() { indispatch--; }
};

int cmdpending(const char *name)
{
    // The rest of the command goes with it, so that what was typed after the
    // command word is not taken for the next command.
    if (indispatch > 0) {
        char *rest = nullptr;
        (void)cmtxt("", "", &rest, nullptr);
    }
    qzxprintf("?Sorry, %s is not available in this version\n", name);
    success = 0;
    return CM_FAILED;
}

const char *cmdname(int cx)
{
    static char name[32];
    // A visible full keyword first, else any full keyword.
    const char *kw = nullptr;
    for (int pass = 0; pass < 2 && !kw; pass++) {
        int skip = pass == 0 ? (KW_ABBREV | KW_HIDDEN) : KW_ABBREV;
        for (int i = 0; i < ncmd; i++) {
            const kwentry &k = cmdtab[i];
            if (k.kwval == cx && !(k.flgs & skip) && std::isalpha((unsigned char)k.kwd[0])) {
                kw = k.kwd;
                break;
            }
        }
    }
    if (!kw)
        kw = "command";
    qzstrncpy(name, kw, sizeof name);
    qzupper(name);
    return name;
}

// ---------------------------------------------------------------- guards

// Server permissions of the service mode and their refusal messages.
enum { P_NONE, P_ASG, P_CPY, P_CWD, P_DEL, P_DIR, P_PRI, P_SEN, P_GET, P_REN, P_HOS, P_SPA, P_TYP,
       P_WHO, P_MKD, P_RMD, P_COUNT };

struct permrow {
    int *word;
    const char *msg;
};
static const permrow perms[P_COUNT] = {
    {nullptr, nullptr},
    {&en_asg, "?Sorry, DEFINE/ASSIGN disabled\n"},
    {&en_cpy, "?Sorry, COPY is disabled\n"},
    {&en_cwd, "?Sorry, changing directories is disabled\n"},
    {&en_del, "?Sorry, DELETE is disabled\n"},
    {&en_dir, "?Sorry, DIRECTORY is disabled\n"},
    {&en_pri, "?Sorry, printing is disabled\n"},
    {&en_sen, "?Sorry, reception of files is disabled\n"},
    {&en_get, "?Sorry, sending files is disabled\n"},
    {&en_ren, "?Sorry, renaming of files is disabled\n"},
    {&en_hos, "?Sorry, host command access is disabled\n"},
    {&en_spa, "?Sorry, SPACE command disabled\n"},
    {&en_typ, "?Sorry, TYPE command disabled\n"},
    {&en_who, "?Sorry, WHO command disabled\n"},
    {&en_mkd, "?Sorry, directory creation is disabled\n"},
    {&en_rmd, "?Sorry, directory removal is disabled\n"},
};

// Guard bits of a hand-off row, applied in this order: locus, FTP, permission, APC, protocol.
enum {
    G_GUEST = 1,     // the permission is also refused for an anonymous guest
    G_NOPUSH = 2,    // the permission is also refused while nopush is set
    G_APC = 4,       // refused quietly while application program commands run checked:
                     // the command runs a program, writes or removes files or changes
                     // the connection
    G_APCHOST = 8,   // refused quietly for host-sent APC commands or under nopush
    G_QPROTO = 16,   // the Quenzo protocol only
};

struct handoff {
    cmdfn fn;            // the handler; null: the code is not a command (-2)
    unsigned char perm;  // P_ index
    unsigned char guards;
    signed char rmt;     // remote code under locus routing, -1 none
    cmdfn ftp;           // handler when the command goes to FTP first
};

struct handrow {
    int code;
    handoff h;
};

// Adapters to the handler shape for operations with other arguments.
static int h_docopy(int) { return docopy(); }
static int h_dodel(int) { return dodel(); }
static int h_dorenam(int) { return dorenam(); }
static int h_doxlate(int) { return doxlate(); }
static int h_dogrep(int) { return dogrep(); }
static int h_doxftp(int) { return doxftp(); }
static int h_dofor(int) { return dofor(); }
static int h_doswitch(int) { return doswitch(); }
static int h_doelse(int) { return doelse(); }
static int h_doopen(int) { return doopen(); }
static int h_dopurge(int) { return dopurge(); }
static int h_dosort(int) { return dosort(); }
static int h_douchmod(int) { return douchmod(); }
static int h_dochroot(int) { return dochroot(); }
static int h_settrmtyp(int) { return settrmtyp(); }
static int h_ftpbye(int) { return ftpbye(); }
static int h_ftpput(int cx) { return doftpput(cx, 0); }
static int h_ftpusr(int) { return doftpusr(); }
static int h_ftpres(int) { return doftpres(); }
static int h_getok(int cx) { return success = doask(cx); }
static int h_dolocal(int) { return success = dolocal(); }

static int h_dogta(int cx)
{
    int rc = dogta(cx);
    debug(F101, "docmd dogta cx", "", cx);
    debug(F101, "docmd dogta maclvl", "", maclvl);
    debug(F101, "docmd dogta status", "", rc);
    return rc;
}

// The dispatcher's own commands.
static int dohelp(int cx);
static int dolog_cmd(int cx);
static int doset_cmd(int cx);
static int doshow_cmd(int cx);
static int dostat_cmd(int cx);
static int dosave_cmd(int cx);
static int dohmsg(int cx);
static int dochk_cmd(int cx);
static int dobug_cmd(int cx);

// REMOTE-request commands map to their remote code.
static int h_rmt(int cx)
{
    switch (cx) {
    case XXRCOPY: return dormt(0);
    case XXRCWD: return dormt(1);
    case XXRDEL: return dormt(2);
    case XXRDIR: return dormt(3);
    case XXRHLP: return dormt(4);
    case XXRHOS: return dormt(5);
    case XXRQUENZO: return dormt(6);
    case XXRMSG: return dormt(11);
    case XXRPRI: return dormt(12);
    case XXRREN: return dormt(13);
    case XXRSET: return dormt(14);
    case XXRSPA: return dormt(15);
    case XXRTYP: return dormt(17);
    case XXRWHO: return dormt(18);
    case XXRPWD: return dormt(19);
    case XXRQUE: return dormt(20);
    case XXRASG: return dormt(21);
    case XXRMKD: return dormt(22);
    case XXRRMD: return dormt(23);
    case XXREXI: return dormt(24);
    case XXRCDUP: return dormt(25);
    default: return CM_INVALID;
    }
}

#define H(c, f) {c, {f, P_NONE, 0, -1, nullptr}}
#define HP(c, f, p, g) {c, {f, p, g, -1, nullptr}}
#define HL(c, f, p, g, r) {c, {f, p, g, r, nullptr}}
#define HF(c, f, ftp) {c, {f, P_NONE, 0, -1, ftp}}

static constexpr handrow handrows[] = {
    HF(XXBYE, docmd_bye, h_ftpbye),
    H(XXCLE, docmd_clear),
    H(XXCLO, docmd_close),
    H(XXCON, doxconn),
    HP(XXCPY, h_docopy, P_CPY, G_APC),
    HL(XXCWD, docmd_cd, P_CWD, 0, 1),
    HP(XXDEF, dodef, P_ASG, 0),
    HL(XXDEL, h_dodel, P_DEL, G_GUEST | G_APC, 2),
    HL(XXDIR, dodir, P_DIR, 0, 3),
    H(XXDIS, docmd_enable),
    H(XXECH, docmd_echo),
    H(XXEXI, docmd_exit),
    HF(XXFIN, docmd_bye, h_ftpbye),
    HP(XXGET, doxget, P_SEN, 0),
    H(XXHLP, dohelp),
    H(XXINP, docmd_input),
    HP(XXLOG, dolog_cmd, P_NONE, G_APC),
    HP(XXMAI, doxsend, P_GET, 0),
    HP(XXOUT, docmd_output, P_NONE, G_APC),
    H(XXPAU, dopaus),
    HP(XXPRI, docmd_print, P_PRI, G_GUEST | G_APC),
    H(XXQUI, docmd_exit),
    H(XXREC, doxget),
    H(XXREM, docmd_remote),
    HL(XXREN, h_dorenam, P_REN, G_GUEST | G_APC, 13),
    HP(XXSEN, doxsend, P_GET, 0),
    H(XXSER, docmd_server),
    H(XXSET, doset_cmd),
    HP(XXSHE, docmd_push, P_HOS, G_NOPUSH | G_APCHOST),
    H(XXSHO, doshow_cmd),
    HP(XXSPA, docmd_space, P_SPA, G_APC),
    H(XXSTA, dostat_cmd),
    H(XXTAK, docmd_take),
    HP(XXTRA, docmd_transmit, P_NONE, G_APC),
    HP(XXTYP, docmd_type, P_TYP, 0),
    HP(XXWHO, docmd_who, P_WHO, G_APC),
    HP(XXDIAL, docmd_dial, P_NONE, G_APC),
    HP(XXSCRI, docmd_script, P_NONE, G_APC),
    H(XXCOM, docmd_comment),
    HP(XXHAN, docmd_hangup, P_NONE, G_APC),
    H(XXXLA, h_doxlate),
    H(XXIF, doif),
    H(XXLBL, docmd_label),
    H(XXGOTO, docmd_goto),
    H(XXEND, docmd_end),
    H(XXSTO, docmd_end),
    H(XXDO, docmd_do),
    HL(XXPWD, docmd_pwd, P_NONE, 0, 19),
    H(XXASK, doask),
    H(XXASKQ, doask),
    HP(XXASS, dodef, P_ASG, 0),
    H(XXREI, docmd_input),
    H(XXINC, doincr),
    H(XXDEC, doincr),
    H(XXELS, h_doelse),
    H(XXWAI, dopaus),
    H(XXVER, docmd_version),
    HP(XXENA, docmd_enable, P_NONE, G_APC),
    H(XXWRI, docmd_write),
    H(XXCLS, docmd_cls),
    H(XXRET, docmd_return),
    H(XXOPE, h_doopen),
    H(XXREA, doask),
    H(XXDCL, dodcl),
    H(XXFOR, h_dofor),
    H(XXWHI, doif),
    H(XXXIF, doif),
    H(XXSUS, docmd_suspend),
    H(XXERR, docmd_epacket),
    HF(XXMSE, docmd_msend, h_ftpput),
    H(XXBUG, dobug_cmd),
    HP(XXRED, docmd_dial, P_NONE, G_APC),
    H(XXGTA, h_dogta),
    H(XXPTA, h_dogta),
    H(XXGOK, h_getok),
    HP(XXTEL, docmd_netopen, P_NONE, G_APC),
    HP(XXASX, dodef, P_ASG, 0),
    HP(XXDFX, dodef, P_ASG, 0),
    HP(XXPNG, docmd_ping, P_NONE, G_APC),
    H(XXINT, dohmsg),
    H(XXCHK, dochk_cmd),
    H(XXMSL, dopaus),
    H(XXNEW, dohmsg),
    HP(XXAPC, docmd_apc, P_NONE, G_APC),
    HP(XXREDIR, docmd_redirect, P_NONE, G_APC),
    H(XXWRL, docmd_write),
    H(XXMINP, docmd_input),
    HP(XXRSEN, doxsend, P_GET, 0),
    H(XXPSEN, docmd_psend),
    H(XXGETC, doask),
    H(XXEVAL, docmd_eval),
    H(XXFWD, docmd_goto),
    H(XXBEEP, docmd_beep),
    HP(XXMOVE, doxsend, P_GET, 0),
    HF(XXMMOVE, docmd_msend, h_ftpput),
    HP(XXREGET, doxget, P_SEN, 0),
    H(XXLOOK, docmd_dial),
    HP(XXANSW, docmd_dial, P_NONE, G_APC),
    HP(XXPDIA, docmd_dial, P_NONE, G_APC),
    H(XXASC, docmd_xfermode),
    H(XXBIN, docmd_xfermode),
    H(XXFTP, h_doxftp),
    HL(XXMKDIR, docmd_mkdir, P_MKD, G_APC, 22),
    HL(XXRMDIR, docmd_mkdir, P_RMD, G_APC, 23),
    H(XXTELOP, docmd_telopt),
    HP(XXRLOG, docmd_netopen, P_NONE, G_APC),
    HP(XXUNDEF, doundef, P_ASG, 0),
    H(XXNPSH, docmd_nopush),
    H(XXADD, docmd_add),
    H(XXLOCAL, h_dolocal),
    H(XXQUENZO, docmd_quenzo),
    H(XXDATE, docmd_date),
    H(XXSWIT, h_doswitch),
    H(XXXFWD, docmd_goto),
    H(XXSAVE, dosave_cmd),
    H(XXXECH, docmd_echo),
    HP(XXRETR, doxget, P_SEN, 0),
    H(XXEIGHT, docmd_eightbit),
    HP(XXEDIT, docmd_edit, P_NONE, G_APC),
    HP(XXCSEN, doxsend, P_GET, 0),
    HP(XXCREC, doxget, P_NONE, G_QPROTO),
    H(XXCQ, doxconn),
    H(XXCGET, doxget),
    HP(XXBROWS, docmd_edit, P_NONE, G_APC),
    HP(XXMGET, doxget, P_SEN, 0),
    HP(XXBACK, docmd_cd, P_CWD, 0),
    H(XXWHERE, docmd_where),
    H(XXREDO, docmd_redo),
    H(XXREMV, docmd_add),
    H(XXCHRT, h_dochroot),
    HP(XXPIPE, docmd_netopen, P_NONE, G_APC),
    HP(XXSSH, docmd_netopen, P_NONE, G_APC),
    H(XXTERM, h_settrmtyp),
    H(XXSTATUS, docmd_status),
    H(XXCPR, docmd_copyright),
    H(XXASSER, doif),
    H(XXSUCC, docmd_succeed),
    H(XXFAIL, docmd_succeed),
    HF(XXLOGIN, docmd_login, h_ftpusr),
    HF(XXLOGOUT, docmd_login, h_ftpres),
    H(XXNLCL, docmd_nopush),
    H(XXRCOPY, h_rmt),
    H(XXRCWD, h_rmt),
    H(XXRDEL, h_rmt),
    H(XXRDIR, h_rmt),
    H(XXRHLP, h_rmt),
    H(XXRHOS, h_rmt),
    H(XXRQUENZO, h_rmt),
    H(XXRMSG, h_rmt),
    H(XXRPRI, h_rmt),
    H(XXRREN, h_rmt),
    H(XXRSET, h_rmt),
    H(XXRSPA, h_rmt),
    H(XXRTYP, h_rmt),
    H(XXRWHO, h_rmt),
    H(XXRPWD, h_rmt),
    H(XXRQUE, h_rmt),
    H(XXRASG, h_rmt),
    H(XXRMKD, h_rmt),
    H(XXRRMD, h_rmt),
    H(XXREXI, h_rmt),
    HP(XXMORE, docmd_type, P_TYP, 0),
    HP(XXIQSD, docmd_netopen, P_NONE, G_APC),
    H(XXRESET, docmd_reset),
    H(XXASSOC, docmd_associate),
    H(XXSHIFT, docmd_shift),
    HP(XXMAN, docmd_edit, P_NONE, G_APC),
    HL(XXLS, dodir, P_DIR, 0, 3),
    H(XXSORT, h_dosort),
    HP(XXPURGE, h_dopurge, P_DEL, G_GUEST | G_APC),
    H(XXFAST, docmd_preset),
    H(XXCAU, docmd_preset),
    H(XXROB, docmd_preset),
    H(XXMACRO, docmd_block),
    H(XXSCRN, docmd_screen),
    HP(XXLNOUT, docmd_output, P_NONE, G_APC),
    H(XX_INCR, doincr),
    H(XX_DECR, doincr),
    H(XX_EVAL, docmd_eval),
    H(XXARRAY, docmd_array),
    H(XXHTTP, docmd_http),
    HP(XXFILE, dofile, P_NONE, G_APC),
    H(XXF_CL, dofile),
    H(XXF_FL, dofile),
    H(XXF_LI, dofile),
    HP(XXF_OP, dofile, P_NONE, G_APC),
    H(XXF_RE, dofile),
    H(XXF_SE, dofile),
    H(XXF_ST, dofile),
    HP(XXF_WR, dofile, P_NONE, G_APC),
    H(XXF_RW, dofile),
    H(XXF_CO, dofile),
    HP(XXEXEC, docmd_exec, P_HOS, G_NOPUSH | G_APCHOST),
    H(XXTRACE, docmd_trace),
    H(XXTAPI, docmd_tapi),
    HP(XXPTY, docmd_netopen, P_NONE, G_APC),
    H(XXCHMOD, h_douchmod),
    H(XXPROMP, docmd_prompt),
    H(XXGREP, h_dogrep),
    H(XXSEXP, docmd_sexp),
    H(XXUNDCL, dodcl),
    H(XXVOID, docmd_void),
    HP(XX_UNDEF, doundef, P_ASG, 0),
    HP(XXHEAD, docmd_type, P_TYP, 0),
    HP(XXTAIL, docmd_type, P_TYP, 0),
    H(XXDEBUG, docmd_debug),
    H(XXLEARN, docmd_learn),
    HL(XXCDUP, docmd_cd, P_CWD, 0, 25),
    H(XXRCDUP, h_rmt),
    HP(XXCAT, docmd_type, P_TYP, 0),
    HP(XXLCWD, docmd_cd, P_CWD, 0),
    HP(XXLCDU, docmd_cd, P_CWD, 0),
    H(XXLPWD, docmd_pwd),
    HP(XXLDEL, h_dodel, P_DEL, G_GUEST | G_APC),
    HP(XXLDIR, dodir, P_DIR, 0),
    HP(XXLREN, h_dorenam, P_REN, G_GUEST | G_APC),
    HP(XXLMKD, docmd_mkdir, P_MKD, G_APC),
    HP(XXLRMD, docmd_mkdir, P_RMD, G_APC),
    H(XXUSER, docmd_ftpcmd),
    H(XXACCT, docmd_ftpcmd),
    H(XXORIE, docmd_orient),
    HP(XXQCD, docmd_cd, P_CWD, 0),
    H(XXSITE, docmd_ftpcmd),
    H(XXPASV, docmd_ftpcmd),
    H(XXCONT, docmd_continue),
    HL(XXWDIR, dodir, P_DIR, 0, 3),
    HL(XXHDIR, dodir, P_DIR, 0, 3),
    H(XXTOUCH, dodir),
    // The help-only topics (function, options, wildcards, extended-options, patterns,
    // firewall, locus) have no row: typed as commands they are invalid.
};

#undef H
#undef HP
#undef HL
#undef HF

static constexpr std::array<handoff, CMDCODES> buildhand()
{
    std::array<handoff, CMDCODES> t{};
    for (auto &h : t)
        h = handoff{nullptr, P_NONE, 0, -1, nullptr};
    for (const auto &r : handrows)
        t[r.code] = r.h;
    return t;
}
static constexpr std::array<handoff, CMDCODES> handtab = buildhand();

int dispatchable(int cx)
{
    return cx >= 0 && cx < CMDCODES && handtab[cx].fn != nullptr;
}

// The side whose permission bit applies: 1 local user, 2 remote user.
static int permitted(int word)
{
    int side = (local && !tcp_incoming) ? 1 : 2;
    return (word & side) != 0;
}

int apcblocked(int hostonly)
{
    if (hostonly)
        return nopush || (apcactive == 1 && !(apcstatus & 2));
    return apcactive == 2 || (apcactive == 1 && !(apcstatus & 2));
}

static int ftpfirst()
{
    return ftpget == 1 || (ftpget == 2 && ftpisopen());
}

int docmd(int cx)
{
    debug(F101, "docmd entry, cx", "", cx);
    activecmd = cx;
    doconx = (cx == XXCON || cx == XXTEL || cx == XXRLOG || cx == XXPIPE || cx == XXIQSD ||
              cx == XXPTY);
    if (cmdstats[0] == -1)
        std::memset(cmdstats, 0, sizeof cmdstats);

    int kwflags = cmgkwflgs();
    if (cx < 0) {
        kwflags = 0;   // no row matched: the flags of an earlier word do not apply
        switch (cx) {
        case CM_FAILED:
        case CM_REPARSE:
            return cx;
        case CM_MISSING:
            return 0;
        case CM_EOF:
            if (msgflg)
                qzxprintf("\r\n");
            doexit(0, xitsta);
        case CM_NOALT:
            qzstrncat(cmdbuf, "\r", CMDBL + 1);
            [[fallthrough]];
        case CM_INVALID:
            // The first word is no command: parse it again as the name of a macro.
            if (ifcmd[cmdlvl] == 2)
                ifcmd[cmdlvl] = 1;
            repars = 1;
            cmres();
            cx = XXDO;
            break;
        default:
            return cx;
        }
    }
    if (cx >= CMDCODES)
        return CM_INVALID;
    if (cx <= 255)
        cmdstats[cx]++;

    if (kwflags & KW_TOPIC)
        return CM_INVALID;   // a help topic typed as a command
    if ((kwflags & KW_SYSTEM) && nopush) {
        qzxprintf("?Access to system disabled\n");
        return CM_FAILED;
    }
    if ((kwflags & KW_CONNECT) && nolocal) {
        qzxprintf("?Connections disabled\n");
        return CM_FAILED;
    }

    const handoff &h = handtab[cx];
    if (!h.fn)
        return CM_INVALID;
    if (h.rmt >= 0 && locus == 0)
        return dormt(h.rmt);
    if (h.ftp && ftpfirst())
        return h.ftp(cx);
    if (h.perm != P_NONE && inserver) {
        const permrow &p = perms[h.perm];
        bool refused = !permitted(*p.word) || ((h.guards & G_GUEST) && isguest) ||
                       ((h.guards & G_NOPUSH) && nopush);
        if (refused) {
            qzxprintf("%s", p.msg);
            return CM_FAILED;
        }
    }
    if ((h.guards & G_APC) && apcblocked(0)) {
        success = 0;
        return 0;
    }
    if ((h.guards & G_APCHOST) && apcblocked(1)) {
        success = 0;
        return 0;
    }
    if ((h.guards & G_QPROTO) && protocol != 0) {
        qzxprintf("?Sorry, CRECEIVE works only with Quenzo protocol\n");
        return CM_FAILED;
    }
    dispatching running;
    return h.fn(cx);
}

// ---------------------------------------------------------------- the dispatcher's own commands

static int dohelp(int)
{
    int x = cmkey2(cmdtab, ncmd, "\nCommand or topic", "help", toktab, xxstring, 11);
    debug(F101, "HELP command x", "", x);
    if (x == CM_TOKEN) {
        // "{" opens a macro body: there is nothing to tell about it on its own.
        int t = chktok(toktab);
        x = t == '{' ? CM_INVALID : tokcode(t);
        if (x == CM_INVALID)
            qzxprintf("\n?Invalid - %s\n", cmdbuf);
    }
    makestr(&hlptok, atmbuf);
    return dohlp(x);
}

// The keyword a command cannot do without; when none was given, the command's own
// message and CM_FAILED.
static int needkey(const kwentry *tab, int n, const char *help, const char *dflt, const char *missing)
{
    int x = cmkey(tab, n, help, dflt, xxstring);
    if (x == CM_MISSING) {
        qzxprintf("%s\n", missing);
        return CM_FAILED;
    }
    return x;
}

// The result of a handler whose keyword wanted more fields than were given.
static int morefields(int x)
{
    if (x == CM_MISSING) {
        qzxprintf("?More fields required\n");
        return CM_FAILED;
    }
    return x;
}

// The keyword tables of SET, SHOW and LOG belong to their subsystems; while a
// table is still empty its command is not available rather than misreported.
static int dolog_cmd(int)
{
    if (nlog == 0)
        return cmdpending("LOG");
    int x = needkey(logtab, nlog, "What to log", "", "?Type of log required");
    if (x < 0)
        return x;
    x = dolog(x);
    if (x >= 0)
        success = x;
    return x;
}

static int doset_cmd(int)
{
    if (nprm == 0)
        return cmdpending("SET");
    int x = needkey(prmtab, nprm, "Parameter", "", "?You must specify a parameter to set");
    if (x < 0)
        return x;
    return morefields(doprm(x, 0));
}

static int doshow_cmd(int)
{
    if (nsho == 0)
        return cmdpending("SHOW");
    int x = cmkey(shotab, nsho, "", "parameters", xxstring);
    if (x < 0)
        return x;
    return doshow(x);
}

static constexpr kwentry stattab[] = {{"/brief", 1, 0}, {"/verbose", 0, 0}, {"", 0, 0}};
static constexpr kwentry savtab[] = {{"command", 1, 0}, {"keymap", 0, 0}, {"", 0, 0}};

static int dostat_cmd(int)
{
    int x = cmkey(stattab, 2, "Carriage return, or option", "/brief", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    return success = dostat(x);
}

static int dosave_cmd(int)
{
    int x = needkey(savtab, 2, "option", "keymap", "?You must specify an option to save");
    if (x < 0)
        return x;
    return morefields(dosave(x));
}

// hmsga confirms the command itself.
static int dohmsg(int cx)
{
    return hmsga(cx == XXINT ? introtxt : newstxt);
}

static int dochk_cmd(int)
{
    return success = dochk();
}

static int dobug_cmd(int)
{
    int y = cmcfm();
    if (y < 0)
        return y;
    return dobug();
}
