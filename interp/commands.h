// Command codes of the top-level command table, the table itself, the
// dispatcher, and the handlers of the commands it carries out itself.
#pragma once
#include "cmd/parser.h"

// One code per command; several keywords may share one.  HELP texts, command
// statistics and the handlers that serve several keywords are keyed by it.
enum cmdcode {
    XXBYE = 0,          // bye
    XXCLE = 1,          // clear
    XXCLO = 2,          // cl, close
    XXCON = 3,          // c, connect
    XXCPY = 4,          // co, cop, copy, cp
    XXCWD = 5,          // cd, cwd
    XXDEF = 6,          // ., define
    XXDEL = 7,          // delete, erase, rm
    XXDIR = 8,          // directory, fot
    XXDIS = 9,          // disable
    XXECH = 10,         // echo
    XXEXI = 11,         // e, ex, exit
    XXFIN = 12,         // f, fi, fin, finish
    XXGET = 13,         // g, ge, get
    XXHLP = 14,         // h, he, HELP
    XXINP = 15,         // i, in, input
    XXLOG = 17,         // l, lo, log
    XXMAI = 18,         // mail
    XXOUT = 21,         // o, output
    XXPAU = 22,         // pause, sleep
    XXPRI = 23,         // print
    XXQUI = 24,         // q, quit
    XXREC = 25,         // r, receive
    XXREM = 26,         // rem, remo, remote
    XXREN = 27,         // mv, rename
    XXSEN = 28,         // put, s, send
    XXSER = 29,         // server
    XXSET = 30,         // set
    XXSHE = 31,         // !, @, pu, push, run, spawn
    XXSHO = 32,         // sh, show
    XXSPA = 33,         // sp, spa, space
    XXSTA = 34,         // sta, stat, statistics
    XXTAK = 36,         // take
    XXTRA = 37,         // transmit, xmit
    XXTYP = 38,         // replay, rep, type
    XXWHO = 39,         // who
    XXDIAL = 40,        // dial
    XXSCRI = 41,        // sc, scr, script
    XXCOM = 42,         // #, comment
    XXHAN = 43,         // hangup
    XXXLA = 44,         // translate, xlate
    XXIF = 45,          // if
    XXLBL = 46,         // :
    XXGOTO = 47,        // goto
    XXEND = 48,         // end, pop
    XXSTO = 49,         // stop
    XXDO = 50,          // do
    XXPWD = 51,         // pwd
    XXASK = 53,         // ask
    XXASKQ = 54,        // askq
    XXASS = 55,         // asg, ass, assign
    XXREI = 56,         // reinput
    XXINC = 57,         // increment
    XXDEC = 59,         // decrement
    XXELS = 60,         // else
    XXWAI = 62,         // wait
    XXVER = 63,         // about, version
    XXENA = 64,         // enable
    XXWRI = 65,         // wr, wri, writ, write
    XXCLS = 66,         // cls
    XXRET = 67,         // ret, return
    XXOPE = 68,         // open
    XXREA = 69,         // read
    XXDCL = 71,         // dcl, declare
    XXFOR = 72,         // fo, for
    XXWHI = 73,         // while
    XXXIF = 74,         // xif
    XXSUS = 78,         // suspend, z
    XXERR = 79,         // e-packet
    XXMSE = 80,         // mput, ms, msend
    XXBUG = 81,         // bug, SUPPORT
    XXRED = 83,         // red, redi, redial
    XXGTA = 84,         // _getargs
    XXPTA = 85,         // _putargs
    XXGOK = 86,         // getok
    XXTEL = 87,         // tel, telnet
    XXASX = 88,         // _asg, _assign
    XXDFX = 89,         // _define
    XXPNG = 90,         // ping
    XXINT = 91,         // int, intr, INTRO, introduction
    XXCHK = 92,         // ch, check
    XXMSL = 93,         // mpause, msleep
    XXNEW = 94,         // news
    XXAPC = 95,         // apc
    XXREDIR = 96,       // <, redirect
    XXWRL = 97,         // write-line, writeln
    XXMINP = 100,       // minput
    XXRSEN = 101,       // reput, res, rese, resend
    XXPSEN = 102,       // psend
    XXGETC = 103,       // getc
    XXEVAL = 104,       // evaluate
    XXFWD = 105,        // forward
    XXBEEP = 107,       // beep
    XXMOVE = 108,       // move
    XXMMOVE = 109,      // mmove
    XXREGET = 110,      // reget
    XXLOOK = 111,       // lookup
    XXANSW = 113,       // answer
    XXPDIA = 114,       // pdial
    XXASC = 115,        // ascii, text
    XXBIN = 116,        // binary
    XXFTP = 117,        // ftp
    XXMKDIR = 118,      // md, mkdir
    XXRMDIR = 119,      // rmdir
    XXTELOP = 120,      // telopt
    XXRLOG = 121,       // rlogin
    XXUNDEF = 122,      // undefine
    XXNPSH = 123,       // nopush
    XXADD = 124,        // add
    XXLOCAL = 125,      // local
    XXQUENZO = 126,     // cquenzo, quenzo, wuenzo
    XXDATE = 127,       // date
    XXSWIT = 128,       // switch
    XXXFWD = 129,       // _forward
    XXSAVE = 130,       // save
    XXXECH = 131,       // xecho
    XXRETR = 134,       // retrieve
    XXEIGHT = 135,      // eightbit
    XXEDIT = 136,       // edit
    XXCSEN = 137,       // csend
    XXCREC = 138,       // creceive
    XXCQ = 139,         // cq
    XXCGET = 142,       // cget
    XXFUNC = 143,       // function
    XXBROWS = 145,      // browse
    XXMGET = 146,       // mget
    XXBACK = 147,       // back
    XXWHERE = 148,      // where
    XXREDO = 149,       // ^, redo, rr
    XXREMV = 151,       // remove
    XXCHRT = 152,       // chroot
    XXOPTS = 153,       // options
    XXPIPE = 155,       // pipe
    XXSSH = 156,        // ssh
    XXTERM = 157,       // terminal
    XXSTATUS = 158,     // status
    XXCPR = 159,        // copyright, LICENSE
    XXASSER = 160,      // assert
    XXSUCC = 161,       // succeed
    XXFAIL = 162,       // fail
    XXLOGIN = 163,      // login
    XXLOGOUT = 164,     // logout
    XXNLCL = 165,       // nolocal
    XXWILD = 166,       // wildcards
    XXRCOPY = 167,      // rcopy
    XXRCWD = 168,       // rcd, rcwd
    XXRDEL = 169,       // rdelete
    XXRDIR = 170,       // rdirectory
    XXRHLP = 171,       // rhelp
    XXRHOS = 172,       // rhost
    XXRQUENZO = 173,    // rquenzo
    XXRMSG = 174,       // rmessage, rmsg
    XXRPRI = 175,       // rprint
    XXRREN = 176,       // rrename
    XXRSET = 177,       // rset
    XXRSPA = 178,       // rspace
    XXRTYP = 180,       // rtype
    XXRWHO = 181,       // rwho
    XXRPWD = 182,       // rpwd
    XXRQUE = 183,       // query, rquery
    XXRASG = 184,       // rasg, rassign
    XXRMKD = 185,       // rmkdir
    XXRRMD = 186,       // rrmdir
    XXREXI = 187,       // rexit
    XXMORE = 189,       // more
    XXXOPTS = 190,      // extended-options
    XXIQSD = 191,       // iqsd
    XXRESET = 192,      // reset
    XXASSOC = 193,      // associate
    XXSHIFT = 194,      // shift
    XXMAN = 195,        // manual
    XXLS = 196,         // ls
    XXSORT = 197,       // sort
    XXPURGE = 198,      // purge
    XXFAST = 199,       // fast
    XXCAU = 200,        // cautious
    XXROB = 201,        // robust
    XXMACRO = 202,      // {
    XXSCRN = 203,       // screen
    XXLNOUT = 204,      // li, lineout
    XX_INCR = 205,      // _increment
    XX_DECR = 206,      // _decrement
    XX_EVAL = 207,      // _evaluate
    XXARRAY = 208,      // array
    XXHTTP = 210,       // http
    XXFILE = 211,       // file
    XXF_CL = 212,       // fclose
    XXF_FL = 213,       // fflush
    XXF_LI = 214,       // flist
    XXF_OP = 215,       // fopen
    XXF_RE = 216,       // fread
    XXF_SE = 217,       // fseek
    XXF_ST = 218,       // fstatus
    XXF_WR = 219,       // fwrite
    XXF_RW = 220,       // frewind
    XXF_CO = 221,       // fcount
    XXEXEC = 222,       // exec
    XXTRACE = 223,      // trace
    XXTAPI = 224,       // tapi
    XXPTY = 225,        // pty
    XXCHMOD = 226,      // chmod
    XXPROMP = 227,      // prompt
    XXGREP = 229,       // find, grep, search
    XXSEXP = 230,       // (, sexpression
    XXUNDCL = 231,      // undcl, undeclare
    XXVOID = 232,       // void
    XX_UNDEF = 234,     // _undefine
    XXHEAD = 235,       // head
    XXTAIL = 236,       // tail
    XXDEBUG = 237,      // debug
    XXLEARN = 238,      // learn
    XXPAT = 239,        // patterns
    XXCDUP = 240,       // cdup
    XXRCDUP = 241,      // rcdup
    XXCAT = 242,        // cat
    XXFIREW = 243,      // firewall
    XXLCWD = 244,       // lcd, lcwd
    XXLCDU = 245,       // lcdup
    XXLPWD = 246,       // lpwd
    XXLDEL = 247,       // ldelete
    XXLDIR = 248,       // ldirectory
    XXLREN = 249,       // lmv, lrename
    XXLMKD = 250,       // lmkdir
    XXLRMD = 251,       // lrmdir
    XXUSER = 252,       // user
    XXACCT = 253,       // account
    XXORIE = 255,       // orientation
    XXQCD = 257,        // qcd
    XXSITE = 258,       // site
    XXPASV = 259,       // passive
    XXCONT = 260,       // continue
    XXWDIR = 264,       // wdirectory
    XXHDIR = 265,       // hdirectory
    XXTOUCH = 266,      // touch
    XXLOCU = 267,       // locus
};
constexpr int CMDCODES = 268;   // codes are 0..267

