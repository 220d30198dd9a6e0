// Program entry, start-up phases, guarded execution, the interrupt trap and exit.
#pragma once
#include "core/limits.h"
#include <csignal>

int qzmain(int argc, char **argv);

// ---- Guarded execution ------------------------------------------------------------
// A signal handler never jumps: the handler the system calls only records the signal
// (qzsignal below) and returns. Every wait goes through qzpoll (sys/timers.h), which
// also wakes on the signal self-pipe and calls qzchkjump(); that runs the program's
// handler for the signal (trap, timerh, sighup, winchh, ...) in the normal flow. Long
// computations call qzchkjump() at their natural steps. A handler that must abandon work calls qzlongjmp(),
// which throws qzjump naming its target; the guarded call that owns the target
// (cc_execute and friends) catches it and runs its failure function.
// Never call qzchkjump() from a destructor or a noexcept function.
struct qzjmpbuf {
    const char *name;   // for the debug log
    int armed;          // guarded calls now running on this target
};
struct qzjump {
    qzjmpbuf *target;
    int value;
};
using qzwork = void (*)(void *);
using qzhandler = void (*)(int);

extern qzjmpbuf cmjbuf;                      // the command-level jump target
extern volatile sig_atomic_t interrupted;    // an interrupt reached the trap
extern volatile sig_atomic_t qzsigany;       // a signal was recorded and not yet handled

// 0 after work returned normally; -1 after a jump to jb, when fail has run.
int cc_execute(qzjmpbuf *jb, qzwork work, qzwork fail);
int alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail);
int cc_alrm_execute(qzjmpbuf *jb, int seconds, qzhandler handler, qzwork work, qzwork fail);
// Throws qzjump to jb; returns (after a debug record) only when no guarded call owns jb.
void qzlongjmp(qzjmpbuf *jb, int value);
// Runs the handlers of signals recorded since the last call (may throw qzjump).
void qzrunsigs();
inline void qzchkjump()
{
    if (qzsigany)
        qzrunsigs();
}
// Installs handler h for sig the deferred way (SIG_IGN and SIG_DFL act at once).
// Returns the handler in force before, so that it can be put back later.
qzhandler qzsignal(int sig, qzhandler h);
// The disposition qzsignal would return, without changing it.
qzhandler qzgetsignal(int sig);
// Moves on whenever qzsignal changes what it knows of a disposition, so that a caller
// can tell that nothing changed since it last looked.
extern unsigned qzsigchanges;
// The read end of the self-pipe that every recorded signal writes a byte to (-1 before
// the first handler is installed): a wait that watches it cannot miss a signal that
// came just before it began. qzsigdrain empties it.
int qzsigfd();
void qzsigdrain();

// ---- Interrupt trap ---------------------------------------------------------------
extern int cmdint;     // SET COMMAND INTERRUPTION (1: keyboard interrupt honoured)
extern int xsuspend;   // SET SUSPEND (1: the suspend key stops the program)
extern int what;       // activity in progress (bits below)
enum { W_NOTHING = 0, W_SEND = 2, W_RECV = 4, W_REMOTE = 8, W_CONNECT = 16, W_COMMAND = 32, W_FTP = 128 };

void setint();
void trap(int sig);
void stptrap(int sig);
void cl_int(int sig);

// ---- Exit and clean-up ------------------------------------------------------------
extern int quitting;            // an exit is in progress
extern int DeleteStartupFile;   // delete the start-up command file at exit
[[noreturn]] void doexit(int status, int code);
void doclean(int n);
[[noreturn]] void fatal(const char *msg);
void fatal2(const char *arg, const char *msg);

// ---- Start-up ---------------------------------------------------------------------
extern int xargc, xargs;
extern char **xargv;
extern char *xarg0;
extern char *myname;
extern int howcalled;   // personality
enum { I_AM_QUENZO = 0, I_AM_TELNET = 1, I_AM_RLOGIN = 2, I_AM_IQSD = 3, I_AM_FTP = 4,
       I_AM_HTTP = 5, I_AM_SSHSUB = 6, I_AM_SSH = 7 };

constexpr int VERSIOLEN = 128;
extern char versio[VERSIOLEN];
extern const char *qzxsys;     // the system name text
extern long vernum, xvernum;
extern const char *qz_s_name, *qz_s_ver, *qz_s_who, *qz_s_test, *qz_s_tver, *qz_s_date;
extern const char *qz_s_xver;
extern long qz_l_ver, qz_l_xver;

