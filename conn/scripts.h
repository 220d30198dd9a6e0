// Unattended dialogue on the connection: INPUT, MINPUT and REINPUT with the INPUT
// buffer, OUTPUT and LINEOUT, TRANSMIT, and SCRIPT login scripts.
#pragma once
#include <csignal>

// ---- INPUT -------------------------------------------------------------------------
constexpr int MINPMAX = 96;         // strings one INPUT waits for
constexpr int MATCHBUFSIZ = 8192;   // what one INPUT keeps of what it received
// INPUT switches, OR-ed into the flags of doinput.
enum { INPSW_NOM = 1, INPSW_CLR = 2, INPSW_NOW = 4, INPSW_COU = 8 };

// Waits up to timo seconds (0: only what has already arrived) for one of the strings of
// ms (null-terminated; mp[i] set: ms[i] is a pattern), for count bytes, or, without
// strings, for any byte. 1 success, 0 otherwise; the outcome is in instatus.
int doinput(int timo, char *ms[], int mp[], int flags, int count);
// Searches the INPUT buffer, oldest text first, for s: 1 found.
int doreinp(int timo, const char *s, int pat);

extern int i_active;       // an INPUT command is waiting
extern int instatus;       // how the last INPUT ended: 0 success, 1 time-out, 2 interrupted,
                           // 3 nothing to do, 4 connection, 5 peer is a server, 6 buffer full
extern int m_found;        // the number (from 1) of the string that matched, 0 none
extern int incount;        // bytes the last INPUT received
extern int inetime;        // its elapsed milliseconds, -1 while it runs
extern int inwait;         // its time limit in seconds
extern int inchar;         // the last byte it received, -1 none
extern char *inpmatch;     // the text that matched

// Settings.
extern int indef, inecho, insilence, inautodl, inintr;
extern double inscale;
extern char *inpscale;

// The echo and session-log text of INPUT and SCRIPT, written out together.
void screchoc(int c);   // a byte for the screen
void scrlogc(int c);    // a byte for the session log (when it is open)
void myflsh();
// The connection speaks Telnet: a local Telnet or own-service connection, or this
// program as a Telnet server.
int istelnet();

// ---- OUTPUT ------------------------------------------------------------------------
// Sends s to the connection (to the console in remote mode); the LINEOUT code adds a
// carriage return. 1 success, 0 failure.
int dooutput(const char *s, int cx);
// Sends n bytes, paced by SET OUTPUT PACING: 0, or -1 when a byte could not be sent.
int xxout(const char *obuf, int n);

// ---- TRANSMIT ----------------------------------------------------------------------
// Sends a file (or, with pipesend, a command's output) raw: t the prompt character to
// wait for after each line (0 none). 1 all sent, 0 otherwise, -2 commands disabled.
int transmit(const char *s, char t, int xlate, int binary, int xxecho);
void trtrap(int sig);
extern volatile sig_atomic_t tr_int;   // Ctrl-C seen during TRANSMIT

// Settings.
constexpr int XMITBUFL = 50;
extern int xmitf, xmitl, xmitp, xmitx, xmits, xmitw, xmitt;
extern char xmitbuf[XMITBUFL + 1];

// ---- SCRIPT ------------------------------------------------------------------------
// Runs a login script of expect-send pairs on the open connection: 1 every pair succeeded.
int dologin(const char *cmdstr);
extern int exp_alrm;       // seconds to wait for an expect string
