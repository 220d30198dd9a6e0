// Transfer, server and remote command front ends.
#include "interp/commands.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"

int filecase = 1;   // names on this system differ by case

// PENDING: these commands are not built yet; until then each fails with
// a message naming it.
int docmd_bye(int cx) { return cmdpending(cmdname(cx)); }
int docmd_remote(int cx) { return cmdpending(cmdname(cx)); }
int docmd_server(int cx) { return cmdpending(cmdname(cx)); }
int docmd_epacket(int cx) { return cmdpending(cmdname(cx)); }
int docmd_psend(int cx) { return cmdpending(cmdname(cx)); }
int docmd_xfermode(int cx) { return cmdpending(cmdname(cx)); }
int docmd_add(int cx) { return cmdpending(cmdname(cx)); }
int docmd_login(int cx) { return cmdpending(cmdname(cx)); }
int docmd_associate(int cx) { return cmdpending(cmdname(cx)); }
int docmd_ftpcmd(int cx) { return cmdpending(cmdname(cx)); }

// MSEND and MMOVE: several names, which XMODEM cannot carry.
int docmd_msend(int cx)
{
    if (protocol == 1 || protocol == 2) {
        qzxprintf("Sorry, you can only send one file at a time with XMODEM protocol\n");
        return CM_FAILED;
    }
    return doxsend(cx);
}

// ENABLE and DISABLE: the server function and the side it applies to.
int docmd_enable(int cx)
{
    int on = cx == XXENA;
    int x = cmkey(enatab, nena, on ? "Server function to enable" : "Server function to disable", "",
                  xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?Name of server function required\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    int y = cmkey(kmstab, 3, "mode", "both", xxstring);
    if (y == CM_MISSING) {
        qzxprintf("?Please specify remote, local, or both\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    int z = cmcfm();
    if (z < 0)
        return z;
    // The service's own configuration decides these; a guest decides nothing.
    if (inserver && (isguest || (iqsdcf && (x == EN_HOS || x == EN_WHO || x == EN_MAI || x == EN_PRI)))) {
        success = 0;
        return 0;
    }
    int r = doenable(on, y, x);
    success = r > 0;
    return r;
}
