// Server permissions set by ENABLE and DISABLE.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

// Bit 1: allowed for the local user; bit 2: allowed for the remote user.
int en_asg = 3, en_cpy = 3, en_cwd = 3, en_del = 2, en_dir = 3, en_get = 3, en_hos = 3,
    en_mkd = 3, en_pri = 3, en_ren = 3, en_rmd = 3, en_sen = 3, en_spa = 3, en_typ = 3,
    en_who = 3, en_mai = 3, en_ena = 3;

// PENDING: ENABLE and DISABLE come with the server front-end issue.
int doenable(int, int) { return cmdpending("ENABLE"); }

// The server functions that no command checks yet; ENABLE and DISABLE will set them.
int en_que = 3, en_set = 3, en_bye = 3, en_fin = 3, en_xit = 3;
