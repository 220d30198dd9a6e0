// System-access commands.
#include "interp/commands.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"
#include "proto/protocol.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_push(int cx) { return cmdpending(cmdname(cx)); }
int docmd_who(int cx) { return cmdpending(cmdname(cx)); }
int docmd_suspend(int cx) { return cmdpending(cmdname(cx)); }
int docmd_ping(int cx) { return cmdpending(cmdname(cx)); }
int docmd_redirect(int cx) { return cmdpending(cmdname(cx)); }
int docmd_edit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_exec(int cx) { return cmdpending(cmdname(cx)); }
int docmd_tapi(int cx) { return cmdpending(cmdname(cx)); }

// NOPUSH and NOLOCAL switch access off for the rest of the run.
int docmd_nopush(int cx)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (cx == XXNLCL) {
        nolocal = 1;
    } else {
        nopush = 1;
        en_hos = 0;
        usepipes = 0;
    }
    return success = 1;
}
