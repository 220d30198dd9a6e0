// The FTP client as the command interpreter sees it.
#pragma once
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <vector>
#include "core/startup.h"

int doxftp();
int ftpbye();
int ftpisopen();
int ftpisconnected();
int ftpisloggedin();
int doftpput(int cx, int who);
int doftprmt(int cx, int who);
int doftpusr();
int doftpres();
int doftpacct();
int doftpsite();
int dosetftppsv();
int doftptyp(int type);
int doftphlp();            // HELP FTP
int dosetftphlp();         // HELP SET FTP
int shoftp(int brief);     // SHOW FTP; brief: the connection part only
extern int ftpget;         // 0 never, 1 always, 2 while connected: route transfers to FTP

// Command-line use and session state.
int cmdlinget(int stay);
int cmdlinput(int stay);
int doftparg(char c);
// Connects (and with autologin logs in): 1 connected, even when the login failed; 0 not.
int ftpopen(const char *host, const char *service, int secure);
const char *ftp_cpl_mode();
const char *ftp_dpl_mode();
const char *ftp_authtype();
int ftpissecure();
extern char *ftp_host;       // the server's host name (set when a connection opens)
extern char *ftp_logname;    // user for the login
extern int ftp_action;       // 'g' get, 'p' or 's' put
extern int ftp_cmdlin;       // 1 opened from the command line, 2 with files to transfer
extern int ftpcode;          // last reply code, or a local failure code below
enum { FTPC_CONTROL = -1, FTPC_LOCALFILE = -2, FTPC_DATA = -3, FTPC_NETREAD = -4 };
constexpr int FTPREPLYL = 10240;
extern char ftp_reply_str[FTPREPLYL];
extern char ftp_srvtyp[64];

int dosetftp();   // SET FTP
int doftpget(int cx, int who);   // the GET family over FTP
extern int ftp_csl, ftp_csx; // local and server file sets of text transfers, -1 no translation

// The other SET FTP settings and the keyword tables of their values (settings.cpp).
#include "cmd/parser.h"
extern int ftp_fnc;          // collision action of downloads, -1 SET FILE COLLISION's
extern int ftp_deb;          // FTP debugging messages are shown
extern int ftp_err;          // error action in file groups: 0 proceed, 1 quit
extern int ftp_cnv;          // file names: 0 literal, 1 converted, 2 automatic
extern int get_auto;         // GET picks text or binary by the name patterns
extern int ftp_prm;          // send permissions after uploads: 0 off, 1 on, 2 when alike
extern int tenex;            // the type is tenex
extern int ftp_usn;          // store uploads with STOU
extern const kwentry ftptyp[];      // transfer types
extern const int nftptyp;
extern const kwentry ftpcolxtab[];  // collision actions of downloads
extern const int nftpcolx;
extern const kwentry ftpfntab[];      // file-name conversion
extern const int nftpfn;
extern const kwentry qorp[];        // error actions
extern const int nqorp;
extern const kwentry ftpcmdtab[];   // FTP subcommands
extern const int nftpcmd;
unsigned long gmstimer();    // milliseconds since local midnight, 0 when unknown
// Sets an int for the rest of a block and puts its value back on every way out.
struct ftpkeep {
    int &ref;
    int old;
    ftpkeep(int &r, int v) : ref(r), old(r) { r = v; }
    ~ftpkeep() { ref = old; }
    ftpkeep(const ftpkeep &) = delete;
    ftpkeep &operator=(const ftpkeep &) = delete;
};

// Installs a SIGINT handler for the rest of a block; the one in force before comes back
// on every way out (also when an interrupt jumps past the block).
struct ftpintr {
    qzhandler prev;
    explicit ftpintr(qzhandler h) : prev(qzsignal(SIGINT, h)) {}
    ~ftpintr() { restore(); }
    void restore()
    {
        if (prev != SIG_ERR)
            qzsignal(SIGINT, prev);
        prev = SIG_ERR;
    }
    ftpintr(const ftpintr &) = delete;
    ftpintr &operator=(const ftpintr &) = delete;
};
// Calls a saved SIGINT handler when it is a function of the program's own.
void ftpchain(qzhandler h);

// ---- SET FTP settings read by the client ------------------------------------------
extern int ftp_vbm;          // show server replies (this command)
extern int ftp_vbx;          // SET FTP VERBOSE-MODE, where each command starts from
extern int ftp_timeout;      // seconds per data read or write, 0 none
extern int ftp_csr;          // the server's file character set (UTF-8 at start)
extern int ftp_xla;          // translate text files between character sets
extern int mlstok;           // use MLST/MLSD
extern int ftp_aut;          // use AUTH
extern int ftp_dates;        // date downloaded files from the server (bit 2: this command)
extern char *fts_sto;        // server time offset "[+-]hh[:mm[:ss]]", null none
extern int ftp_psv;          // passive data connections
extern int ftp_spc;          // send PORT commands
extern int ftp_log;          // log in when connecting
extern char *ftp_apw;        // password of anonymous logins, null: user@host
extern int ftp_typ, g_ftp_typ;   // transfer type for transfers; the session's default
extern int ftp_testing;      // progress messages of the non-transfer subcommands

