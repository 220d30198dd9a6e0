// Fuzz target: Telnet commands from a peer, as the line's readers hand them over after
// an IAC: negotiations, subnegotiations of every option with their lengths and values
// taken from the input, answered onto a line that goes nowhere. The first input byte
// picks the role (client or server) and the echo state.
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include "conn/connections.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::require;

constexpr size_t MAXINPUT = 4096;
const uint8_t *data = nullptr;
size_t left = 0;

// The peer's bytes, then the end of the connection.
int peer(int)
{
    if (left == 0)
        return -2;
    left--;
    return *data++;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = [] {
        tn_set_modes();
        return true;
    }();
    require(ready);
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    int fd = open("/dev/null", O_RDWR);
    require(fd >= 0);
    ttyfd = fd;
    ttnet = 1;
    ttnproto = 1;
    netconn = 1;
    xlocal = local = 1;
    sstelnet = sel & 1;
    tn_reset();
    tn_init = tn_begun = 1;   // start-up is over: no waits on a line that goes nowhere
    data = in;
    left = n;
    while (left > 0 && ttyfd >= 0) {
        int r = tn_doop(255, (sel >> 1) & 1, peer);
        require(r == -3 || r == -2 || r == -1 || (r >= 0 && r <= 4) || r == 6);
        require(tn_wait_idx >= 0 && tn_wait_idx <= TN_WAIT_BUFL);
        if (r < 0)
            break;
    }
    if (ttyfd >= 0)
        close(ttyfd);
    ttyfd = -1;
    return 0;
}
