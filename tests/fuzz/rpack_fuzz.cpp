// Fuzz target: packets read from the line, validated as the receiver does, and the
// Send-Init parameters of a packet that passes. The first input byte picks the block
// check, the window size, the receive state and the type of the last packet sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "proto/packets.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::require;

constexpr size_t MAXINPUT = 12000;   // longer than any packet the protocol allows

bool isrefusal(int r)
{
    return r == 'Q' || r == 'e' || r < 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = inibufs(3000, 3000) == 0;
    require(ready);
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;

    require(window(((sel >> 4) & 3) * 10 + 1) == 0);
    bctu = (sel & 3) + 1;
    bctl = bctu == 4 ? 2 : bctu;
    nakstate = (sel >> 2) & 1;
    sndtyp = (sel & 8) ? 'D' : 0;

    int k = getrbuf();
    require(k >= 0);
    unsigned char *buf = r_pkt[k].bf_adr;
    int size = r_pkt[k].bf_len;
    int m = static_cast<int>(n) < size - 1 ? static_cast<int>(n) : size - 1;
    memcpy(buf, in, m);
    int r = rpkchk(k, m);

    if (isrefusal(r)) {
        require(rbufuse[k] == 0);        // a refused packet gives its slot back
        return 0;
    }
    // A packet taken: its data lies inside what was read and ends in a NUL.
    require(rsn >= 0 && rsn < 64 && rseqtbl[rsn] == k);
    require(rdatap == buf + 4 || rdatap == buf + 7);
    require(rln >= 0 && rdatap + rln < buf + m);
    require(rdatap[rln] == 0);

    if (r == 'S' || r == 'I') {
        spsizf = 0;
        spsizr = 90;
        wslotr = 30;
        rprmlen = -1;
        lscapu = 0;
        spar(rdatap);
        require(spsiz >= 10 && spsiz <= 9024);
        require(wslotn >= 1 && wslotn <= 32);
        require(npad >= 0 && npad <= 94);
        require(strlen(whoareu) < sizeof whoareu);
    }
    return 0;
}