// ---- Control connection -----------------------------------------------------------
extern int csocket;          // control socket, -1 none
extern int connected, loggedin, anonymous;
constexpr int FTPHOSTL = 64;
extern char hostnamebuf[FTPHOSTL];
extern struct sockaddr_in hisctladdr, myctladdr;
constexpr int PROXYHOSTL = 1024;
extern char proxyhost[PROXYHOSTL];
extern int cpend;            // a reply is outstanding
constexpr int PASVL = 64;
extern char pasv[PASVL];     // address text of the last 227 reply
constexpr int SFTTABL = 16;
extern int sfttab[SFTTABL];  // [0] features offered and enabled; [n] row n of feattab
enum { SFT_AUTH = 1, SFT_LANG = 2, SFT_MDTM = 3, SFT_MLST = 4, SFT_PBSZ = 5, SFT_PROT = 6,
       SFT_REST = 7, SFT_SIZE = 8, SFT_TVFS = 9, SFT_UTF8 = 10, NFEATS = 11 };
extern const char *const featnames[NFEATS];
constexpr int FTP_BUFSIZ = 4096;
extern volatile sig_atomic_t havesigint;
extern int cancelfile, cancelgroup;
extern int dpyactive;        // the file-transfer display is active
extern int printlines;       // show the text of each reply line
extern int ftp_cpl, ftp_dpl; // protection levels, 1 clear

// Opens the control connection and reads the greeting: the host name, or null with
// ftpcode -1 and csocket -1.
const char *ftp_hookup(const char *host, int port);
// Sends cmd [arg] and reads the reply: its class 1-5, 4 when the connection was lost,
// 0 when nothing was sent. vbm -1 SET FTP VERBOSE-MODE, 0 quiet, 1 verbose, 9 silent.
int ftpcmd(const char *cmd, const char *arg, int lcs, int rcs, int vbm);
// Reads one reply: its class; 0 at an expected end (after QUIT), 4 at an unexpected one;
// -1 when showing the translated text failed. fc 1 AUTH, 2 FEAT.
int getreply(int expecteof, int lcs, int rcs, int vbm, int fc);
int scommand(const char *line);
int mygetc();
void ftpctlclose();          // closes the control socket and forgets its input
int ftpctlpending();         // control input already read and not yet taken
extern int ftpctlwait;       // milliseconds a reply may take, 0 no limit
void lostpeer();
int xlatec(int reset, int c, int rcs, int lcs);
extern const char *xgnbp;    // the string strgetc reads
int strgetc();
int strputc(char c);
const char *strval(const char *a, const char *b);
void cmdcancel(int sig);
int ftscreen(int object, char code, int64_t number, const char *text);
// Shared by the control and the data connection:
// the proxy host and port of SET TCP HTTP-PROXY (0, or -1 when the port is unknown);
int ftp_proxyaddrs(const char *proxy, char *name, int namelen, int *port);
// the IPv4 addresses of a dotted or resolved name, its canonical name into canon
// (the count, 0 when the name is unknown);
int ftp_resolve(const char *name, std::vector<struct in_addr> &addrs, char *canon, int clen);
// a new socket connected to the first address that answers (-1 after the messages);
int ftp_connect_addrs(const std::vector<struct in_addr> &addrs, int port,
                      struct sockaddr_in *out);
// proxy credentials asked after a 401 or 407 (1 when a user name was given);
int ftp_proxyauth(char *user, char *pass, int len);
void ftp_wipe(char *p, size_t n);   // overwrites a secret

// ---- Session ----------------------------------------------------------------------
extern unsigned short ftp_port;
constexpr int FTPUSERHOSTL = 976;
extern char ftp_user_host[FTPUSERHOSTL];
extern int servertype;       // 1 UNIX, 2 WIN32 or OS/2, 3 VMS, 5 DOS, 6 TOPS10, 7 TOPS20
enum { SYS_UNK = 0, SYS_UNIX = 1, SYS_WIN32 = 2, SYS_VMS = 3, SYS_DOS = 5, SYS_TOPS10 = 6,
       SYS_TOPS20 = 7 };