extern unsigned char *keymap;   // 256 entries, identity at start
extern char **macrotab;         // 256 key macros, empty at start
extern int byteorder, bigendian, havelfs;
extern int initflg;             // the system interface has started
extern int cdmsgmax;
extern char *cdmsgstr;
extern char *cdmsgfile[8];
constexpr int MYHOSTL = 1024;
const char *qzmyhost();   // this host's name (qzhost), found when first asked for
extern int sstate, zstate;     // protocol start state; its copy from the command line
constexpr int CMDFILL = QZ_PATHBUF;
extern char cmdfil[CMDFILL];
extern int cfilef;
extern char *clcmds;
extern int iqsdcf;
constexpr int NSNDEXCEPT = 64, NRCVEXCEPT = 64;
extern char *sndexcept[NSNDEXCEPT], *rcvexcept[NRCVEXCEPT];
constexpr int CXT_MAX = 11;
extern int cxflow[CXT_MAX];

void makever();
int getiobs();
void initxlist();
void initflow();
int is_a_tty(int fd);
int isabsolute(const char *name);

// Phase runners, each run by cc_execute with an argument they ignore.
void dotakeini(void *);
void failtakeini(void *);
void docmdfile(void *);
void failcmdfile(void *);
void docmdline(void *);
void failcmdline(void *);
void doicp(void *);
void failicp(void *);

// ---- Command package and the initialization file -----------------------------------
constexpr int QZRCL = QZ_PATHBUF;   // initialization file name
constexpr int INIDIRL = 257;
extern int cmdinited;
extern char *quezrc;
extern char inidir[INIDIRL];
const char *qzinfodir();   // the documentation directory, or null
extern const char *iqsdconf;
extern int noherald;
extern char *bannerfile;

int cmdini();
void doinit();
void doiqsdinit();
void herald();
char *findinpath(const char *name);

// ---- Command-line pre-scan --------------------------------------------------------
extern int x_prescan, rcflag, noinit, inserver, srvcdmsg, sstelnet, quiet, remonly,
    stayflg, arg_x, cnflg, cflg;
void prescan();

// ---- Small utilities --------------------------------------------------------------
extern int pflag, msgflg;
int bgchk();
char *qz_time();
void qzhost(char *buf, int n);   // this host's name, qualified when it can be
const char *qz_errstr();
const char *qz_errstr_of(int e);
// The error number of the last file call that failed, kept where later calls cannot
// overwrite it; cleared when a transfer starts, so the failure hints name the call that
// failed and not whatever ran after it. 0 none.
extern int keptoserr;

// ---- Transfer-switch restore and automatic flow control ---------------------------
void ftreset();
extern int g_proto;   // the protocol in force before a one-shot switch changed it, -1 none
// Saved copies of the other one-shot settings, -1 when nothing is saved.
extern int g_urpsiz, g_spsizf, g_spsiz, g_spsizr, g_spmax, g_wslotr, g_prefixing, g_fncact,
    g_fncnv, g_fnspath, g_fnrpath, g_binary, g_xfermode, g_usepipes, g_displa, g_spath, g_rpath, g_patterns, g_skipbup, g_xfrxla;
extern char *g_pswd;                     // login password saved by a command's switch
extern int g_pflg, g_pcpt;
extern int autoflow;  // flow control is chosen by the connection type
int setflow();
// A generic server command: the type, then s1, s2, s3 as length-prefixed fields up to the
// first empty one; 'g' with cmarg set, or 'E' when they are too long.
int setgen(char type, const char *s1, const char *s2, const char *s3);
char *bldlen(const char *s, char *out);   // the position of the field's NUL
int shomdm();   // shows the modem signals; ttgmdm's result

extern int bgset;   // SET BACKGROUND: 1 on, 0 off, -1 automatic
extern char *inpbuf, *inpbp;   // the INPUT buffer and its write pointer
extern int inbufsize;
constexpr int INPBUFSIZ = 4096;
constexpr int APCBUFL = QZ_PATHBUF;
constexpr int LINBUFSIZ = 32774;
extern char *apcbuf;
extern char *line, *tmpbuf;    // general command work buffers
struct kwentry;
extern const kwentry *const spdtab;   // SET SPEED keywords
extern const int nspd;

