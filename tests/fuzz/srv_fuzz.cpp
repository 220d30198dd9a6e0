// Fuzz target: DNS answers to an SRV question as the resolver hands them over: counts
// that promise more than is there, compressed names, record lengths past the end. An
// answer taken is in priority order, with names of a sane length; where the system's own
// message parser also takes the whole message, both find the same SRV records.
#include <algorithm>
#include <arpa/nameser.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <resolv.h>
#include <string>
#include <vector>
#include "net/tcp.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 2048;   // the answer buffer of the look-up
using fuzz::require;

// The SRV records of the answer section by the system's parser; false when it refuses them.
bool reference(const uint8_t *in, size_t n, std::vector<srvtarget> &out)
{
    ns_msg h;
    if (ns_initparse(in, (int)n, &h) < 0)
        return false;
    for (int i = 0; i < ns_msg_count(h, ns_s_an); i++) {
        ns_rr rr;
        if (ns_parserr(&h, ns_s_an, i, &rr) < 0)
            return false;
        if (ns_rr_class(rr) != ns_c_in || ns_rr_type(rr) != ns_t_srv)
            continue;
        const unsigned char *d = ns_rr_rdata(rr);
        if (ns_rr_rdlen(rr) < 7)
            return false;
        char name[NS_MAXDNAME];
        if (dn_expand(in, in + n, d + 6, name, sizeof name) < 0)
            return false;
        srvtarget t;
        t.prio = d[0] << 8 | d[1];
        t.weight = d[2] << 8 | d[3];
        t.port = (uint16_t)(d[4] << 8 | d[5]);
        t.name = name;
        out.push_back(t);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const srvtarget &a, const srvtarget &b) { return a.prio < b.prio; });
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    if (n > MAXINPUT)
        n = MAXINPUT;
    std::vector<uint8_t> msg(in, in + n);   // exactly the answer: a read past it is caught
    std::vector<srvtarget> got;
    bool ok = srv_answer(msg.data(), (int)n, got);
    require(!ok || !got.empty());
    for (size_t i = 0; i < got.size(); i++) {
        require(got[i].name.size() < NS_MAXDNAME);
        require(got[i].prio >= 0 && got[i].prio <= 0xffff && got[i].weight >= 0 &&
                got[i].weight <= 0xffff);
        require(i == 0 || got[i - 1].prio <= got[i].prio);
    }
    std::vector<srvtarget> ref;
    if (ok && reference(msg.data(), n, ref)) {
        require(ref.size() == got.size());
        for (size_t i = 0; i < got.size(); i++)
            require(ref[i].prio == got[i].prio && ref[i].weight == got[i].weight &&
                    ref[i].port == got[i].port && ref[i].name == got[i].name);
    }
    return 0;
}
