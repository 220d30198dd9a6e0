// Connection, dialing and script command front ends.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "conn/terminal.h"
#include "net/telnet.h"
#include "settings/set.h"
#include <cerrno>
#include <cstring>
#include "core/startup.h"
#include "core/strings.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"

// PENDING: these commands are not built yet; until then each fails with
// a message naming it.
int docmd_input(int cx) { return cmdpending(cmdname(cx)); }
int docmd_output(int cx) { return cmdpending(cmdname(cx)); }
int docmd_transmit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_dial(int cx) { return cmdpending(cmdname(cx)); }
int docmd_script(int cx) { return cmdpending(cmdname(cx)); }
int docmd_hangup(int cx) { return cmdpending(cmdname(cx)); }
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

// TELNET, IQSD, RLOGIN, PIPE, PTY and SSH: SET HOST with the network type and protocol
// of the command; a failure leaves the ones in force before.
int docmd_netopen(int cx)
{
    // the type a direct PIPE, PTY or SSH replaced is the one to keep
    if (netsave > -1) {
        nettype = netsave;
        netsave = -1;
    }
    int savnet = nettype, savproto = ttnproto;
    bool cmdline = cx == XXPIPE || cx == XXPTY || cx == XXSSH;   // runs a local command
    if (cx == XXPIPE || cx == XXPTY) {
        nettype = cx == XXPIPE ? 11 : 15;
    } else if (cx != XXSSH) {
        nettype = 1;
        ttnproto = cx == XXIQSD ? 7 : cx == XXRLOG ? 6 : 1;
    }
    errno = 0;
    int x = setlin(cx == XXSSH ? (int)XXSSH : (int)XYHOST, 0, 1);
    if (cmdline ? x < 0 : x < 1) {
        if (cx == XXSSH) {
            if (!errno)
                return x;
            qzxprintf("?%s\n", std::strerror(errno));
        }
        nettype = savnet;
        ttnproto = savproto;
        success = 0;
    }
    didsetlin++;
    if (cmdline)
        netsave = savnet;
    return x;
}

void resconn()
{
    for (int i = 0; i < TTTRIGGERS; i++)
        makestr(&tt_trigger[i], g_tt_trigger[i]);
}
