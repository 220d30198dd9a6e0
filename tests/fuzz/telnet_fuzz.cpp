// Fuzz target: Telnet commands from a peer, as the line's readers hand them over after
// an IAC: negotiations, subnegotiations of every option with their lengths and values
// taken from the input, answered onto a line that goes nowhere. The first input byte
// picks the role (client or server) and the echo state.
#include <cstddef>
#include <cstdint>
#include "tests/fuzz/telnet_line.h"

namespace {

using fuzz::require;

constexpr size_t MAXINPUT = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    fuzz::telnet_open(sel & 1, in, n);
    while (fuzz::peerleft > 0 && ttyfd >= 0) {
        int r = tn_doop(255, (sel >> 1) & 1, fuzz::peer);
        require(r == -3 || r == -2 || r == -1 || (r >= 0 && r <= 4) || r == 6);
        require(tn_wait_idx >= 0 && tn_wait_idx <= TN_WAIT_BUFL);
        if (r < 0)
            break;
    }
    fuzz::telnet_close();
    return 0;
}