extern const kwentry cmdtab[];
extern const int ncmd;          // rows in use (an empty end row follows)
// The token characters that may begin a command without a following blank, and the
// command each stands for: one table for the command loop and HELP.
struct tokcmd {
    char tok;
    int code;
};
inline constexpr tokcmd tokcmds[] = {
    {'!', XXSHE}, {'#', XXCOM}, {'(', XXSEXP}, {'.', XXDEF}, {';', XXCOM},
    {':', XXLBL}, {'<', XXREDIR}, {'@', XXSHE}, {'^', XXREDO}, {'{', XXMACRO},
};
inline constexpr char toktab[] = "!#(.;:<@^{";
static_assert(sizeof toktab == sizeof tokcmds / sizeof tokcmds[0] + 1);
static_assert([] {
    for (unsigned i = 0; i < sizeof tokcmds / sizeof tokcmds[0]; i++)
        if (tokcmds[i].tok != toktab[i])
            return false;
    return true;
}());
// The command code of a token character, or CM_INVALID.
constexpr int tokcode(int tok)
{
    for (const tokcmd &t : tokcmds)
        if (t.tok == tok)
            return t.code;
    return CM_INVALID;
}

extern int cmdstats[256];       // times each code was dispatched (slot 0 -1 until the first)
extern int activecmd;           // code of the command being dispatched
extern int doconx;              // the command opens a connection
extern char *hlptok;            // the word HELP was asked about
extern int repars;              // the dispatcher rewound the parse