extern int alike;            // the server's system is this one's
extern int curtype, typesent;
enum { FTT_ASC = 0, FTT_BIN = 1, FTT_TEN = 6 };
extern int okrestart;
extern int ftpnoinit;        // /NOINIT: no REST, MODE, STRU or FEAT at login
extern char *ftp_tmp, *ftp_acc, *ftp_rdir;
extern int mdtmok, sizeok, featok, stouarg;
extern int sav_psv, sav_log;
int openftp(const char *host, int secure);
int ftp_init();
int changetype(int type, int vbm);
int ftp_rename(const char *from, const char *to);
int doftpren();
int ftpclose();
int ispathsep(int c);
// The local and server character sets of names: a file command's own while it runs,
// else the settings' (translation on); -1 both for none.
void ftp_namecsets(int *lcs, int *rcs);
extern int ftp_ncl, ftp_ncr;   // the running file command's name sets (-1 none), -2 none given

// ---- Connection-log records -------------------------------------------------------
extern char ftplogbuf[1024];
extern int ftplogactive;
extern long ftplogprev;
void dologftp();
void ftplogend();

// ---- Data connection --------------------------------------------------------------
extern int ftpdata;          // the data socket (listening in active mode), -1 none
extern int globaldin;        // the descriptor data input reads
extern int passivemode, sendport;
extern struct sockaddr_in data_addr, hisdataaddr;
constexpr int FTPCMDBUFL = 10240;
extern char ftpcmdbuf[FTPCMDBUFL];
// 0 ready; -1 a local failure; 1 PORT refused.
int initconn();
int dataconn();
void dropdata();             // closes the data sockets
int check_data_connection(int fd, int writing);

// ---- Data channel input and output ------------------------------------------------
extern unsigned char *ucbuf;
extern int actualbuf, ucbufsiz, nout, dout;
extern int ftp_timed_out;
int ftpbufalloc();           // the data buffer, made once at the first connection
// Sends all of p[0..n) on a socket (a peer that has gone raises no signal): 0, or -1.
int ftp_sendall(int fd, const char *p, size_t n);
int secure_getc(int fd, int reset);
// Up to max bytes of the data input at once (never 0), or the code secure_getc would give.
int secure_read(int fd, char *buf, int max);
int netgetc();               // the data input as a byte source
int xxout(char c);
int zzsend(int fd, unsigned char c);
int secure_flush(int fd);
int empty(const int *fds, int nfds, int seconds);

// ---- File receive -----------------------------------------------------------------
extern int ftprecvret;
extern int out2screen;
// Receives one file or listing: 0, 1 when a restart finds the local file complete, -1.
int recvrequest(const char *cmd, const char *local, const char *remote, const char *mode,
                int unused, int recover, const char *pipename, int xlate, int lcs, int rcs);
int pipeout(char c);
int scrnout(char c);
int iscanceled();
void mlsreset();

// ---- File send and modification times ---------------------------------------------
struct ftpsndreq {
    qzhandler oldintr, oldintp;
    int reply, incs, outcs;
    const char *cmd, *local, *remote;
    int bytes, restart, xlate;
};
extern struct ftpsndreq ftpsnd;
extern int ftpsndret;
extern char *havemdtm;       // a modification time text a listing supplied, or null
void doftpsend(void *);
void doftpsend2(void *);
void failftpsend(void *);
void failftpsend2(void *);
void cancelsend(int sig);
extern qzjmpbuf ftpsndjb;    // the jump target of a send's phases
// set 0: 0 local older, 1 same, 2 local newer, -1 unknown; set 1: 0 dated, -1 not.
int chkmodtime(const char *local, const char *remote, int set);
struct tm;
bool parsemdtm(const char *s, struct tm *t);   // a server's time text as UTC: false malformed

// ---- Remote file listings ---------------------------------------------------------
extern int mgetmethod, mgetforced;
enum { FTPLS_NLST = '/', FTPLS_MLSD = '0' };
extern int64_t havesize;
extern int havetype;         // 0 unknown, 1 FILE, 2 DIR, 3 CDIR, 4 PDIR
extern int mlsdepth;
extern int lsrefused;        // the server refused the last listing (a reply of 400 or more)
// After a listing of name (and pattern) yielded nothing: 1 when the server refused it and
// name is a plain name, to be acted on by name so that the server's reply decides (the
// listing's facts cleared); -1 when it refused a pattern (with its message); 0 otherwise.
int lsrefusal(const char *name, const char *pattern);
const char *remote_files(int newquery, const char *name, const char *pattern);
// The facts of one MLSD line into havesize, havetype (-1 no type fact) and havemdtm:
// the name after them, or null when there is none.
const char *mlsdfacts(char *line);
bool plaindir(const char *name);        // one plain component: a directory to enter
bool nameescapes(const char *name);     // absolute, or climbs with a ".." part

