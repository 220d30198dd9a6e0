// Fuzz target: text that reaches the backslash evaluator and the arithmetic evaluator
// (a stored value from a file or a peer is expanded when it is referenced). The first
// byte picks the room of the destination; a NUL splits the value of \%a from the text
// evaluated. Calls of the functions that only compute (fuzz::purefn) run; other calls
// and built-in variables are turned into unknown escapes, as some of them reach files,
// the clock or the network.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 4000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    static bool ready = [] {
        msgflg = 0;
        (void)std::freopen("/dev/null", "w", stdout);   // the evaluators' messages
        quiet = 1;
        if (cmsetup() < 0 || macini() < 0)
            return false;
        initmac();
        return true;
    }();
    fuzz::require(ready);
    if (n < 1)
        return 0;
    int room0 = in[0] < 200 ? in[0] : 32000;
    in++, n--;
    if (n > MAXINPUT)
        n = MAXINPUT;
    const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(in, 0, n));
    std::string value = nul ? fuzz::tame(in, (size_t)(nul - in)) : std::string();
    std::string text = nul ? fuzz::tame(nul + 1, n - (size_t)(nul - in) - 1) : fuzz::tame(in, n);

    // Nothing in the text can define anything (the functions that run define nothing),
    // so these are all that changes from one input to the next.
    addmac("\\%a", value.c_str());
    addmac("m", value.c_str());
    dclarray('b', 3);
    addmac("\\&b[1]", value.c_str());

    std::string buf((size_t)room0 + 1, '\x7f');
    char *p = buf.data();
    int room = room0;
    int r = zzstring(text.c_str(), &p, &room);
    fuzz::require(r == 0 || r == -1);
    if (r == 0) {
        fuzz::require(p >= buf.data() && room >= 0 && room == room0 - (int)(p - buf.data()));
        fuzz::require(*p == '\0');
    } else {
        fuzz::require(p == buf.data() && room == room0);
    }
    const char *v = evala(text.c_str());
    fuzz::require(v && (!*v || chknum(v) || std::strcmp(v, "OVERFLOW") == 0));
    // The nesting count is back where it started: a plain text still evaluates.
    char small[8];
    char *q = small;
    int sroom = 7;
    fuzz::require(zzstring("ok", &q, &sroom) == 0 && std::strcmp(small, "ok") == 0);
    return 0;
}
