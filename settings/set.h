// The SET command and the settings it stores, its value parsers, and the small
// settings commands (CHECK, CHMOD, SAVE, PURGE, ARRAY SORT).
#pragma once
#include "cmd/parser.h"
#include "core/logs.h"

// ---------------------------------------------------------------- SET keyword values

// The values of the prmtab rows; HELP SET switches on the same values.
enum setcode {
    XYBCC = 1, XYDEBU = 2, XYDELA = 3, XYDUPL = 4, XYESC = 6, XYFILE = 7, XYFLOW = 9,
    XYHAND = 10, XYIFD = 11, XYINPU = 13, XYLINE = 15, XYPARI = 20, XYPROM = 22, XYQCTL = 24,
    XYREPT = 25, XYRETR = 26, XYSPEE = 27, XYMODM = 30, XYSEND = 31, XYRECV = 32,
    XYTERM = 33, XYATTR = 34, XYSERV = 35, XYWIND = 36, XYXFER = 37, XYLANG = 38,
    XYCOUN = 39, XYTAKE = 40, XYUNCS = 41, XYKEY = 42, XYMACR = 43, XYHOST = 44,
    XYNET = 45, XYCARR = 46, XYXMIT = 47, XYDIAL = 48, XYSESS = 49, XYBUF = 50,
    XYBACK = 51, XYDFLT = 52, XYCMD = 54, XYCASE = 55, XYWILD = 59, XYSUSP = 60,
    XYQUIE = 63, XYLCLE = 64, XYSCRI = 65, XYTEL = 67, XYOUTP = 68, XYEXIT = 69,
    XYPRTR = 70, XYBELL = 73, XYALRM = 75, XYPROTO = 76, XYPREFIX = 77, XYLOGIN = 78,
    XYINIL = 79, XYTMPDIR = 80, XYTCP = 82, XYDEST = 84, XYEDIT = 89, XYBROWSE = 91,
    XYEOF = 92, XYFLAG = 94, XYRELY = 97, XYSTREAM = 98, XYTLOG = 99, XYCLEAR = 100,
    XYFUNC = 102, XYFTPX = 103, XYSLEEP = 104, XYSSH = 105, XYTELOP = 106, XYCD = 107,
    XYSTOP = 109, XYSERIAL = 110, XYDISC = 111, XYOPTS = 112, XYQ8FLG = 113,
    XYTIMER = 114, XYFACKB = 115, XYHINTS = 119, XYEVAL = 120, XYFACKP = 121,
    XYSYSL = 122, XYQNXPL = 123, XYIQS = 124, XYROOT = 125, XYFTP = 126, XYSEXP = 127,
    XYGPR = 128, XYLOCUS = 129, XYMATCH = 132, XYRENAME = 134
};

extern const kwentry prmtab[];   // SET parameters
extern const int nprm;
extern const kwentry rmstab[];   // REMOTE SET parameters
extern const int nrms;
extern const kwentry protos[];   // the transfer protocols, for SET PROTOCOL and /PROTOCOL
constexpr int nprotos = 10;

// SET and REMOTE SET (rmsflg 1) of one prmtab value: a parser status, or for a remote
// setting the start state of the generic command that carries it.
int doprm(int xx, int rmsflg);
// A REMOTE SET code and its value text as a generic server command; the start state.
int remset(int code, const char *value);

// The families of doprm, each parsing the rest of the command.
int setline(int xx, int rmsflg);      // line and packet settings
int setnet(int xx);                   // TELNET, TELOPT, TCP, NETWORK, SSH
int setprogram(int xx, int rmsflg);   // command, transfer, server and program settings
int setsr(int xx, int rmsflg);        // SEND and RECEIVE
int setfil(int rmsflg);               // FILE
int settrm();                         // TERMINAL
int setat(int rmsflg);                // ATTRIBUTES
int setinp();                         // INPUT
int setxmit();                        // TRANSMIT
int doxdis(int which);                // TRANSFER DISPLAY (1) or the FTP display
int setproto();                       // PROTOCOL
int protofield(const char *dflt, const char *help, char *buf);
int dosetkey();                       // KEY
int setalarm(long t);                 // arms the alarm t seconds from now, 0 disarms
int setdest();                        // DESTINATION
int dochroot();                       // ROOT
void shodbl();                        // SHOW of SEND DOUBLE and RECEIVE IGNORE
void shoctl();                        // SHOW CONTROL
void shossh();                        // SHOW SSH

