// The service mode: its session database and its login dialogue.
#pragma once
#include <cstdio>

// Session database.
extern int iqdbopen;    // the session database is open
extern FILE *dbfp;      // its stream
extern int mydbslot;    // this session's slot
int dbinit();
int freeslot(int n);
int slotstate(int activity, const char *name, const char *arg1, const char *arg2);

// Login dialogue.
extern int x_logged;    // a user has logged in
extern int isguest;     // that user is an anonymous guest
int iqslogin();
int sho_iqs();            // SHOW IQSD: 1 shown, 0 refused to a guest

// Settings kept here for their later consumers.
constexpr int PWBUFL = 255;
extern char pwbuf[PWBUFL + 1], prmbuf[PWBUFL + 1];   // SET LOGIN password and prompt
extern int pwflg, pwcrypt;
extern char *iqprompt;   // the service's prompt
int setiqs();            // SET IQS
