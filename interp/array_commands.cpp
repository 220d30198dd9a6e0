// ARRAY, DECLARE and UNDECLARE: the commands on whole arrays and their segments.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/strings.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Carries out the ARRAY operations, and the declaring and undeclaring of arrays, on the shared
// tables a_ptr, a_dim and a_link. docmd_array reads the operation keyword and hands over to a
// function that parses its own arguments. The operations here read the command to its end before
// they change an array, so a line that fails to parse leaves the arrays alone. arrayref turns a
// name into a slot number and two bounds, where -1 stands for a bound not given. Slot 1 is
// read-only, and each operation that would modify it refuses first.
constexpr int MAXDCLVALS = 6552;   // initial values one DECLARE may give

// Slot 0 is '_', slot 1 '@' and the slots from 2 on are 'a' to 'z'. Adding 95 gives the ASCII
// code, 95 for '_' and 97 for 'a'; code 96 is no array letter, which is why slot 1 is handled
// apart.
char arrayitoa(int x)
{
    if (x == 1)
        return '@';
    if (x >= 0 && x < ASLOTS)
        return (char)(x + 95);
    return (char)-1;
}

// The reverse of arrayitoa, with capitals folded first: 'C' becomes 'c', 99 - 95 = slot 4. Other
// characters give -1.
int arrayatoi(int c)
{
    if (c == '@')
        return 1;
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    if (c == '_' || (c >= 'a' && c <= 'z'))
        return c - 95;
    return -1;
}

// The second column holds the AR_ values below. Synonyms share one: "link" and "equate" are 9,
// "undeclare" and "destroy" are 6.
static const kwentry arraytab[] = {
    {"clear", 4, 0}, {"copy", 1, 0},      {"dcl", 0, KW_HIDDEN},    {"declare", 0, 0},
    {"destroy", 6, KW_HIDDEN}, {"equate", 9, KW_HIDDEN}, {"link", 9, 0}, {"resize", 2, 0},
    {"set", 8, 0},   {"show", 7, 0},      {"sort", 3, 0},           {"undeclare", 6, 0},
    {"", 0, 0}};
// Leaves the empty closing entry out of the count.
static const int narray = sizeof arraytab / sizeof arraytab[0] - 1;

enum { AR_DCL = 0, AR_COPY = 1, AR_RESIZE = 2, AR_SORT = 3, AR_CLEAR = 4, AR_DESTROY = 6,
       AR_SHOW = 7, AR_SET = 8, AR_LINK = 9 };

static int readonly()
{
    qzxprintf("?Sorry, \\&@[] is read-only\n");
    return CM_FAILED;
}

// "Array name" (not evaluated) into name; a missing one prints its message.
static int arrayname(const char *help, std::string &name)
{
    char *s = nullptr;
    int y = cmfld(help, "", &s, nullptr);
    // Only a missing field is reported here; other negative results go back to the caller as they
    // are.
    if (y == CM_MISSING) {
        qzxprintf("?Array name required\n");
        return CM_FAILED;
    }
    if (y < 0)
        return y;
    // Copied into the caller's string, so that the name no longer depends on the parser's pointer
    // when more fields are read.
    name = s;
    return 0;
}

// A reference's slot and bounds, or the bad-reference message and -9.
static int arrayref(const std::string &name, int *lo, int *hi)
{
    int x = arraybounds(name.c_str(), lo, hi);
    if (x < 0) {
        qzxprintf("?Bad array reference - \"%s\"\n", name.c_str());
        return CM_FAILED;
    }
    return x;
}

// ---------------------------------------------------------------- DECLARE, UNDECLARE