// Keeps the debug log from recording while a secret is parsed, also when an interrupt
// leaves the parse.
struct secretfield {
    int saved;
    explicit secretfield(bool secret) : saved(debok)
    {
        if (secret)
            debok = 0;
    }
    ~secretfield() { debok = saved; }
    secretfield(const secretfield &) = delete;
    secretfield &operator=(const secretfield &) = delete;
};

// ---------------------------------------------------------------- value parsers

extern const kwentry onoff[];      // off 0, on 1
extern const kwentry onoffaut[];   // auto 2, off 0, on 1
extern const kwentry beltab[];
extern const int nbeltab;
// Each parses the last field, confirms and stores: 1, -9 after a message, or the
// parser's negative status (nothing stored).
int seton(int *prm);                             // ON or OFF, default ON
int setonoff(int *prm, const char *dflt);        // ON or OFF with the given default
int setonaut(int *prm);                          // ON, OFF or AUTO, default AUTO
int setnum(int *prm, int x, int y, int max);     // finishes a cmnum result; max < 0 no limit
int setcc(const char *dflt, int *zz);            // a control character
int setbell();
// Shared steps of the SET branches.
int setkwd(const kwentry *t, int n, const char *help, const char *dflt, int *v);   // keyword, confirm, store
int kwrows(const kwentry *t);                    // rows before the end row
const char *kwname(const kwentry *t, int n, int v);   // the visible keyword of a value, or null
int setdone(int y);                              // success = 1 when y is positive; y
int setdisabled();                               // the service-mode refusal: 0, success 0
int setbytesize(const char *help, const char *dflt, int *n);   // 7 or 8: 1; else 0
int setnumber(int *prm, const char *help, const char *dflt, int max);   // cmnum, then setnum
// The same with a number below floor counted as floor.
int numfloor(int *prm, const char *help, const char *dflt, int floor, int max);
void setcmask(int bytesize);                     // 7 or 8
void setexitwarn(int x);
void setdebses(int x);

// ---------------------------------------------------------------- line and packet settings

extern int parity;    // 0 none, or "e" "o" "m" "s", applied in software
extern int flow;      // flow-control type; 1 XON/XOFF
extern int autoflow;  // flow is chosen by connection type
extern int turn;      // half-duplex turnaround is awaited
extern int turnch;    // the turnaround character
extern int hwparity;  // hardware parity letter, 0 none
extern int stopbits;  // 1 or 2, -1 leave the device alone
extern int clsondisc; // close the line when the carrier is lost
extern int fackbug, fackpath, qnxportlock;   // compatibility switches
extern const kwentry tnspdtab[];   // speeds of a com-port line
extern const int ntnspd;
extern const char *const sernam[]; // texts of the SET SERIAL values
extern const kwentry ooatab[];     // automatic 2, off 0, on 1
extern const kwentry xfrmtab[];    // transfer mode: automatic 0, manual 1
extern const kwentry ifdatab[];    // incomplete files: auto 2, discard 0, keep 1
extern const kwentry eoftab[];     // end of file: ctrl-z 1, length 0
extern const kwentry rltab[];      // remote echo: local 1, remote 0
extern const kwentry rltab[];      // local 1, remote 0 (echo)
extern const kwentry xfrmtab[], eoftab[], ifdatab[];

// ---------------------------------------------------------------- program settings
extern int duplex;    // SET DUPLEX: 0 full (the peer echoes), 1 half (local echo)

// SET FILE
extern int feol;        // line end of local text files: 10 LF, 13 CR, 0 CR LF
extern int eofmethod;   // 1: a Ctrl-Z ends a text file
extern int matchfifo;   // named pipes pass the read check
extern int fncact;      // collision action
extern int qzwarn;      // warn about collisions
extern int frecl;       // record length
extern int fmask;       // file byte mask
extern int patterns;    // 0 off, 1 on, 2 automatic
constexpr int FTPATTERNS = 256;
extern char *binpatterns[FTPATTERNS + 1], *txtpatterns[FTPATTERNS + 1];
extern int zofblock, zofbuffer, zobufsize;
extern int nscanfile;
extern int fnspath;
extern int dcset7, dcset8, s_cset, r_cset;

