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
extern int ftp_deb;          // FTP debugging messages are shown
extern int ftp_csl, ftp_csx; // local and server file sets of text transfers, -1 no translation
