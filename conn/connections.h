// Connections: opening and closing lines and hosts, and the connection log.
#pragma once
#include "cmd/parser.h"

extern int local;     // the program drives the line (local mode)
extern int network;   // the open connection is a network one
extern int nettype;   // network type of SET HOST; 1 TCP/IP

int dologend();       // ends the current connection-log record
long cxelapsed(const char *rec);     // seconds since the record began, -1 unknown
void cxlogwrite(const char *rec);    // one record onto the connection log, when it is on
// Completes rec (size bytes) with its elapsed time, kept in *prev, and writes it.
void cxlogfinish(char *rec, int size, long *prev);
constexpr int CXLOGBUFL = 1024;
extern char cxlogbuf[CXLOGBUFL + 1];   // the current connection-log record
extern int cx_active;                  // the record describes an open connection
extern long cx_prev;                   // elapsed seconds of the last ended connection
extern int dialog;                     // the connection log is open
extern char *diafil;                   // its file name

// Commands and operations the interpreter hands over.
int doxconn(int cx);             // CONNECT and CQ with their switches
int doconect(int q, int async);  // a terminal session on the open line
int dodial(int cx);              // DIAL REDIAL PDIAL ANSWER LOOKUP
int doinput(int timo, char *ms[], int mp[], int flags, int count);
int doreinp(int timo, const char *s, int pat);
int dologin(const char *cmdstr); // SCRIPT
int dooutput(const char *s, int cx);   // OUTPUT, LINEOUT
int transmit(const char *s, char t, int xlate, int binary, int xxecho);
int hupok(int x);                // may the program leave while a connection is open
int setlin(int xx, int zz, int fc);   // SET LINE/PORT/HOST and the direct host commands
int clsconnx(int ask);                // 1 closed, 0 nothing open, -1 refused
int cx_net(int net, int protocol, const char *host, const char *svc, const char *username,
           int wait, int conn, int srv, int fromset, int quiet1);
void slrestor();                      // the user ID and wait setting of one SET HOST put back
void setslmsg(const char *s);         // the last connection failure, null clears it
extern char *slmsg;                   // text of the last connection failure
extern int mdmsav, netsave;
constexpr int NCXNAME = 11;
extern const char *const cxname[NCXNAME];   // connection type names by cxtype

extern int carrier;        // SET CARRIER-WATCH (0 off)
extern int cxtype;         // connection type
extern int mdmtyp;         // current modem type (above 0 when set)
extern int dialsta;        // last dial result
extern int whyclosed;      // argument of "on_close"
extern char ttname[];      // name of the current line, host or command
constexpr int TTNAMLEN = 512;
extern int apcstatus;      // APC handling; bit 2 "unchecked"
extern int apcactive;      // 1 host-sent APC commands run, 2 self-queued ones

int mdmhup();              // hangs the modem up
extern int i_active;       // an INPUT command is waiting
extern int instatus;       // how the last INPUT ended (2 interrupted from the keyboard)
extern int escape;         // the terminal-session escape character
extern int tt_escape;      // the escape character is enabled
constexpr int TTTRIGGERS = 8;
extern char *tt_trigger[TTTRIGGERS];         // strings that end a terminal session
extern char *triggerval;                     // the one that ended the last session
extern int cdtimo;                           // SET CARRIER-WATCH timeout, seconds
extern const char *tt_trmatch[TTTRIGGERS];   // how far each has been matched
void getdialenv();         // dialing defaults from the environment
void ndinit();             // dialing and network directories
void getnetenv();

// Dialing, directories and the connection log as other Parts read them.
extern int dialcapas;          // modem capability bits set by the user, 0 none
extern int dialfc;             // dialing flow control, 10 automatic
extern int tcsr, tcsl;         // remote and local terminal character sets
extern const kwentry mdmtab[]; // modem types
extern const int nmdm;
extern const kwentry netcmd[]; // network types
extern const int nnets;
extern int nnetdir;            // network directory files loaded
extern int nhcount;            // matches of the last lunet
const char *dialmsg(int status);   // text of a dial status
const char *getdm(int code);       // the modem's dial-modifier text, empty when none
const char *pncvt(const char *number);
const char *gmdmtyp();
int lunet(const char *name);   // matches of name in the network directories, -1 error
void ndreset();
void setnetdirs(const char *s);   // the blank-separated file names become the directory list
constexpr int MAXNETDIR = 32;
constexpr int MAXNETHITS = 4095;
extern char *netdir[MAXNETDIR];
extern char *nh_p[MAXNETHITS], *nh_p2[MAXNETHITS], *nh_px[4][MAXNETHITS];   // address, type, extras
extern char *n_name;   // name of the first matching entry
extern int dialdpy;    // SET DIAL DISPLAY
void dologline();
void dolognet();
long dologshow(int fc);

// Settings kept here for their later consumers.
extern int duplex;        // 1 half duplex: the program echoes what is typed
extern int debses;        // terminal-session debugging
extern int sosi, tnlm, oldplex, tt_crd, tt_lfd, tt_print;
extern int autodl, adl_ask, adl_err;   // automatic download: on, ask first, stop on error
extern int tt_idlelimit, tt_idlesnd_tmo, tt_idleact;
extern char *tt_idlestr, *tt_idlesnd_str;
extern int sl_uid_saved, sl_tn_saved;  // connection values to be taken again
// INPUT settings.
extern int indef, inecho, insilence, inautodl, inintr;
extern double inscale;
extern char *inpscale;
// TRANSMIT settings.
constexpr int XMITBUFL = 50;
extern int xmitf, xmitl, xmitp, xmitx, xmits, xmitw, xmitt;
extern char xmitbuf[XMITBUFL + 1];
int setmodem();            // SET MODEM
int setdial(int y);        // SET DIAL (-1: parse the keyword first)
int setdcd();              // SET CARRIER-WATCH
int parsdir(int y);        // a list of directory files: 0 dialing, 1 network, 2 server path
// The transfer set between the remote and the local terminal sets (0-8).
int gettcs(int remote, int localset);
// The terminal session's triggers: the index of the one that c completes, or -1.
int autoexitchk(int c);