// Directory changes on the server (the FTP commands).
int doftpcwd(const char *dir, int vbm);
int doftpcdup();

// The FTP subcommands that other entries share (commands.cpp).
int doftpxmkd(const char *dir, int vbm);  // MKD (XMKD): 1 accepted, else 0; sets success
int doftpmkd();
int doftprmd();
int doftppwd();
int doftpxhlp();
int doftpdir(int cx);                     // 7 DIRECTORY, 36 VDIRECTORY

// GET /NAMELIST output (get.cpp): the stream, null none, and its name ("-" standard output).
extern FILE *fp_nml;
extern char *ftp_nml;

// The file commands (get.cpp, put.cpp).
extern int ftp_fai;          // files that failed in the last group
extern int forcetype;        // the command forced the transfer type
int ftpconvmode(int cnv);    // SET FTP FILENAMES with automatic resolved for this server
// Evaluates a name template into out (len bytes), or copies it while quoting is off: 0, -1.
// With shell, the template is a command: the file name it takes in is one word of it.
int ftpevalname(const char *tmpl, char *out, int len, bool shell = false);
// The statistics and the display's end report of a group (ok 1 or 0; last: lastxfer).
void ftpendstats(unsigned long t0, int ok, int last);
void ftpclosenml();          // closes the /NAMELIST stream (never standard output)
// The collision action rename (0) or backup (2) on the local name, before a GET: the
// name is made now (rename; a new name when it is taken) or what has it is backed up.
// *append becomes the getfile mode: 3 write into the file made, 2 make it anew, backing
// up what another copy made there meanwhile. 0 done, -1 failed.
int ftpcollide(char *local, int len, int colact, int *append);
// Receives one file: 0, a positive value when a restart found nothing to do, negative on
// failure (-4 timed out). local "-" is the screen; pipename a command, or null. append:
// 1 append, 2 a new file after a backup, 3 into the empty file made for it.
int getfile(const char *remote, const char *local, int recover, int append, const char *pipename,
            int xlate, int lcs, int rcs);
// Sends one file: 0 sent, -1 failed, positive when skipped (3 type, 1 dates, 12-14 simulated).
// flags: 1 update, 2 restart, 4 simulate.
int putfile(int cx, const char *local, const char *asname, int force, int moving,
            const char *mvto, const char *rnto, const char *srvrn, int cnv, int usn, int filetype,
            int prm, int lcs, int rcs, int flags);
extern char *ftp_service;    // the port or service a command-line URL named, null "ftp"
// A send-list result other than a file, with its message: 1 go on, 0 the list ended, -1
// the group ends as failed (quit: error action quit; cmdline: the personality's rules).
int ftpgnfail(int g, int quit, int sent, bool cmdline);
// Switch values of the FTP file commands, shared by the GET and PUT families (a switch
// of both has one value); they index the command's switch slots.
enum {
    FSW_BIN = 0, FSW_DEL = 1, FSW_EXC = 2, FSW_LAR = 3, FSW_SCR = 4, FSW_BEF = 5, FSW_AFT = 6,
    FSW_QUI = 8, FSW_REC = 9, FSW_SMA = 10, FSW_TXT = 12, FSW_CMD = 13, FSW_RES = 14,
    FSW_USN = 15, FSW_ASN = 16, FSW_NAF = 19, FSW_NBE = 20, FSW_FLT = 21, FSW_NAM = 23,
    FSW_MOV = 24, FSW_REN = 25, FSW_TEN = 26, FSW_LIS = 27, FSW_NOB = 28, FSW_DOT = 29,
    FSW_NOD = 30, FSW_ARR = 31, FSW_TYP = 32, FSW_XPA = 33, FSW_PRM = 34, FSW_ERR = 35,
    FSW_LCS = 36, FSW_RCS = 37, FSW_UPD = 38, FSW_COL = 39, FSW_NML = 40, FSW_SRN = 41,
    FSW_FOL = 42, FSW_NOF = 43, FSW_SIM = 44, FSW_DIF = 45, FSW_MAT = 46, FSW_NLS = 47,
    FSW_MLS = 48
};

// The switches the GET and PUT families share (same values in both tables): 1 parsed,
// 0 not one of them, or the parser's status.
struct pvtable;
int ftpcommonsw(int c, pvtable &pv, bool get);
// The type switches given, or the command line's manual mode, force the transfer type.
void ftpforcetype(pvtable &pv);
// The character-set switches given: the local and server sets and whether to translate.
void ftpcsets(pvtable &pv, int *lcs, int *rcs, int *xlate);
int ftpfail(const char *msg);   // prints the message: success 0, CM_FAILED
