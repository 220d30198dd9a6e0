// Connection, dialing and script command front ends.
#include "interp/commands.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"

static const kwentry clstab[] = {
    {"!read", 5, KW_HIDDEN},          {"!write", 6, KW_HIDDEN},
    {"append-file", 6, KW_HIDDEN},    {"connection", 9999, 0},
    {"cx-log", 8, 0},                 {"debug-log", 0, 0},
    {"host", 9999, KW_HIDDEN},        {"line", 9999, KW_HIDDEN},
    {"p", 1, KW_HIDDEN},              {"packet-log", 1, 0},
    {"port", 9999, KW_HIDDEN},        {"read-file", 5, 0},
    {"session-log", 2, 0},            {"t", 3, KW_HIDDEN},
    {"tr", 3, KW_HIDDEN},             {"tra", 3, KW_HIDDEN},
    {"tran", 3, KW_HIDDEN},           {"trans", 3, KW_HIDDEN},
    {"transa", 3, KW_HIDDEN},         {"transac", 3, KW_HIDDEN},
    {"transact", 3, KW_HIDDEN},       {"transacti", 3, KW_HIDDEN},
    {"transactio", 3, KW_HIDDEN},     {"transaction", 3, KW_HIDDEN},
    {"transaction-log", 3, 0},        {"transactions", 3, KW_HIDDEN},
    {"write-file", 6, 0},             {"", 0, 0}};
static constexpr int nclstab = 27;

int docmd_close(int)
{
    int x = cmkey(clstab, nclstab, "\"CONNECTION\", or log or file to close", "connection",
                  xxstring);
    if (x == -3) {
        qzxprintf("?You must say which file or log\n");
        return -9;
    }
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (x == 9999) {
        if (clsconnx(0) == 0) {
            if (msgflg)
                qzxprintf("?Connection was not open\n");
            return 0;
        }
        whyclosed = 1;
        success = 1;
        return 1;
    }
    success = doclslog(x) == 1;
    return success;
}

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_input(int cx) { return cmdpending(cmdname(cx)); }
int docmd_output(int cx) { return cmdpending(cmdname(cx)); }
int docmd_transmit(int cx) { return cmdpending(cmdname(cx)); }
int docmd_dial(int cx) { return cmdpending(cmdname(cx)); }
int docmd_script(int cx) { return cmdpending(cmdname(cx)); }
int docmd_hangup(int cx) { return cmdpending(cmdname(cx)); }
int docmd_netopen(int cx) { return cmdpending(cmdname(cx)); }
int docmd_telopt(int cx) { return cmdpending(cmdname(cx)); }
