// SET ATTRIBUTES, INPUT, TRANSMIT and other settings.
#include "settings/set.h"
#include "interp/commands.h"

char *printername = nullptr;
int printpipe = 0;

// PENDING: come with the settings issue.
int douchmod() { return cmdpending("CHMOD"); }
int dochroot() { return cmdpending("CHROOT"); }

int inautodl = 0;   // PENDING: SET INPUT AUTODOWNLOAD comes with its issue
