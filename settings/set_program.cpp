// SET COMMAND, TRANSFER, SERVER and other program settings.
#include "settings/set.h"

int srvping = 1;
int matchdot = 0;
