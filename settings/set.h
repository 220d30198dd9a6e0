// The SET command and the settings it stores.
#pragma once

extern int parity;    // 0 none, or "e" "o" "m" "s", applied in software
extern int flow;      // flow-control type; 1 XON/XOFF
extern int turn;      // half-duplex turnaround is awaited
extern int turnch;    // the turnaround character

// SET FILE
extern int feol;        // line end of local text files: 10 LF, 13 CR, 0 CR LF
extern int eofmethod;   // 1: a Ctrl-Z ends a text file
extern int matchfifo;   // named pipes pass the read check

// SET SERVER
extern int srvping;     // keep waiting (one second) for a command's output during a transfer

// SET PRINTER
extern char *printername;   // printer file or device, or a command; null for none
extern int printpipe;       // 1: printername is a command to pipe into

extern int xaskmore, saveask;   // more-prompting, and its default
extern int nopush;      // no shell access
extern int keep;        // keep incompletely received files
extern int cmask;       // terminal-session byte mask
extern int nolocal;     // local mode refused
extern int cmd_quoting;   // SET COMMAND QUOTING
