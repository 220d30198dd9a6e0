// SET communication-line and packet settings.
#include "settings/set.h"

int parity = 0;
int flow = 0;
int turn = 0;
int turnch = 17;

// PENDING: the SET LINE family of commands comes with the settings issue.
int duplex = 0;   // PENDING: SET DUPLEX comes with the settings issue
