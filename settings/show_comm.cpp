// SHOW of communications, dialing and terminal settings.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays are not built yet; until then SHOW refuses them.
int shoparc() { return cmdpending("SHOW COMMUNICATIONS"); }
int shotrm() { return cmdpending("SHOW TERMINAL"); }
int shodial() { return cmdpending("SHOW DIAL"); }
int shoinput() { return cmdpending("SHOW INPUT"); }
int shotrigger() { return cmdpending("SHOW TRIGGER"); }
int shooutput() { return cmdpending("SHOW OUTPUT"); }
int shoflow() { return cmdpending("SHOW FLOW-CONTROL"); }
