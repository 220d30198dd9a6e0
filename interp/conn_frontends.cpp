// Connection, dialing and script command front ends.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/logs.h"
#include "core/options.h"
#include "ftp/ftp.h"
#include "sys/line.h"
#include "core/startup.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"

// PENDING: these commands are not built yet; until then each fails with
// a message naming it.
int docmd_input(int cx) { return cmdpending(cmdname(cx)); }
int docmd_output(int cx) { return cmdpending(cmdname(cx)); }
int docmd_transmit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_script(int cx) { return cmdpending(cmdname(cx)); }
int docmd_netopen(int cx) { return cmdpending(cmdname(cx)); }
int docmd_telopt(int cx) { return cmdpending(cmdname(cx)); }

// CLOSE: the connection, or a log or the READ/WRITE file.
int docmd_close(int)
{
    int x = cmkey(clstab, nclose, "\"CONNECTION\", or log or file to close", "connection",
                  xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?You must say which file or log\n");
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (x == CLS_CONN) {
        y = clsconnx(0);
        if (y < 1) {
            if (msgflg)
                qzxprintf("?Connection was not open\n");
            return success = 0;
        }
        whyclosed = 1;
        return success = 1;
    }
    success = doclslog(x) == 1;
    return success;
}

// The DIAL family; a completed call goes on into the terminal session as SET DIAL
// CONNECT says.
int docmd_dial(int cx)
{
    int x = dodial(cx);
    debug(F101, "dodial returns", "", x);
    if ((cx == XXDIAL || cx == XXRED || cx == XXANSW) && x > 0 && dialsta != 11 && dialcon > 0) {
        if (dialcon == 1 || (dialcon == 2 && xcmdsrc == 0 && !backgrd))
            x = doconect(dialcq, 0);
        if (ttchk() < 0)
            dologend();
    }
    return success = x;
}

// HANGUP: the modem by command, else the line's DTR.
int docmd_hangup(int)
{
    int y = cmcfm();
    if (y < 0)
        return y;
    if (ftpget == 1 || (ftpget == 2 && !local && ftpisconnected()))
        return success = ftpbye();
    int x = mdmhup();
    debug(F101, "HANGUP mdmup", "", x);
    if (x < 1) {
        int t = tthang();
        debug(F101, "HANGUP tthang", "", t);
        x = t > -1;
    }
    dialsta = -1;
    whyclosed = 1;
    ttchk();
    dologend();
    success = x;
    if (x)
        haveline = 0;
    return x;
}
