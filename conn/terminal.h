// The terminal session (CONNECT): its loop, its escape commands, the escape-sequence
// tracking of both directions with host commands (APC), transparent printing and LEARN.
#pragma once
#include "conn/connections.h"

// ---- The session loop ---------------------------------------------------------------
// One session on the open line: 1 ended normally, 0 a failure before or during it;
// the reason is left in cx_status.
int conect();
// cx_status values.
enum {
    CSX_ESCAPE = 1,      // the user escaped back
    CSX_TRIGGER = 2,     // the peer logged out, or a trigger string came
    CSX_XFER = 3,        // the peer started the own file-transfer option
    CSX_APC = 4,         // a host command or an autodownload waits in apcbuf
    CSX_IDLE = 5,        // idle limit with action return or hang up
    CSX_SETUP = 100,     // the line could not be opened or conditioned
    CSX_CARRIER = 101,   // carrier required but not detected
    CSX_INTERNAL = 102,  // i/o error, disconnect or Telnet close
    CSX_HOSTDISC = 103,  // the line read failed
    CSX_USERDISC = 104   // the user hung up or quit with an escape command
};
extern int cx_status;    // why the last session ended
extern int active;       // the session loop runs
extern int dohangup;     // at the end: 1 close, 2 also hang up the modem
extern int quitnow;      // exit after the session
extern int printbar;     // the last session ended with the dashed line
int kbget();             // next keyboard byte of the session, -1 failure
int qzcputc(int c);      // one byte to the screen buffer
int qzcputf();           // the screen buffer written out
int qzcgetc();           // next line byte; negative as the line layer says
// The connection speaks Telnet: local on TCP/IP with the Telnet or the own protocol.
bool telnetline();

// ---- Escape commands ----------------------------------------------------------------
void doesc(int c);       // the command for the key typed after the escape character
int hconne();            // the menu of escape commands; the key typed next

// ---- Escape-sequence tracking, host commands, printing, LEARN ---------------------
constexpr int ESCBUFL = 63;
extern int inesc[2], oldesc[2];   // per direction (0 host, 1 keyboard)
extern char escbuf[ESCBUFL + 1];  // the host's current sequence
extern int escbufc;
extern int apclength;             // bytes of the APC being collected
extern int printing;              // transparent printing is on
extern int dontprint;             // the next byte is not shown
// Advances the direction's state: 1 when the byte completed an APC (in apcbuf).
int chkaes(int c, int direction);
void printon();
void printoff();
extern int learnst;               // -1 off, 0 start, 1 host output collected, 2 typing
void learnreset();                // LEARN state and clock for a new session
void learnhost(int c);            // one host byte into the LEARN ring
void learnchar(int c);            // a typed key (-7 BREAK, -8 long BREAK) into the script
void learnend();                  // the newline at the end of a session

// ---- The CONNECT front end ----------------------------------------------------------
extern char *g_tt_trigger[TTTRIGGERS];   // triggers in force before a CONNECT /TRIGGER
