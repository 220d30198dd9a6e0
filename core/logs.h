// The debug log and the other logs of the program core.
#pragma once
#include <cstdint>

// Debug-log record types.
enum { F000 = 0, F001 = 1, F010 = 2, F011 = 3, F100 = 4, F101 = 5, F110 = 6, F111 = 7 };

extern int deblog;   // the debug log is open: the gate of every record
extern int debok;    // records allowed (cleared while a password is read)
extern int debtim;   // time-stamp each record
extern int debxlen;  // characters of text a type 2 record shows

int dodebug(int type, const char *label, const char *text, int64_t n);
int dohexdump(const char *label, const char *data, int n);
char *dbchr(int c);
void rdebu(const char *data, int len);
void sdebu(int len);

// Every debug call goes through this, so nothing is formatted while the log is closed.
#define debug(type, label, text, n) \
    do { if (deblog) dodebug((type), (label), (text), (int64_t)(n)); } while (0)

// The transaction log (channel 5).
extern int tralog;    // the transaction log is open
extern int tlogfmt;   // 0 brief, 1 verbose, 2 service transfer-log format
int dotlog(int type, const char *s1, const char *s2, int64_t n);

extern char *debfil;   // debug log name
extern int pktlog;     // the packet log (channel 6) is open
extern int seslog;     // the session log is open
extern char *sesfil, *trafil;
int setseslog(int x);
void logchar(char c);              // one byte of the session into its log
void logstr(const char *s, int n);  // n bytes of s, until the log closes
extern int tsstate;    // where the session log's time-stamping stands (0 line start)
// One brief transaction-log line for a file (the caller checks tralog and tlogfmt 0).
int doxlog(int what, const char *name, int64_t size, int binary, int failed, const char *text);
