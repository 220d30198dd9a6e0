// HELP and the paged display of help texts.
#include "settings/help.h"
#include "interp/commands.h"

// PENDING: the help texts come with the help issue.
int dohlp(int) { return cmdpending("HELP"); }
int hmsga(const char *[]) { return cmdpending("HELP"); }
