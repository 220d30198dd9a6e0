// The FTP client as the command interpreter sees it.
#pragma once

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
int ftpopen(const char *host, const char *service, int x);
const char *ftp_cpl_mode();
const char *ftp_dpl_mode();
const char *ftp_authtype();
extern char *ftp_host;       // host given with -9 or the FTP personality
extern char *ftp_logname;    // user for the login
extern int ftp_action;       // 'g' get, 'p' or 's' put
extern int ftp_cmdlin;       // 1 opened from the command line, 2 with files to transfer
extern int ftpcode;          // last reply code
constexpr int FTPREPLYL = 4096;
extern char ftp_reply_str[FTPREPLYL];
extern char ftp_srvtyp[64];

int dosetftp();   // SET FTP
int doftpget(int cx, int who);   // the GET family over FTP
extern int ftp_csl, ftp_csx; // local and server file sets of text transfers, -1 no translation

// SET FTP settings and the server features in use (settings.cpp).
#include "cmd/parser.h"
extern char *ftp_apw;        // anonymous-login password, null for the default form
extern int ftp_log;          // log in while connecting
extern int ftp_xla;          // translate text files between character sets
extern int ftp_fnc;          // collision action of downloads, -1 SET FILE COLLISION's
extern int ftp_dates;        // 1: date downloaded files; 2 ORed in: for this command only
extern int ftp_deb;          // FTP debugging messages are shown
extern int ftp_err;          // error action in file groups: 0 proceed, 1 quit
extern int ftp_cnv;          // file names: 0 literal, 1 converted, 2 automatic
extern int get_auto;         // GET picks text or binary by the name patterns
extern int ftp_psv;          // passive data connections
extern int ftp_prm;          // send permissions after uploads: 0 off, 1 on, 2 when alike
extern int ftp_tst;          // progress messages of the non-transfer subcommands
extern int ftp_spc;          // a PORT command for each data connection
extern int ftp_csr;          // the server's file character set
extern char *fts_sto;        // offset added to the server's file times, null none
extern int ftp_timeout;      // seconds per data read or write, 0 none
extern int ftp_typ, g_ftp_typ;   // transfer type (0 text, 1 binary, 6 tenex), saved default
extern int tenex;            // the type is tenex
extern int ftp_usn;          // store uploads with STOU
extern int ftp_vbm, ftp_vbx; // show server replies: this command, SET FTP VERBOSE-MODE
extern int featok, mdtmok, mlstok, sizeok, ftp_aut;   // FEAT, MDTM, MLST, SIZE, AUTH are used
extern int passivemode;      // passive mode of the open connection
extern int sendport;         // PORT commands of the open connection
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
