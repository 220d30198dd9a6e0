// SEND and related commands.
#include "xfercmd/xfer.h"

char **sndarray = nullptr;
