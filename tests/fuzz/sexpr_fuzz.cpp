// Fuzz target: the S-expression evaluator, which \fsexpression runs on text that may
// come from a file or a peer. The selector byte picks the depth limit and truncation;
// a NUL splits the value of the variable v from the expression. Macros cannot run
// (the macro stack is kept full, so a function call is refused); in names, only the
// calls that fuzz::purefn lets through run, as in the evaluator target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "cmd/parser.h"
#include "core/startup.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "settings/set.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 12000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = [] {
        msgflg = 0;
        (void)std::freopen("/dev/null", "w", stdout);   // the evaluator's messages
        quiet = 1;
        if (cmsetup() < 0 || macini() < 0)
            return false;
        maclvl = MACLEVEL - 1;
        return true;
    }();
    fuzz::require(ready);
    int sel = 0;
    if (!fuzz::selector(in, n, MAXINPUT, sel))
        return 0;
    sexpmaxdep = (sel & 0x7f) * 16;
    sexptrunc = (sel & 0x80) != 0;
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(in, 0, n));
    std::string value = nul ? fuzz::tame(in, (size_t)(nul - in)) : std::string();
    std::string text = nul ? fuzz::tame(nul + 1, n - (size_t)(nul - in) - 1) : fuzz::tame(in, n);

    // Only v and what the expression itself assigns change from input to input.
    while (nmac > 0)
        xdelmac(nmac - 1);
    addmac("v", value.c_str());

    int elements = sexpelements(text.c_str());
    fuzz::require(elements >= -2);
    const char *r = dosexp(text.data());
    fuzz::require(r != nullptr && sexpdep == 0);
    fuzz::require(sexprc == 0 || *r == '\0');
    fuzz::require(maclvl == MACLEVEL - 1);

    // The evaluator's state is back where it started: a plain sum still evaluates.
    sexpmaxdep = 1000;
    sexptrunc = 0;
    char sum[] = "(+ 1 2)";
    const char *s = dosexp(sum);
    fuzz::require(sexprc == 0 && std::strcmp(s, "3") == 0);
    return 0;
}
