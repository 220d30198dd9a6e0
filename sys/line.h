// The communication line: opening and closing with its lock file, modes, speeds and
// modem signals, byte and packet input and output, and commands on a pseudo-terminal.
#pragma once
#include <termios.h>

// ---- Opening and closing ------------------------------------------------------------
constexpr int TTNMSVL = 4097;
extern int ttyfd;        // the open line, -1 none
extern char ttnmsv[TTNMSVL];   // the name the line was (last) opened with
extern char dftty[];     // default line, "/dev/tty"
extern int dfloc;        // default local mode
extern int dfprty;       // default parity
extern int exithangup;   // hang up and close the line at exit
extern int ttfdflg;      // the line is a descriptor adopted by number
extern int ttmdm;        // type argument of the last open (11 for a command pipe)
extern int ttnet;        // network type of the line
extern int xlocal;       // this program drives the line (local mode)
extern int netconn;      // the line is a network connection, pty or command pipe
extern int ttpipe, ttpty;   // the line is a command pipe / a pseudo-terminal
extern int fdflag;       // standard input or output is not a terminal
extern int wasclosed;    // the connection was closed since the last open
extern int ttotmo;       // the last device open was cut off by its time limit
extern int ttpid;        // child of a command pipe, 0 none
extern int fdin, fdout;  // ends of a command pipe: its output we read, its input we write
extern int telnetfd;     // descriptor 0 is a Telnet socket handed to the program
extern int gotsigs;      // modem signals were read since the open
extern int nosigs;       // the line has no modem signals to read (found since the open)
extern int linesock;     // the line reads as a socket: -1 not known yet, 0 no, 1 yes
void forgetline();       // forgets what was found out about the line at its last open
void ttblock();          // puts back the blocking mode the line's descriptor had
void ttxhold(int on);    // a transfer starts (1) or ends (0): a line adopted by number is held non-blocking meanwhile
extern struct termios ttold, ttraw, tttvt;   // modes found at open, packet and terminal copies

// 0 opened; 1 Telnet socket adopted; -1 failure; -2 timed out; -3 lock error;
// -4 access denied; -5 in use. Type: modem type, or -11 command pipe, -15 pty,
// other negatives a network type.
int ttopen(char *name, int *lcl, int modem, int timo);
int ttclos(int x);              // 0 always
int ttruncmd(char *cmd);        // 1 when the command on the line ended with status 0
int syscleanup();
int do_open(const char *path);  // descriptor or -1

// ---- Lock files -----------------------------------------------------------------------
constexpr int FLFNAML = 129;
constexpr int LOCK2L = 128;
constexpr int LOCKPIDL = 16;
extern int haslock;             // a lock file is held
extern char flfnam[FLFNAML];    // the lock file held or tried
extern char lock2[LOCK2L];      // the second lock, for the target of a linked name
extern char lockpid[LOCKPIDL];  // owner of the lock that refused the last open
extern char lockdir[4097];      // "/var/lock", or QZ_LOCKDIR from the environment
extern const char *DIRCMD;      // lists a lock file that cannot be read
int ttlock(const char *ttdev);  // 0 taken, -1 lock error, -2 locked by another process
int ttunlck();
int ttrpid(const char *name);   // owner's pid, -1 unreadable
int ttchkpid(int pid);          // 1 alive
int ttlockrpt();                // reports the owner of the lock that refused an open
const char *ttglckdir();

// ---- Modes, speeds, flow control and modem signals ------------------------------------
extern int ttprty;   // parity on the line for packets: 0 none, else "e" "o" "m" "s"
extern long speed;       // line speed
extern int ttspeed;      // speed last set or read, -1 unknown
extern int ttflow;       // flow control in force, -9 none recorded
extern int tvtflg;       // terminal mode is in force
extern int ttcarr;       // carrier watching: 0 off, 1 on, 2 automatic
extern int nodelay_sav;  // TCP no-delay saved while packet mode forces it, -1 none
int ttpkt(long speed, int flow, int parity);
void nodelay_restore();   // the user's TCP no-delay back after packet mode forced it
int ttvt(long speed, int flow);
int ttres();
int ttsspd(int cps);     // 1 set, 0 nothing to do, -1 failure or unsupported
long ttgspd();
int *ttspdlist();
int ttsetflow(int flow);
int tthflow(struct termios *attr, int on);
int carrctl(struct termios *attr, int carrier);
int ttscarr(int mode);
int ttgmdm();            // bits: 1 CTS 2 DSR 4 DCD 8 RI 16 DTR 32 RTS; -1 failure, -2 none
int ttsndb();
int ttsndlb();
int sndbrk(int msec);
int tthang();            // 1 hung up, 0 nothing done, -1 failure

// ---- Input and output ---------------------------------------------------------------
constexpr int MYBUFLEN = 32768;
extern int ttpmsk;       // mask on received bytes: 255, 127 under parity
extern int needpchk;     // the parity of the next packet is to be sensed
extern int csave;        // start character kept for the next ttinl, -1 none
extern int ttinctimo;    // the last ttinc ended by its time limit
int ttol(const unsigned char *buf, int n);   // bytes written, -1 failed, -3 no line or broken
// Streamed packets: n bytes gathered to go out with the next ones, as many to a write
// as the line takes at once (what is gathered is written first when full; where two
// do not fit, each goes out at once): n, or as ttol when a write fails.
constexpr int OQUEUELEN = 32768;
int ttolq(const unsigned char *buf, int n);
int ttoflush();         // writes what is gathered: 0, or as ttol
void ttodrop();         // forgets what is gathered (the transfer or the line is gone)
// What waits on the line as ttchk, for a sender between its packets. The kernel is
// asked once per OQUEUELEN bytes written or once 10 ms have passed since it was last
// asked (and not before anything was written), else what was read ahead counts: an
// answer to bytes still gathered cannot have come.
int ttchkback();
int ttlost();           // 1 when the line is closed or its carrier lost; asks nothing else
int ttinl(unsigned char *dest, int max, int timo, int eol, int start, int turn);
int ttinc(int timo);    // a byte 0-255; -1 time-out, -2 no line, -3 read failure or end, -4 failure while timed
int ttxin(int n, unsigned char *buf);   // count read, -1 after a failure
int ttoc(char c);       // 0, -1 on failure or after 15 seconds
int ttchk();                    // bytes waiting on the line, -2 no line
int in_chk(int channel, int fd);
int ttflui();
void ttflux();
int ttpeek();
int ttwait(int fd, int secs);   // 1 when fd became readable within secs, else 0
int tt_tnopt(int c);

// The held-input ring the Telnet layer fills.
void le_init();          // empties the held-input ring
int le_putchar(int c);
int le_puts(const unsigned char *s, int n);
int le_getchar(unsigned char *out);
int le_inbuf();

// ---- Pseudo-terminal sessions -----------------------------------------------------------
constexpr int XLINEL = 17;
extern char Xline[XLINEL];   // name of the pty's slave side, empty when none
extern int pty_fork_pid; // child on a pseudo-terminal, -1 when none
int do_pty(const char *cmd);   // 0 the command runs with ttyfd its pty's master, -1 failed
void end_pty();
int getptyslave();
void exec_cmd(const char *cmd);
const char *ttgtpn();   // the typical serial device name of this system
