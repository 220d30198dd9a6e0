// The console: terminal modes (as found, cbreak, raw), reading with a time limit,
// writing, background and job-control state, its signal handlers, and the formatted
// output helpers through which all user-visible text goes (Telnet text in service mode).
#pragma once
#include <csignal>
#include <cstdio>

extern int cgmf;        // 1 modes taken, -1 not a terminal or in the background, 0 not tried
extern int constate;    // 0 modes as found, 1 cbreak, 2 raw
extern int qzxech;      // the console is in cbreak or raw mode: the program echoes
extern int escchr;      // escape character last given to concb or conbin
extern int backgrd;     // running in the background
extern int jc;          // job control is available
extern int sigint_ign;  // SIGINT is currently ignored
// Set (also from signal handlers) when the process group or the terminals may have
// changed, so that conbgt asks the kernel again; cleared when it has asked.
extern volatile sig_atomic_t constale;

int congm();                      // 1 taken now, 0 earlier, -1 not a terminal
int concb(char esc);              // cbreak mode
int conbin(char esc);             // raw binary mode
int conres();                     // restore the modes found
int coninc(int timo);             // a byte 0-255, -1 error or end of input, -2 time-out
int conchk();                     // characters waiting at the console
int conoc(char c);
int conol(const char *s);
int conoll(const char *s);        // s, then CR LF
int conola(const char *s[]);      // until the first empty or missing entry
int conxo(int n, const char *s);
long congspd();                   // console speed in bit/s, -1 unknown
void conbgt(int flag);            // sets backgrd and jc; flag 1: no SIGINT test
                                  // asks the kernel only when constale is set
void conint(void (*handler)(int), void (*stophandler)(int));
void concont(int sig);            // SIGCONT: only noted, through constale
void connoi();
int psuspend(int allowed);        // 0 after stop and continue, -1 not allowed or failed

// Formatted output (console_service.cpp).
[[gnu::format(printf, 1, 2)]] int qzxprintf(const char *fmt, ...);
[[gnu::format(printf, 2, 3)]] int qzxfprintf(FILE *fp, const char *fmt, ...);
int qzxperror(const char *s);
