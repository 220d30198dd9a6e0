// SHOW FEATURES and SHOW VERSIONS of this build.
#include "settings/show.h"
#include "interp/commands.h"

// PENDING: these displays come with their own step; until then SHOW refuses them.
int shover() { return cmdpending("SHOW VERSIONS"); }
int shofea() { return cmdpending("SHOW FEATURES"); }
