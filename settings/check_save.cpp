// CHECK, CHMOD and SAVE.
#include "settings/set.h"
#include "interp/commands.h"

// PENDING: come with the settings issue.
int dochk() { return cmdpending("CHECK"); }
int dosave(int) { return cmdpending("SAVE"); }
int douchmod() { return cmdpending("CHMOD"); }
