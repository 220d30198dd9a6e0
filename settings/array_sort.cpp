// ARRAY SORT: sorts an array (or a range of it) as text or numbers, by a column,
// either way, moving a second array along so that paired elements stay paired.
#include "settings/set.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/console.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

enum { SRT_CASE = 0, SRT_KEY = 1, SRT_REV = 2, SRT_RANGE = 3, SRT_NUM = 4 };
static const kwentry srtswtab[] = {{"/case", SRT_CASE, KW_ARG}, {"/key", SRT_KEY, KW_ARG},
                                   {"/numeric", SRT_NUM, 0},    {"/range", SRT_RANGE, KW_ARG},
                                   {"/reverse", SRT_REV, 0},    {"", 0, 0}};

static bool alldigits(const char *s)
{
    if (!*s)
        return false;
    for (; *s; s++)
        if (!isdigit((unsigned char)*s))
            return false;
    return true;
}

// One bound of /RANGE: through the backslash and the arithmetic evaluators. Kept as
// 64 bits (one too large for that at its limit), so that a far-out bound is reported
// as exceeding the array, never cut to one inside it.
static int rangebound(const char *text, int64_t *v)
{
    char buf[256];
    char *p = buf;
    int room = (int)sizeof buf - 1;
    if (xxstring) {
        if (xxstring(text, &p, &room) < 0)
            buf[0] = 0;
    } else {
        qzstrncpy(buf, text, sizeof buf);
    }
    // A number is taken as it stands: the arithmetic evaluator would wrap one too
    // large for 64 bits.
    const char *e = alldigits(buf) ? nullptr : evalx(buf);
    const char *s = e && *e ? e : buf;
    if (!alldigits(s)) {
        qzxprintf("?Not numeric: %s\n", s);
        return CM_FAILED;
    }
    *v = std::strtoll(s, nullptr, 10);
    return 1;
}

// The slot of a declared array, with its range; CM_FAILED after the message. The name
// is taken as typed, so that \&a[] and \&a name the array, or else as a variable
// that holds one.
static int declared(const std::string &name, int *lo, int *hi)
{
    int slot = arraybounds(name.c_str(), lo, hi);
    if (slot < 0) {
        char buf[64];
        slot = arraybounds(arrayvarname(name.c_str(), buf, sizeof buf), lo, hi);
    }
    if (slot < 0) {
        qzxprintf("?Bad array name: %s\n", name.c_str());
        return CM_FAILED;
    }
    if (!a_ptr[slot]) {
        qzxprintf("?Array not declared: %s\n", name.c_str());
        return CM_FAILED;
    }
    return slot;
}

static bool colon() { return cmgbrk() == ':' || cmgbrk() == '='; }

int dosort()
{
    int cas = -1, key = -1, rev = 0, num = 0;
    int64_t lo = -1, hi = -1;
    fielddesc sw{}, nm{}, cf{};
    // Neither the switch nor the name is evaluated: \&a[] would be fetched as an element.
    cmfdbi(&sw, FC_KEY, "Array name or switch", "", "", 5, KWO_SWITCH, nullptr, srtswtab, &nm);
    cmfdbi(&nm, FC_FLD, "Array name", "", "", 0, 0, nullptr, nullptr, &cf);
    cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
    std::string name;
    for (;;) {
        int x = cmfdb(&sw);
        if (x < 0)
            return x;
        if (cmresult.fcode == FC_CFM) {
            qzxprintf("?Array name required\n");
            return CM_FAILED;
        }
        if (cmresult.fcode == FC_FLD) {
            name = cmresult.sresult;
            break;
        }
        if (cmresult.fcode != FC_KEY) {
            qzxprintf("?Unexpected function code: %d\n", cmresult.fcode);
            return CM_FAILED;
        }
        int v = cmresult.nresult;
        int y;
        switch (v) {
        case SRT_REV:
        case SRT_NUM:
            if ((y = switcharg(0, "?This switch does not take arguments", nullptr)) < 0)
                return y;
            (v == SRT_REV ? rev : num) = 1;
            break;
        case SRT_CASE:
            cas = 1;
            if (colon()) {
                if ((y = cmkey(onoff, 2, "", "on", xxstring)) < 0)
                    return y;
                cas = y;
            }
            break;
        case SRT_KEY:
            key = 0;
            if (colon()) {
                int k = 1;
                if ((y = cmnum("Column for comparison (1-based)", "1", 10, &k, xxstring)) < 0)
                    return y;
                key = k > 0 ? k - 1 : 0;
            }
            break;
        case SRT_RANGE: {
            char *s = nullptr;
            if ((y = cmfld("low:high element", "1", &s, xxstring)) < 0)
                return y;
            char buf[32];
            qzstrncpy(buf, brstrip(s), sizeof buf);
            char *sep = strchr(buf, ':');
            if (sep)
                *sep = 0;
            if ((y = rangebound(buf, &lo)) < 0)
                return y;
            if (sep && (y = rangebound(sep + 1, &hi)) < 0)
                return y;
            break;
        }
        }
    }
    std::string help = "Second array to sort according to " + name;
    char *s2 = nullptr;
    int y = cmfld(help.c_str(), "", &s2, nullptr);
    if (y < 0 && y != CM_MISSING)
        return y;
    std::string second = y == CM_MISSING || !s2 ? "" : s2;
    if ((y = cmcfm()) < 0)
        return y;

    int blo = -1, bhi = -1;
    int slot = declared(name, &blo, &bhi);
    if (slot < 0)
        return slot;
    if (blo > -1)
        lo = blo;
    if (bhi > -1)
        hi = bhi;
    if (lo < 0)
        lo = 1;
    if (hi < 0)
        hi = a_dim[slot];
    if (hi > a_dim[slot]) {
        qzxprintf("?range %lld:%lld exceeds array dimension %d\n", (long long)lo, (long long)hi,
                  a_dim[slot]);
        return CM_FAILED;
    }
    if (hi < lo) {
        qzxprintf("?Bad range: %lld:%lld\n", (long long)lo, (long long)hi);
        return CM_FAILED;
    }
    int mode = num ? 2 : cas > -1 ? cas : inpcas[cmdlvl];
    char **parallel = nullptr;
    if (!second.empty()) {
        int l2 = -1, h2 = -1;
        int slot2 = declared(second, &l2, &h2);
        if (slot2 < 0)
            return slot2;
        if (a_dim[slot2] < hi) {
            qzxprintf("?Array %s smaller than %s\n", second.c_str(), name.c_str());
            return CM_FAILED;
        }
        if (slot2 != slot)
            parallel = a_ptr[slot2] + lo;
    }
    sh_sort(a_ptr[slot] + lo, parallel, (int)(hi - lo + 1), key < 0 ? 0 : key, rev, mode);
    success = 1;
    return 1;
}
