// Fuzz target: phone-number conversion, which DIAL and \fdialconvert run on numbers that
// may come from a dialing-directory file. The selector byte picks where we call from and
// which prefixes, PBX exchanges and local area codes are set.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 600;

void setone(char **list, int *n, const char *v)
{
    for (int i = 0; i < *n; i++)
        makestr(&list[i], nullptr);
    *n = 0;
    if (v)
        makestr(&list[(*n)++], v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = [] {
        (void)std::freopen("/dev/null", "w", stdout);   // the conversion's messages
        quiet = 1;
        return true;
    }();
    fuzz::require(ready);
    int sel = 0;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    makestr(&diallcc, (sel & 1) ? "1" : (sel & 2) ? "44" : nullptr);
    makestr(&diallac, (sel & 4) ? "212" : nullptr);
    makestr(&dialixp, (sel & 8) ? "011" : nullptr);
    makestr(&dialldp, (sel & 16) ? "1" : nullptr);
    makestr(&dialpxo, (sel & 32) ? "9" : nullptr);
    setone(dialpxx, &ndialpxx, (sel & 32) ? "555" : nullptr);
    setone(diallcac, &nlocalac, (sel & 64) ? "718" : nullptr);
    dialfld = (sel & 128) != 0;
    std::string num(reinterpret_cast<const char *>(in), n);
    num = num.c_str();   // the number ends at a NUL, as text does
    const char *r = pncvt(num.c_str());
    fuzz::require(r && std::strlen(r) < 128);
    makestr(&dn_p[1], num.c_str());
    if (dncvt(1, XXDIAL, 1, 1) == 0) {
        fuzz::require(dn_p2[1] && std::strlen(dn_p2[1]) <= 255);
        fuzz::require(dn_x[1] >= 0 && dn_x[1] <= 5);
    }
    makestr(&dn_p[1], nullptr);
    makestr(&dn_p2[1], nullptr);
    return 0;
}
