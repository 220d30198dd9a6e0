// What the Telnet targets share: a Telnet line that goes nowhere, with start-up over,
// and the peer's bytes handed over one by one as the line's readers do after an IAC.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include "conn/connections.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline const uint8_t *peerdata = nullptr;
inline size_t peerleft = 0;

// The peer's bytes, then the end of the connection.
inline int peer(int)
{
    if (peerleft == 0)
        return -2;
    peerleft--;
    return *peerdata++;
}

// Opens the line (as server or client) with in as what the peer sends.
inline void telnet_open(int server, const uint8_t *in, size_t n)
{
    static bool ready = [] {
        tn_set_modes();
        return true;
    }();
    require(ready);
    int fd = open("/dev/null", O_RDWR);
    require(fd >= 0);
    ttyfd = fd;
    ttnet = 1;
    ttnproto = 1;
    netconn = 1;
    xlocal = local = 1;
    sstelnet = server;
    tn_reset();
    tn_init = tn_begun = 1;   // start-up is over: no waits on a line that goes nowhere
    peerdata = in;
    peerleft = n;
}

inline void telnet_close()
{
    if (ttyfd >= 0)
        close(ttyfd);
    ttyfd = -1;
}

}  // namespace fuzz
