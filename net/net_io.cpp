// The network line as such: flushing its input while obeying Telnet commands, sending
// a Telnet BREAK, closing it with its per-connection state, and its port.
#include "net/tcp.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "sys/line.h"
#include <unistd.h>

int tn_init = 0;
static int closing = 0;   // a close is under way: one entered again returns at once

int netclos()
{
    if (ttyfd == -1 || closing)
        return 0;
    closing = 1;
    slrestor();
    int r = 0;
    if (ttyfd > -1) {
        if (ttnproto == 1) {
            telopt_state &lo = telopt_states[18];   // LOGOUT
            if (!lo.u && tn_sopt(253, 18) > 0)
                lo.unanswered_do = 1;
            tn_push();
        }
        r = close(ttyfd);
    }
    ttyfd = -1;
    wasclosed = 1;
    tn_reset();
    tn_init = sstelnet = tcp_incoming = 0;
    ipaddr[0] = '\0';
    closing = 0;
    return r;
}

int netgetc(int timo) { return ttinc(timo); }

int nettchk() { return ttchk(); }

int gettcpport() { return svcnum; }

int netflui()
{
    if (ttyfd <= 0)
        return 0;
    int n = ttchk();
    if (ttnproto == 1) {
        if (n <= 0)
            return 0;
        for (int i = 0; i <= n; i++) {
            int c = ttinc(1);
            if (c != 255)
                continue;
            int r = tn_doop(c, duplex, netgetc);
            if (r == 1)
                duplex = 1;
            else if (r == 2)
                duplex = 0;
            n = ttchk();
            if (n < 0)
                break;
            i = -1;   // the count starts again from what is waiting now
            if (n == 0)
                break;
        }
        return 0;
    }
    // Other protocols: what is waiting goes in blocks, never a read per byte.
    unsigned char buf[4096];
    while (n > 0) {
        int k = ttxin(n < (int)sizeof buf ? n : (int)sizeof buf, buf);
        if (k <= 0)
            break;
        n -= k;
    }
    return 0;
}

int netbreak()
{
    if (ttnet != 1 || ttnproto != 1)
        return 0;
    static const unsigned char brk[2] = {255, 243};
    if (tn_deb || debses || deblog) {
        debug(F101, "TELNET SENT BRK", "", 243);
        if (tn_deb || debses)
            tn_debug("TELNET SENT BRK");
    }
    return ttol(brk, 2) < 2 ? -1 : 1;
}
