// The communication line: opening, modes and parity, packet-framed input and output.
#pragma once

extern int ttprty;   // parity on the line for packets: 0 none, else "e" "o" "m" "s"

int ttol(const unsigned char *buf, int n);   // bytes written, -1 failed, -3 no line or broken
int ttinl(unsigned char *dest, int max, int timo, int eol, int start, int turn);
extern int ttinctimo;   // the last ttinc ended by its time limit
int ttinc(int timo);    // a byte 0-255; -1 time-out, -2 no line, -3 read failure or end, -4 failure while timed
int ttoc(char c);       // 0, -1 on failure or after 15 seconds
int ttchk();                    // bytes waiting on the line, -2 no line
int ttwait(int fd, int secs);   // 1 when fd became readable within secs, else 0

extern int ttyfd;        // the open line, -1 none
extern char dftty[];     // default line, "/dev/tty"
extern int dfloc;        // default local mode
extern int dfprty;       // default parity
extern int exithangup;   // hang up and close the line at exit
extern int haslock;      // a lock file is held
extern int ttfdflg;      // the line is a descriptor adopted by number
extern int ttmdm;        // type argument of the last open
extern int ttnet;        // network type of the line
extern long speed;       // line speed
extern int wasclosed;    // the connection was closed since the last open
extern int pty_fork_pid; // child on a pseudo-terminal, -1 when none
int ttopen(char *name, int *lcl, int modem, int timo);
int ttclos(int x);
long ttgspd();
int ttgmdm();
int *ttspdlist();
int syscleanup();
void le_init();          // empties the held-input ring
int ttpkt(long speed, int flow, int parity);   // packet mode; below 0 on failure
int ttres();                                   // back to the mode before packet mode
int ttflui();                                  // discards pending line input
int ttruncmd(const char *command);             // runs a command on the line: 1 ok, 0 not
