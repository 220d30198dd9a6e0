// TERMINAL and the terminal settings.
#include "settings/set.h"
#include "interp/commands.h"

// PENDING: comes with the settings issue.
int settrmtyp() { return cmdpending("TERMINAL"); }

int cmask = 127;   // PENDING: SET TERMINAL BYTESIZE comes with its issue
