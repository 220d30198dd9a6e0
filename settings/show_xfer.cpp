// SHOW of protocol, transfer and file settings.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays come with their own step; until then SHOW refuses them.
int shoparp() { return cmdpending("SHOW PROTOCOL"); }
int shofil() { return cmdpending("SHOW FILE"); }
int shoparl() { return cmdpending("SHOW LANGUAGES"); }
int shoxmit() { return cmdpending("SHOW TRANSMIT"); }
int shoatt() { return cmdpending("SHOW ATTRIBUTES"); }
int shocharsets() { return cmdpending("SHOW CHARACTER-SETS"); }
int shosendlist() { return cmdpending("SHOW SEND-LIST"); }
int shopatterns() { return cmdpending("SHOW PATTERNS"); }
int shostreaming() { return cmdpending("SHOW STREAMING"); }
int shoxfer() { return cmdpending("SHOW TRANSFER"); }
