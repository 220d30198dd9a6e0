// SET FILE.
#include "settings/set.h"

int feol = 10;
int eofmethod = 0;
int matchfifo = 0;
int wildena = 1;
int wildxpand = 0;
int stathack = 1;

int keep = 0;   // PENDING: SET FILE INCOMPLETE comes with its issue
int fmask = 0xFF;   // PENDING: SET FILE BYTESIZE comes with its issue

int patterns = 1;   // PENDING: SET FILE PATTERNS comes with its issue
int nscanfile = 49152;   // PENDING: SET FILE SCAN comes with its issue
int r_cset = 0;   // PENDING: SET FILE CHARACTER-SET for receiving comes with its issue