int docmd(int cx);
// 1 when a command sent by the host must be refused quietly: it could change files or the
// connection (hostonly 0), or reach the system (hostonly 1, also while NOPUSH is set).
int apcblocked(int hostonly);
int dispatchable(int cx);       // the code has a handler

extern int locus;               // 1 file commands act locally, 0 on the FTP server

// The honest failure of a command that is not built yet: prints that the command
// is not available, sets `success` to 0 and returns the failed-after-message status.
int cmdpending(const char *name);
// The name of a command code as the user knows it (its first full keyword), upper case.
const char *cmdname(int cx);

// Family handlers the dispatcher calls; each parses its own fields and returns
// a parser status, leaving the outcome in `success`.
using cmdfn = int (*)(int cx);

// Macro invocation, command levels and exit commands.
int docmd_do(int cx);        // DO, the implicit macro call
int docmd_block(int cx);     // braced command list
int docmd_label(int cx);     // ":"
int docmd_comment(int cx);   // COMMENT, "#", ";"
int docmd_goto(int cx);      // GOTO, FORWARD, _FORWARD
int docmd_return(int cx);    // RETURN
int docmd_end(int cx);       // END, POP, STOP
int docmd_take(int cx);      // TAKE
int docmd_prompt(int cx);    // PROMPT
int docmd_continue(int cx);  // CONTINUE
int docmd_preset(int cx);    // FAST, CAUTIOUS, ROBUST
int docmd_shift(int cx);     // SHIFT
int docmd_eval(int cx);      // EVALUATE, _EVALUATE
constexpr int EVALBUFL = 32;
extern char evalbuf[EVALBUFL];   // the last EVALUATE result
int docmd_sexp(int cx);      // S-expression
int docmd_redo(int cx);      // REDO
int docmd_quenzo(int cx);    // QUENZO
extern char *sexpval;        // result text of the last S-expression
extern int sexpgave;          // the last S-expression command gave a value (did not fail)
extern char *lastsexp;       // text of the last S-expression command
int docmd_exit(int cx);      // EXIT, QUIT

