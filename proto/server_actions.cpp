// The server's actions of the state machine: requests from a client in server mode.
#include "proto/protocol.h"

int srvidl = 0, srvtim = 15;

namespace {
// Until the server's actions come, every request is refused so the client knows at once.
int refuse()
{
    errpkt("Unimplemented server function");
    return resume();
}
} // namespace

// PENDING: the server's handling of I, R, H, V, W, J, O, G and C packets comes with the server issue.
int s_ipkt() { return refuse(); }
int s_get(int) { return refuse(); }
int s_opkt(int) { return refuse(); }
int s_generic() { return refuse(); }
int s_host() { return refuse(); }
int s_gencmd(int) { return refuse(); }

// An idle server leaves on an interruption, a lost connection or its idle limit.
int s_quit() { return quitstep(); }
// A NAK to an idle server: the client was asked to RECEIVE by mistake.
int s_nak()
{
    errpkt("Did you say RECEIVE instead of GET?");
    return resume();
}
// PENDING: other packets to an idle server are answered with the server issue; ignored until then.
int s_other() { return -1; }
