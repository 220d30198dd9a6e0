// SET FILE.
#include "settings/set.h"

int feol = 10;
int eofmethod = 0;
int matchfifo = 0;
int wildena = 1;
int wildxpand = 0;
int stathack = 1;

int keep = 0;   // PENDING: SET FILE INCOMPLETE comes with its issue
int fncact = 2;    // PENDING: SET FILE COLLISION comes with its issue
int fnspath = 0;   // PENDING: SET SEND PATHNAMES comes with its issue
int patterns = 2;  // PENDING: SET FILE PATTERNS comes with its issue
int qzwarn = 1;    // PENDING: SET FILE WARNING comes with its issue
