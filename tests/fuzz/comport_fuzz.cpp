// Fuzz target: a remote serial-port server's replies and notifications, either as whole
// Telnet commands after an IAC (subnegotiations with their 255 doubling, cut short or
// running on) on a line where the option is agreed, or as bare subnegotiation bodies of
// lengths the input gives. The state kept stays in range: a signature no longer than its
// body, speeds in the reply's form, values within a byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "net/comport.h"
#include "tests/fuzz/telnet_line.h"

namespace {

using fuzz::require;

constexpr size_t MAXINPUT = 4096;

void consistent(size_t longest)
{
    require(!tnc.signature || std::strlen(tnc.signature) < longest);
    require(tnc.bps_index >= -1 && tnc.bps_index <= 1);
    for (int v : {tnc.datasize, tnc.parity, tnc.stopbit, tnc.oflow, tnc.iflow, tnc.ls, tnc.ms,
                  tnc.ls_mask, tnc.ms_mask})
        require(v >= 0 && v <= 255);
    for (int v : {tnc.brk, tnc.dtr, tnc.rts, tnc.suspend_xmit})
        require(v == 0 || v == 1);
}

// Bodies of one length byte each and that many bytes (what is left when fewer).
void bodies(const uint8_t *in, size_t n)
{
    size_t longest = 0;
    for (size_t at = 0; at < n;) {
        size_t len = in[at++];
        if (len > n - at)
            len = n - at;
        std::vector<unsigned char> b(in + at, in + at + len);   // exactly the body
        int r = tnc_tn_sb(b.data(), (int)len);
        require(r == 0 || r == -1);
        longest = len > longest ? len : longest;
        consistent(longest + 1);
        at += len;
    }
}

void commands()
{
    while (fuzz::peerleft > 0 && ttyfd >= 0) {
        int r = tn_doop(255, 0, fuzz::peer);
        consistent(TN_SBL + 1);
        if (r < 0)
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    int sel;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    fuzz::telnet_open(0, in, n);
    tnc_init_state();
    telopt(44).me = 1;   // the server agreed to serial-port control
    telopt(44).sb.comport.wait_for_sb = (uint8_t)(sel & 1);
    if (sel & 0x80)
        bodies(in, n);
    else
        commands();
    fuzz::telnet_close();
    return 0;
}
