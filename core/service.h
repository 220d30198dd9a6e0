// The service mode: its session database and its login dialogue.
#pragma once
#include <cstdio>

// Session database.
constexpr int DBRECL = 4096;      // one record, slot n at n times this
constexpr int DBLOCKTRIES = 16;   // attempts at the lock, a second apart
enum { DBF_INUSE = 1, DBF_REAL = 2, DBF_LOGGED = 4 };   // record flags
extern int iqdbopen;    // the session database is open
extern FILE *dbfp;      // its stream
extern int mydbslot;    // this session's slot
int dbinit();           // once per process: addresses, and a slot in service mode; 0
int getslot();          // claims a slot under the lock: its number, or -1
int updslot(int n);     // writes the own record as slot n: 0, or -1 (the database closes)
int freeslot(int n);
int slotdir(const char *first, const char *second);   // the directory field, first+second
// The record after a login: real user or guest, the user name and the directory.
int slotlogin(int real, const char *user, const char *dir);
int slotstate(int activity, const char *name, const char *arg1, const char *arg2);

// Login dialogue.
extern int x_logged;    // a user has logged in
extern int isguest;     // that user is an anonymous guest
constexpr int CLIENTHOSTL = 256;
extern char clienthost[CLIENTHOSTL];   // the client's name or address, empty when unknown
extern int iqs_retry;   // login attempts
extern int iqs_timo;    // idle limit after login, seconds
int iqslogin();         // greets the client and, in service mode, logs the user in or ends
int loginleft();        // seconds left of the service login's time while it is pending, else -1
// The password check of a login (> 0 logged in, else 0); interactive: ask for what is
// missing. n is not used.
int qzxlogin(const char *user, const char *password, int n, int interactive);
[[noreturn]] void qzxlogout();
int sho_iqs();            // SHOW IQSD: 1 shown, 0 refused to a guest

// Settings kept here for their later consumers.
constexpr int PWBUFL = 255;
extern char pwbuf[PWBUFL + 1], prmbuf[PWBUFL + 1];   // SET LOGIN password and prompt
extern int pwflg, pwcrypt;
extern char *iqprompt;   // the service's prompt
int setiqs();            // SET IQS
