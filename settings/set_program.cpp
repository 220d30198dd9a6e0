// SET COMMAND, TRANSFER, SERVER and other program settings.
#include "settings/set.h"

int srvping = 1;
int matchdot = 0;

// PENDING: these settings come with their SET commands.
int nopush = 0;
int nolocal = 0;
int unkcs = 1;   // PENDING: SET UNKNOWN-CHAR-SET comes with its issue