// Output, screen and status commands.
int docmd_echo(int cx);      // ECHO, XECHO
int docmd_void(int cx);
int docmd_apc(int cx);
int docmd_write(int cx);     // WRITE, WRITELN
int docmd_beep(int cx);
int docmd_cls(int cx);
int docmd_screen(int cx);
int docmd_clear(int cx);
int docmd_date(int cx);
int docmd_status(int cx);
int docmd_succeed(int cx);   // SUCCEED, FAIL
int docmd_version(int cx);
int docmd_copyright(int cx);
int docmd_where(int cx);
int docmd_orient(int cx);
int docmd_trace(int cx);
int docmd_debug(int cx);
int docmd_eightbit(int cx);
int docmd_reset(int cx);

// Local file commands.
int docmd_cd(int cx);        // CD family, BACK, QCD
int docmd_pwd(int cx);       // PWD, LPWD
int docmd_mkdir(int cx);     // MKDIR, LMKDIR, RMDIR, LRMDIR
int docmd_space(int cx);
int docmd_type(int cx);      // TYPE, MORE, HEAD, TAIL, CAT
int docmd_print(int cx);

// System-access commands.
int docmd_push(int cx);      // PUSH, RUN, SPAWN, "!", "@"
int docmd_who(int cx);
int docmd_suspend(int cx);
int docmd_ping(int cx);
int docmd_redirect(int cx);
int docmd_edit(int cx);      // EDIT, BROWSE, MANUAL
extern char editfile[];      // the file last edited, fully qualified
extern char browsurl[];      // the URL last browsed
int docmd_nopush(int cx);    // NOPUSH, NOLOCAL
int docmd_exec(int cx);
int docmd_tapi(int cx);

