// Fuzz target: received attribute packets read as the receiver does. The answer must
// stay within its form ("N" and at most 19 letters, "N?", "N+", or the recovery size),
// and every value kept must lie within its own buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "proto/attributes.h"
#include "core/strings.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAXINPUT = 9024;

using fuzz::require;

void within(const attrval &a, int most)
{
    require(a.len >= -most && a.len <= most);
    if (a.len > 0)
        require(a.val && static_cast<int>(strlen(a.val)) <= a.len);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *in, size_t n)
{
    if (n > MAXINPUT)
        n = MAXINPUT;
    std::vector<unsigned char> field(in, in + n);
    field.push_back(0);
    rdatap = field.data();
    rln = static_cast<int>(n);
    discard = 0;
    fncact = 1;
    fncsav = -1;
    unkcs = n & 1;
    qzstrncpy(filnam, "/nonexistent/quenzo-fuzz", 64);
    fileattr a;
    initattr(&a);
    int r = gattr(field.data(), &a);
    require(r == 0 || r == -1);
    require(a.reply.len >= 0 && a.reply.len <= 21);
    require(static_cast<int>(strlen(a.reply.val)) == a.reply.len);
    require(r == 0 || a.reply.val[0] == 'N');
    within(a.type, 10);
    within(a.date, 40);
    within(a.encoding, 10);
    within(a.disposition, 100);
    within(a.lprotect, 24);
    within(a.gprotect, 1);
    within(a.systemid, 10);
    within(a.recfm, 10);
    within(a.sysparam, 511);
    require(getreason(a.reply.val) != nullptr);
    return 0;
}
