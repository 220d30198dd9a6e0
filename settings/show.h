// SHOW and the status displays.
#pragma once
#include "cmd/parser.h"

extern const kwentry shotab[];   // SHOW topics
extern const int nsho;

int doshow(int x);
int dostat(int brief);
int shostack();
int showarray();

// Value names used by every status display.
const char *showoff(int x);               // "on" / "off"
const char *showooa(int x);               // "off" / "on" / "automatic"
const char *showstring(const char *s);    // the text, or "(null)"
const char *shoxm();                      // the transfer mode: "text" / "binary"
const char *pathval(int x);               // path-name setting
void shopar();                            // what SHOW alone says
void shods(const char *s);                // a string definition, escaped, one line
void shostrdef(const char *s);            // a key or string definition, no newline
void shmdmlin();                          // line and modem-type heading
void shokeycode(int c);                   // what key c sends

// Paging of long displays: counts one printed line in *n; 0 when the user
// declined at the more prompt and the display must end.
int shomore(int *n);
// Option lines (SHOW OPTIONS, SHOW FEATURES): adds one word to a line wrapped at the
// screen width, an empty word ends the line; 0 when the user declined.
int prtopt(int *lines, const char *word);
extern int optlines;                      // lines of the SHOW OPTIONS display
// Prints as qzxprintf does, counting each line it ends in *n as shomore does;
// 0 as soon as the user declined, with the rest of the text left unprinted.
[[gnu::format(printf, 2, 3)]] int shoprintf(int *n, const char *fmt, ...);
// The window size, when it can be had, becomes the command screen's size.
void shogwsiz();

// The displays. Each returns 0 when shown, negative when it could not be.
int shover();                             // VERSIONS
int shofea();                             // FEATURES
int shoparc();                            // COMMUNICATIONS
int shoparp();                            // PROTOCOL
int shofil();                             // FILE
int shoparl();                            // LANGUAGES
int showmacros();                         // MACROS (parses its own fields)
int shomac(const char *name, const char *def);   // one definition, folded; -1 when declined
extern int slc;                           // screen lines of a macro listing
int shoscripts();                         // SCRIPTS
int shoserver();                          // SERVER
int shoxmit();                            // TRANSMIT
int shoatt();                             // ATTRIBUTES
int shoglobals();                         // GLOBALS
int shoargs();                            // ARGUMENTS
int shovariables();                       // VARIABLES (parses its own fields)
int shofunctions();                       // FUNCTIONS
int shotrm();                             // TERMINAL
int shodial();                            // the dialing settings where a modem or line is in force
int doshodial();                          // the dialing settings
int shodialcmd();                         // DIAL
int shonet();                             // NETWORK
int shocharsets();                        // CHARACTER-SETS
void shocharset();                        // the file and transfer set part of it
void shotcs(int csl, int csr);            // the terminal character-set line
int shoexit();                            // EXIT
int shoprinter();                         // PRINTER
int shocmd();                             // COMMAND
int shoalarm();                           // ALARM
int shosendlist();                        // SEND-LIST
int shoeditor();                          // EDITOR
int shobrowser();                         // BROWSER
int shoinput();                           // INPUT
int shotrigger();                         // TRIGGER
int shologs();                            // LOGS
int shooutput();                          // OUTPUT
int shopatterns();                        // PATTERNS
int shostreaming();                       // STREAMING
int shoxopts();                           // EXTENDED-OPTIONS
int shocd();                              // CD
int showassoc();                          // ASSOCIATIONS
int shoflow();                            // FLOW-CONTROL
int shoxfer();                            // TRANSFER
// TELNET, TELOPT and TCP take the lines already on the screen and return the
// count after their own, or -1 when the user declined at the more prompt.
int shotel(int n);
int shotopt(int n);
int shotcp(int n);
int askmore();             // the more? question: 1 go on, 0 stop
int shoesc(int c);         // the escape-character line