// Transfer, server and remote front ends.
int docmd_bye(int cx);       // BYE, FINISH
int docmd_enable(int cx);    // ENABLE, DISABLE
int docmd_remote(int cx);
int docmd_server(int cx);
int docmd_epacket(int cx);
int docmd_msend(int cx);     // MSEND, MMOVE
int docmd_psend(int cx);
int docmd_xfermode(int cx);  // ASCII, TEXT, BINARY
int docmd_add(int cx);       // ADD, REMOVE
int docmd_login(int cx);     // LOGIN, LOGOUT
int docmd_associate(int cx);
int docmd_ftpcmd(int cx);    // USER, ACCOUNT, SITE, PASSIVE

// Connection, dialing and script front ends.
int docmd_close(int cx);
int docmd_input(int cx);     // INPUT, MINPUT, REINPUT
int docmd_output(int cx);    // OUTPUT, LINEOUT
int docmd_transmit(int cx);
int docmd_dial(int cx);      // DIAL, REDIAL, PDIAL, ANSWER, LOOKUP
int docmd_script(int cx);
int docmd_hangup(int cx);
int docmd_netopen(int cx);   // TELNET, RLOGIN, PIPE, SSH, IQSD, PTY
void resconn();              // the one-shot settings of a CONNECT undone
int docmd_telopt(int cx);

// Handlers of the other interpreter Parts.
int dodef(int cx);           // DEFINE, ASSIGN and their underscore forms
int doundef(int cx);         // UNDEFINE, _UNDEFINE
int doincr(int cx);          // INCREMENT, DECREMENT and their underscore forms
int xxundef(const char *name, int lst, int sim);   // 1 undefined, 0 not, -1 no such \%x
int incvar(const char *name, int64_t amount, int up);   // 0, or -1 not numeric
int doif(int cx);            // IF, WHILE, XIF, ASSERT
int dofor();
int doswitch();
int doelse();
int dogta(int cx);           // _GETARGS, _PUTARGS
int dogoto(const char *label, int cx);
int doreturn(const char *value);
// Copies one command block from *src to *dest (room bytes) as "{\flit(...)}", or the
// rest unchanged when it is no block; both pointers advance.  0, or -1 when it does not
// fit or its braces do not balance.
int litcmd(char **src, char **dest, int room);
int doask(int cx);           // ASK ASKQ GETOK GETC READ
int dopaus(int cx);          // PAUSE SLEEP WAIT MSLEEP
int doopen();
// The READ buffer: readblock + 1 bytes, null before the first OPEN READ or !READ.
extern char *readbuf;
extern int readblock;    // the most one READ stores (4096 at start)
extern int readsize;     // length of the line last stored by READ
extern int asktimedout;  // the last ASK-class command timed out
extern int didsetlin;    // connection commands given
// TYPE's translation sink: the write position and count of its buffer (mp null: none).
constexpr int STORECHARMAX = 49156;
extern char *mp;
extern int xn;
int storechar(char c);
int dodcl(int cx);           // DECLARE, UNDECLARE

int docmd_http(int cx);
int docmd_array(int cx);
char arrayitoa(int slot);   // the array character of a slot, -1 for none
int arrayatoi(int c);       // the slot of an array character, -1 for none
int docmd_learn(int cx);
extern int filecase;   // file names compare with case (non-zero) or without (0)

// Settings kept here for their later consumers.
extern char alrm_date[9];   // date of the alarm, "yyyymmdd"
extern char alrm_time[6];   // its seconds past midnight, five digits
extern int qz_alarm;        // an alarm is armed
long tod2sec(const char *t);   // time of day to seconds past midnight; -1 malformed, -3 empty
extern int kbchar;             // the key that ended the last PAUSE or INPUT, 0 none
long untiltod(const char *t);  // seconds from now until that time of day, today or tomorrow; -1 malformed
// The condition of IF, XIF, WHILE and ASSERT (cx the command): its value (0 false), or a
// negative parser status.
int boolexp(int cx);
extern const kwentry iftab[];   // the tests of a condition
extern const int nif;
int setautolocus(int x);
int setlocus(int x, int from);
const char *getdcset();     // keyword of the current file character set, "" when none
