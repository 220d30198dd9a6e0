// Fuzz target: received data fields decoded as the receiver does, into the server
// command buffer (which must never be passed) and into a counting sink. The first
// input byte picks the prefixes in force, the mode and the locking shifts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "proto/packets.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::require;

constexpr size_t MAXINPUT = 9024;   // the longest data field a packet carries

long counted;
int count(char)
{
    counted++;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = inibufs(9024, 9024) == 0;
    require(ready);
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    ctlq = '#';
    rptq = '~';
    ebq = '&';
    rptflg = sel & 1;
    ebqflg = (sel >> 1) & 1;
    lscapu = (sel >> 2) & 1;
    binary = (sel >> 3) & 1;
    lsstate = lsquote = 0;
    cxseen = czseen = discard = 0;

    // The field in a block of its own size, so that a read past it is caught.
    std::vector<unsigned char> field(in, in + n);
    rln = static_cast<int>(n);
    srvptr = srvcmd;
    int r = decode(field.data(), putsrv, 0);
    require(r == 0 || r == -1);
    require(srvptr >= srvcmd && srvptr <= srvcmd + srvcmdlen && *srvptr == 0);

    counted = 0;
    lsstate = lsquote = 0;
    require(decode(field.data(), count, 0) == 0);
    require(counted <= 255L * static_cast<long>(n));   // a damaged count gives 223 at most
    return 0;
}
