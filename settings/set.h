// The SET command and the settings it stores.
#pragma once
#include "cmd/parser.h"

extern int parity;    // 0 none, or "e" "o" "m" "s", applied in software
extern int flow;      // flow-control type; 1 XON/XOFF
extern int turn;      // half-duplex turnaround is awaited
extern int turnch;    // the turnaround character

// SET FILE
extern int feol;        // line end of local text files: 10 LF, 13 CR, 0 CR LF
extern int eofmethod;   // 1: a Ctrl-Z ends a text file
extern int matchfifo;   // named pipes pass the read check
extern int fmask;       // mask applied to file bytes: 0xFF, or 0x7F for 7-bit files
extern int r_cset;      // the file set for receiving was chosen explicitly

// SET MATCH
extern int matchdot;    // wildcards match names beginning with "."

// SET SERVER
extern int srvping;     // keep waiting (one second) for a command's output during a transfer
extern int unkcs;       // keep a file whose character set is unknown

// SET PRINTER
extern char *printername;   // printer file or device, or a command; null for none
extern int printpipe;       // 1: printername is a command to pipe into

// SET WILDCARD-EXPANSION and SET FILE FASTLOOKUPS
extern int wildena;     // wildcards are expanded (1) or taken literally (0)
extern int wildxpand;   // 1: the shell expands, 0: the program's own walk
extern int stathack;    // simple patterns list directories without asking for file types

// The SET command and the small settings commands.
extern const kwentry prmtab[];   // SET parameters
extern const int nprm;

int doprm(int xx, int rmsflg);   // SET with the value of its prmtab row
int seton(int *prm);             // ON or OFF (default ON) and a confirmation
int dochk();
int dosave(int x);               // 0 keymap, 1 command
int dopurge();
int dosort();
int douchmod();
int dochroot();
int settrmtyp();
int setalarm(long t);
int setautodl(int x, int y);
extern int autodl;      // a transfer start seen by the terminal session runs its command
extern int inautodl;    // the same for data read by INPUT
extern int debses;      // the terminal session shows control characters (debug display)
int setremcharset(int x, int y);

// Settings read by the command loop and the dispatcher.
extern int hints;        // SET HINTS
extern int fndiags;      // SET FUNCTION DIAGNOSTICS
extern int cmd_quoting;  // SET COMMAND QUOTING
extern int xaskmore, saveask;   // more-prompting, and its default
extern int sexpecho;     // 0 off, 1 on, 2 auto
extern int oldeval;      // old EVALUATE style
extern int cmdadl;       // SET COMMAND AUTODOWNLOAD

extern int keep;        // keep incompletely received files
extern int nopush;      // no shell access
extern int cmask;       // terminal-session byte mask
extern int nolocal;     // local mode refused

// Settings read by the line, the files and the protocol.
extern int clsondisc;          // close the line when the carrier is lost
extern unsigned short dblt[256];   // per byte: 1 ignore on receipt, 2 send twice
extern int hwparity;           // hardware parity letter, 0 none
extern int stopbits;           // 1 or 2, -1 leave the device alone
extern int xfrcan, xfrchr, xfrnum;   // remote cancellation: on, by which character, how many
extern int sexpmaxdep, sexptrunc;    // S-expression depth limit and integer results
extern const kwentry ttcstab[];      // terminal character sets
extern const int ntermc;
const char *gfmode(int mode, int upper);   // "text" or "binary"
const char *gmdmtyp();                     // name of the current modem type
extern int ignflag, dblflag;   // some byte is ignored on receipt / doubled when sent
extern int patterns;    // file-name patterns choose the transfer mode
extern int xfrxla;      // character sets are translated during transfers
extern int nscanfile;   // bytes of a file scanned to choose its transfer mode