int dodcl(int cx)
{
    std::string name;
    int y = arrayname("Array name", name);
    if (y < 0)
        return y;
    int64_t lo = -1, hi = -1;   // as typed, so that a far-out dimension is not cut
    int x = arraybounds64(name.c_str(), &lo, &hi);
    if (x < 0) {
        // A name that comes from a variable: evaluated once and read again.
        char buf[64];
        x = arraybounds64(arrayvarname(name.c_str(), buf, sizeof buf), &lo, &hi);
        if (x < 0) {
            qzxprintf("?Bad array name - \"%s\"\n", name.c_str());
            return CM_FAILED;
        }
    }
    debug(F101, "dodcl hi", "", hi);
    debug(F101, "dodcl lo", "", lo);
    // In a declaration the first bound is the dimension, so a second one, as in \&a[1:5], has no
    // meaning.
    if (hi > -1) {
        qzxprintf("?Segment notation not allowed in array declarations\n");
        return CM_FAILED;
    }
    // -1 means that no dimension was written; the number of initial values then decides it.
    int64_t dim = lo;
    if (dim < -1) {
        qzxprintf("?Dimension underflow\n");
        return CM_FAILED;
    }
    char c = arrayitoa(x);
    // UNDECLARE takes no values and acts on the whole array, whatever dimension was written.
    if (cx == XXUNDCL) {
        if ((y = cmcfm()) < 0)
            return y;
        if (x == 1)
            return readonly();
        success = dclarray(c, 0) >= 0;
        return success ? 0 : CM_FAILED;
    }
    std::vector<std::string> vals;
    int64_t limit = dim < 0 ? MAXDCLVALS : dim;
    // keepallchars is a global the parser shares; each way out of the loop below must put the old
    // value back.
    int savkeep = keepallchars;
    keepallchars = 1;
    // Values are counted from 1, the index of the element that gets the first one. A stated
    // dimension also caps them: \&a[3] takes at most three.
    for (int i = 1; i <= limit; i++) {
        char help[64];
        std::snprintf(help, sizeof help, "Initial value for \\&%c[%d]", c, i);
        char *s = nullptr;
        y = cmfld(help, "", &s, xxstring);
        if (y == CM_MISSING)
            break;
        if (y < 0) {
            keepallchars = savkeep;
            return y;
        }
        // An "=" ahead of the first value is punctuation. Stepping i back keeps it from using up a
        // place, so \&a[2] = x y still takes both x and y. Later on, "=" is an ordinary value.
        if (i == 1 && vals.empty() && !std::strcmp(s, "=")) {
            i--;
            continue;
        }
        vals.emplace_back(brstrip(s));
    }
    keepallchars = savkeep;
    char *rest = nullptr;
    if ((y = cmtxt("Carriage return to confirm", "", &rest, nullptr)) < 0)
        return y;
    if (x == 1)
        return readonly();
    // Three values without a dimension give dimension 3, that is elements 0 to 3; no values give
    // 0.
    if (dim < 0)
        dim = (int64_t)vals.size();
    // A dimension past the limit is refused as any declaration the store cannot hold.
    if (dim > QZ_MAXARRAYDIM || dclarray(c, (int)dim) < 0) {
        qzxprintf("?Declare failed\n");
        success = 0;
        return CM_FAILED;
    }
    success = 1;
    // vals[0] goes to element 1, so element 0 gets no initial value. A failure part way leaves the
    // array declared with the elements set so far.
    for (size_t i = 0; i < vals.size(); i++) {
        char elem[32];
        std::snprintf(elem, sizeof elem, "&%c[%zu]", c, i + 1);
        if (addmac(elem, vals[i].c_str()) < 0) {
            qzxprintf("Array initialization error: %s %s\n", elem, vals[i].c_str());
            success = 0;
            return CM_FAILED;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- the ARRAY operations

static int arraycopy()
{
    std::string src, dst;
    int y = arrayname("Name of source array", src);
    if (y < 0)
        return y;
    int slo, shi, dlo, dhi;
    int sx = arrayref(src, &slo, &shi);
    if (sx < 0)
        return sx;
    if (!a_ptr[sx]) {
        qzxprintf("?Array not declared - \"%s\"\n", src.c_str());
        return CM_FAILED;
    }
    if ((y = arrayname("Name of destination array", dst)) < 0)
        return y;
    int dx = arrayref(dst, &dlo, &dhi);
    if (dx < 0)
        return dx;
    if ((y = cmcfm()) < 0)
        return y;
    if (dx == 1)
        return readonly();
    // 64-bit: a destination start near the top of an int plus the source's length
    // must not wrap.
    int64_t sfrom, sto, dfrom, dto;
    // With no bound on either side the whole array is copied, element 0 included. Once any bound
    // is given, a missing start means 1 and a missing end follows from the source: \&a[2:4] to
    // \&b[] reads 2 to 4 and writes 1 to 3.
    if (slo < 0 && shi < 0 && dlo < 0 && dhi < 0) {
        sfrom = dfrom = 0;
        sto = dto = a_dim[sx];
    } else {
        sfrom = slo >= 0 ? slo : 1;
        sto = shi >= 0 ? shi : a_dim[sx];
        dfrom = dlo >= 0 ? dlo : 1;
        dto = dhi >= 0 ? dhi : dfrom + (sto - sfrom);
    }
    // Keeps the read loop inside the source's storage, whatever end was typed.
    sto = std::min<int64_t>(sto, a_dim[sx]);
    // The source's elements are taken first: the two may be one array.
    std::vector<std::string> v;
    // Remembers which elements were null, since v holds an empty string for those as well.
    std::vector<bool> has;
    for (int64_t i = sfrom; i <= sto && i >= 0; i++) {
        has.push_back(a_ptr[sx][i] != nullptr);
        v.emplace_back(a_ptr[sx][i] ? a_ptr[sx][i] : "");
    }
    // An existing destination is never enlarged: elements past its dimension are dropped. One not
    // yet declared is created with dto as its dimension.
    if (a_ptr[dx])
        dto = std::min<int64_t>(dto, a_dim[dx]);
    else if (dto > QZ_MAXARRAYDIM || dclarray(arrayitoa(dx), (int)std::max<int64_t>(dto, 0)) < 0) {
        qzxprintf("?Declare failed\n");
        return CM_FAILED;
    }
    for (size_t k = 0; k < v.size() && dfrom + (int64_t)k <= dto; k++) {
        int64_t d = dfrom + (int64_t)k;
        if (d < 0)
            continue;
        // An element without a value clears its counterpart, so the destination does not keep an
        // old value there.
        if (has[k])
            makestr(&a_ptr[dx][d], v[k].c_str());
        else {
            std::free(a_ptr[dx][d]);
            a_ptr[dx][d] = nullptr;
        }
    }
    return success = 1;
}

static int arrayresize()
{
    std::string name;
    int y = arrayname("Array name", name);
    if (y < 0)
        return y;
    int lo, hi;
    int x = arrayref(name, &lo, &hi);
    if (x < 0)
        return x;
    // The size may stand in the brackets, as in \&a[10], or follow the name as a separate number.
    int size = lo;
    if (lo < 0) {
        y = cmnum("New size", "", 10, &size, xxstring);
        if (y == CM_MISSING) {
            qzxprintf("?New size required\n");
            return CM_FAILED;
        }
        if (y < 0)
            return y;
    }
    if ((y = cmcfm()) < 0)
        return y;
    // A linked slot only borrows its storage, so the work is done on the slot that owns it. One
    // step is enough because arraylink refuses links to links.
    if (a_link[x] >= 0)
        x = a_link[x];
    if (!a_ptr[x]) {
        qzxprintf("?Array not declared - \"%s\"\n", name.c_str());
        return CM_FAILED;
    }
    if (size < 0) {
        qzxprintf("?New size required\n");
        return CM_FAILED;
    }
    if (hi > -1) {
        qzxprintf("?Array segments not allowed for this operation\n");
        return CM_FAILED;
    }
    if (x == 1)
        return readonly();
    if (size == 0) {
        dclarray(arrayitoa(x), 0);
        return success = 1;
    }
    // A size past the limit is refused as a block the store cannot have.
    char **v = size > QZ_MAXARRAYDIM
                   ? nullptr
                   : static_cast<char **>(std::calloc((size_t)size + 1, sizeof(char *)));
    // Nothing has been changed yet, so a failed allocation leaves the array as it was.
    if (!v) {
        qzxprintf("?Memory allocation failure\n");
        return CM_FAILED;
    }
    // Kept aside because the slot loop below overwrites a_ptr[x] and a_dim[x] while the old block
    // is still needed.
    char **old = a_ptr[x];
    int odim = a_dim[x];
    // The macro levels own their argument vectors (\&_[]): those are copied, never
    // taken or freed.
    bool owned = !argvector(old);
    // Strings are moved, not copied, when the array owns them. Shrinking from 5 to 3 moves
    // elements 0 to 3 and frees 4 and 5; when growing, the added elements stay null from calloc.
    for (int i = 0; i <= odim; i++) {
        if (!owned)
            v[i] = i <= size && old[i] ? strdup(old[i]) : nullptr;
        else if (i <= size)
            v[i] = old[i];
        else
            std::free(old[i]);
    }
    // Only the slots that share this storage take the new block: one linked to "_" at
    // an outer macro level holds that level's array.
    for (int i = 0; i < ASLOTS; i++)
        if (i == x || (a_link[i] == x && a_ptr[i] == old)) {
            a_ptr[i] = v;
            a_dim[i] = size;
        }
    // Frees just the pointer block; its strings were moved or freed above. It must follow the slot
    // loop, which finds the sharing slots by comparing with old.
    if (owned)
        std::free(old);
    return success = 1;
}

static int arrayset(int op)
{
    std::string name;
    int y = arrayname("Array name", name);
    if (y < 0)
        return y;
    std::string value;
    bool hasvalue = false;
    if (op == AR_SET) {
        char *s = nullptr;
        if ((y = cmtxt("Value", "", &s, xxstring)) < 0)
            return y;
        value = s ? s : "";
        // SET with an empty value therefore does the same as CLEAR.
        hasvalue = !value.empty();
    } else if ((y = cmcfm()) < 0) {
        return y;
    }
    int lo, hi;
    int x = arrayref(name, &lo, &hi);
    if (x < 0)
        return x;
    if (!a_ptr[x]) {
        qzxprintf("?Array %s is not declared\n", name.c_str());
        return CM_FAILED;
    }
    if (x == 1)
        return readonly();
    // Missing bounds widen the range: with dimension 10, \&a[3] covers 3 to 10 and \&a[] covers 0
    // to 10. A start beyond the end changes nothing and still succeeds.
    if (lo < 0)
        lo = 0;
    if (hi < 0 || hi > a_dim[x])
        hi = a_dim[x];
    // Slots linked to this array share the same pointers, so they see the change as well.
    for (int i = lo; i <= hi; i++) {
        std::free(a_ptr[x][i]);
        a_ptr[x][i] = nullptr;
        if (hasvalue)
            makestr(&a_ptr[x][i], value.c_str());
    }
    return success = 1;
}

static int arraydestroy()
{
    std::string name;
    int y = arrayname("Array name", name);
    if (y < 0)
        return y;
    if ((y = cmcfm()) < 0)
        return y;
    int lo, hi;
    int x = arrayref(name, &lo, &hi);
    if (x < 0)
        return x;
    if (lo > 0 || hi > 0) {
        qzxprintf("?Partial arrays can not be destroyed\n");
        return CM_FAILED;
    }
    if (x == 1)
        return readonly();
    // Destroying an array that is not declared counts as success.
    if (!a_ptr[x]) {
        success = 1;
        return 1;
    }
    // For a linked slot this only drops the link. For the owner it releases the storage and also
    // empties the slots that share it.
    if (dstarray(x) < 0) {
        success = 0;
        qzxprintf("?Failed - destroy \"\\&%c[]\"\n", arrayitoa(x));
        return CM_FAILED;
    }
    return success = 1;
}

static int arraylink()
{
    std::string name, target;
    char *s = nullptr;
    int y = cmfld("Array name not currently in use", "", &s, nullptr);
    if (y < 0)
        return y;
    // Copied before s is used again for the second field.
    name = s;
    // Evaluated unless it is written as an array itself: "\&a[]" would expand to
    // an element.
    if ((y = cmfld("Name of existing array", "", &s, nullptr)) < 0)
        return y;
    target = s;
    if (xarray(target.c_str()) < 0) {
        char buf[64];
        if (*arrayvarname(target.c_str(), buf, sizeof buf))
            target = buf;
    }
    if ((y = cmcfm()) < 0)
        return y;
    int lo, hi, tlo, thi;
    int x = arrayref(name, &lo, &hi);
    if (x < 0)
        return x;
    // The new name must be free, because its slot is overwritten below without releasing anything.
    // With the check that the target is declared, this also rules out linking an array to itself.
    if (a_ptr[x]) {
        qzxprintf("?Array already exists: \\&%c[]\n", arrayitoa(x));
        return CM_FAILED;
    }
    if (lo > -1 || hi > -1) {
        qzxprintf("?Sorry, whole arrays only: %s\n", name.c_str());
        return CM_FAILED;
    }
    int t = arrayref(target, &tlo, &thi);
    if (t < 0)
        return t;
    if (tlo > -1 || thi > -1) {
        qzxprintf("?Sorry, whole arrays only: %s\n", target.c_str());
        return CM_FAILED;
    }
    if (x == 1)
        return readonly();
    if (!a_ptr[t]) {
        qzxprintf("?Array is not declared: \\&%c[]\n", arrayitoa(t));
        return CM_FAILED;
    }
    // Keeps links one level deep, which the code that follows a_link a single step depends on.
    if (a_link[t] >= 0) {
        qzxprintf("?Links to links not allowed: \\&%c[]\n", arrayitoa(t));
        return CM_FAILED;
    }
    // Both slots now point at the same storage. a_link records that x is the borrower, so emptying
    // x does not free the elements.
    a_ptr[x] = a_ptr[t];
    a_dim[x] = a_dim[t];
    a_link[x] = t;
    return success = 1;
}

int docmd_array(int)
{
    int op = cmkey(arraytab, narray, "Array operation", "", xxstring);
    // A negative result from the keyword parser is passed on unchanged.
    if (op < 0)
        return op;
    switch (op) {
    case AR_DCL: return dodcl(XXDCL);
    case AR_COPY: return arraycopy();
    case AR_RESIZE: return arrayresize();
    case AR_SORT: return dosort();
    case AR_CLEAR:
    case AR_SET: return arrayset(op);
    case AR_DESTROY: return arraydestroy();
    case AR_SHOW: return showarray();
    case AR_LINK: return arraylink();
    default: return CM_INVALID;
    }
}