// SET MATCH
extern int matchdot;    // wildcards match names beginning with "."

// SET SERVER
extern int srvping;     // keep waiting (one second) for a command's output during a transfer
extern int srvtim, srvidl, srvdis;
extern char *x_user, *x_passwd, *x_acct;
extern int x_login, x_logged;

// SET PRINTER
extern char *printername;   // printer file or device, or a command; null for none
extern int printpipe;       // 1: printername is a command to pipe into
extern int noprinter;

// SET WILDCARD-EXPANSION and SET FILE FASTLOOKUPS
extern int wildena;     // wildcards are expanded (1) or taken literally (0)
extern int wildxpand;   // 1: the shell expands, 0: the program's own walk
extern int stathack;    // simple patterns list directories without asking for file types

// Settings read by the command loop and the dispatcher.
extern int hints;        // SET HINTS
extern int fndiags;      // SET FUNCTION DIAGNOSTICS
extern int cmd_quoting;  // SET COMMAND QUOTING
extern int xaskmore, saveask;   // more-prompting, and its default
extern int sexpecho;     // 0 off, 1 on, 2 auto
extern int oldeval;      // old EVALUATE style
extern int cmdadl;       // SET COMMAND AUTODOWNLOAD
extern int secho;        // SET SCRIPT ECHO
extern int ooflag;       // SET FLAG
extern int sleepcan;     // SET SLEEP CANCELLATION
extern int outesc;       // SET OUTPUT SPECIAL-ESCAPES
extern int pacing;       // SET OUTPUT PACING, milliseconds
extern int asktimer;     // SET ASK-TIMER
extern char *editor, *editopts, *browser, *browsopts;
extern char tlogsep[2];  // field separator of the brief transaction log
extern int sessft, slogts;
extern int unkcs;
extern char *tempdir;
extern int xfrbel, xfrint, whereflg;
extern char *xfrmsg;
extern int tslevel, xfrxla, tcs_save;
extern int xitwarn;
extern int g_xfermode;   // transfer mode kept for after a one-shot switch
extern char *sshcmd;     // SET SSH COMMAND, null for the built-in one
extern const char *defsshcmd;
// SET SEND and RECEIVE settings of this subsystem.
extern int rttflg, mintime, maxtime;   // dynamic time-outs and their bounds
extern int skipbup;                    // sending skips backup files
extern char *g_sfilter, *g_rfilter;   // the filters kept for after a one-shot switch
extern int sendipkts;                  // I packets are sent

extern int keep;        // keep incompletely received files
extern int nopush;      // no shell access
extern int cmask;       // terminal-session byte mask
extern int nolocal;     // local mode refused

// Settings read by the line, the files and the protocol.
extern unsigned short dblt[256];   // per byte: 1 ignore on receipt, 2 send twice
extern int xfrcan, xfrchr, xfrnum;   // remote cancellation: on, by which character, how many
extern int sexpmaxdep, sexptrunc;    // S-expression depth limit and integer results
extern int ignflag, dblflag;   // some byte is ignored on receipt / doubled when sent
extern int dest;               // where received files go: 0 disk, 1 screen, 2 printer, 3 nowhere

// ---------------------------------------------------------------- terminal settings

int settrmtyp();
int setautodl(int x, int y);
int setremcharset(int x, int y);
int setlclcharset(int x);
const char *getiact();
const char *gfmode(int mode, int upper);   // "text" or "binary"
const char *gmdmtyp();                     // name of the current modem type

// ---------------------------------------------------------------- PURGE and the others

extern int pu_keep, pu_list, pu_page, pu_ask, pu_dot, pu_hdg;
int dochk();
int dosave(int x);               // 0 keymap, 1 command
int savkeys(const char *name, int disp);
int dopurge();
int bkupnum(const char *s, int *i);
int setpurgopts();
void showpurgopts();
int dosort();
int douchmod();
// The value rules of a switch just parsed: 1, or CM_FAILED after the message that fits.
int switcharg(int takes, const char *noarg, const char *needarg);
