// Service-mode user verification and the program's syslog connection.
#pragma once
#include "core/limits.h"

extern int qzxlogging;   // 1 once syslog is open
// One record "%s: %s %s" of s1, s2, s3 when syslog is open: LOG_DEBUG for type 9,
// else LOG_INFO when ok, LOG_ERR when not.
void qzsyslog(int type, int ok, const char *s1, const char *s2, const char *s3);
void zsyslog();          // opens syslog when it is wanted and not open yet

constexpr int ZVUNAMEL = 64;
constexpr int GUESTPASSL = 256;
extern int logged_in;    // zvpass succeeded
extern int askpasswd;    // zvuser accepted a name; one password may follow
extern int guest;        // the accepted name is an anonymous login
extern char zvuname[ZVUNAMEL];          // the accepted user name ("anonymous" for guests)
extern char zvhome[QZ_MAXPATH + 1];     // home directory after login ("/" for guests)
extern char guestpass[GUESTPASSL];      // "anonymous:" and the address, or the user name
extern int defumask;                    // file-creation mask after login

int zvuser(const char *name);      // 1 accepted, a password to be asked; 0 refused
int zvpass(const char *password);  // 1 logged in; 0 refused
int zvlogout();
int checkuser(const char *name);   // 1 refused by the file of refused users
void logwtmp(const char *line, const char *user, const char *host);
char *sgetsave(const char *s);     // a heap copy; the program ends when none can be made
struct passwd;
struct passwd *sgetpwnam(const char *name);   // a private copy of the entry, or null
