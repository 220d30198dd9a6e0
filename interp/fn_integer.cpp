// Integer, radix and encoding functions: arithmetic, maximum and minimum, remainders,
// random numbers, hexadecimal and octal forms, Base64, checksums and IPv4 hex forms.
#include "interp/functions.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "core/strings.h"
#include "settings/set.h"
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>


// Turns one call's text arguments into a numeric or encoded result, with fn_integer choosing the
// work by f.code. Results go into the shared buffer fnval or through fnsetnum, and most failures
// carry a named error from fnfail, fnerrval or fnevalfail. The first argument is read once at the
// top, with null taken as empty text, so the cases can use s and L without testing for null.
// hexval serves the hexadecimal decoders by giving a digit's value or -1, and b64fail turns a
// negative Base64 result into an error name.
static int hexval(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = std::tolower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Any code other than -2 and -1 becomes an internal error, so a new failure code from the Base64
// routines needs its own branch here.
static int b64fail(fncall &f, int rc)
{
    return fnfail(f, rc == -2 ? "ARG_OUT_OF_RANGE" : rc == -1 ? "ARG_TOO_LONG" : "INTERNAL_ERROR");
}

int fn_integer(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    size_t L = std::strlen(s);
    long long a = 0, b = 0;
    switch (f.code) {
    case FN_EVALUATE: {
        const char *t = fnarith(s);
        // Empty text from fnarith means the expression could not be evaluated. It counts as a
        // failure only while fndiags is on.
        if (!*t) {
            if (!fndiags)
                return 0;   // quiet: no text, no failure
            return fnevalfail(f);
        }
        qzstrncpy(fnval, t, FNVALSIZ);
        return 0;
    }
    case FN_MAXIMUM:
    case FN_MINIMUM:
    case FN_MODULUS: {
        // With a single argument there is nothing to compare or divide by, so the answer is that
        // argument evaluated.
        if (f.argn < 2) {
            qzstrncpy(fnval, fnarith(s), FNVALSIZ);
            return 0;
        }
        if (fnnum(f, 0, 0, &a, FN_SIGNED) < 0 || fnnum(f, 1, 0, &b, FN_SIGNED) < 0)
            return fnevalfail(f);
        if (f.code == FN_MAXIMUM)
            return fnsetnum(a > b ? a : b);
        if (f.code == FN_MINIMUM)
            return fnsetnum(a < b ? a : b);
        if (b == 0)
            return fnfail(f, "DIVIDE_BY_ZERO");
        return fnsetnum(b == -1 ? 0 : a % b);   // the most negative value % -1 traps
    }
    case FN_ABSOLUTE: {
        // The work is done on the text: one leading sign is skipped and the rest copied, so "-12"
        // gives "12". No number is formed, so a value too long for a long long cannot overflow.
        const char *p = s + (*s == '-' || *s == '+');
        if (!rdigits(p))
            return fnerrval(f, "ARG_NOT_NUMERIC");
        qzstrncpy(fnval, p, FNVALSIZ);
        return 0;
    }
    case FN_RANDOM: {
        if (fnnum(f, 0, 0, &a, FN_SIGNED) < 0)
            return fnevalfail(f);
        long long r = std::rand();
        // Zero has to be caught before the remainder below, which would otherwise divide by it.
        if (a == 0 || r == 0)
            return fnsetnum(0);
        // The remainder takes the sign of r, which is never negative, so a negative limit needs
        // the explicit minus. With r = 27 and a = -10 the remainder is 7 and the answer -7; the
        // range is -9 to 0.
        return fnsetnum(a > 0 ? r % a : -(r % a));
    }
    case FN_N2HEX:
    case FN_N2OCTAL: {
        const char *t = fnarith(s);
        if (!*t)
            return fnevalfail(f);
        // The cast keeps the low 32 bits, so -1 gives ffffffff in hexadecimal and 4294967296 gives
        // 0.
        unsigned long v = (uint32_t)std::strtoll(t, nullptr, 10);
        if (f.code == FN_N2OCTAL) {
            snprintf(fnval, FNVALSIZ, "%lo", v);
            return 0;
        }
        int n = snprintf(fnval, FNVALSIZ, "%lx", v);
        // Hexadecimal output has an even number of digits, two for a byte. 10 first prints as "a"
        // and is printed again as "0a"; 255 stays "ff".
        if (n & 1)
            snprintf(fnval, FNVALSIZ, "0%lx", v);
        return 0;
    }
    case FN_HEX2N:
    case FN_OCT2N: {
        if (!f.has(0))
            return fnsetnum(0);
        const char *r = qzradix(s, f.code == FN_HEX2N ? 16 : 8, 10);
        if (!r)
            return fnerrval(f, "ARG_OUT_OF_RANGE");
        qzstrncpy(fnval, r, FNVALSIZ);
        return 0;
    }
    case FN_RADIX: {
        if (f.argn < 3 || !f.has(1) || !f.has(2))
            return fnfail(f, "MISSING_ARG");
        // Both bases must be plain digits before they are converted, as strtoll would quietly stop
        // at the first other character.
        if (!rdigits(f.arg[1]) || !rdigits(f.arg[2]))
            return fnfail(f, "ARG_NOT_NUMERIC");
        // A base past an int is out of range, not the base its low bits make.
        auto base = [](const char *t) {
            // The comparison is made on the long long, before the cast. 4294967306 would become 10
            // if it were cast first, but here it becomes 0.
            long long b = std::strtoll(t, nullptr, 10);
            return b > 36 ? 0 : (int)b;
        };
        const char *r = qzradix(s, base(f.arg[1]), base(f.arg[2]));
        if (!r)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        qzstrncpy(fnval, r, FNVALSIZ);
        return 0;
    }
    case FN_HEXIFY: {
        // Output is twice as long as input, so the limit allows at most 32760 digits and the
        // terminator.
        if (L > 16380)
            return 0;
        static const char hex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < L; i++) {
            // The casts to unsigned char matter where char is signed: a byte above 127 would
            // otherwise give a negative index into hex.
            fnval[2 * i] = hex[(unsigned char)s[i] >> 4];
            fnval[2 * i + 1] = hex[(unsigned char)s[i] & 15];
        }
        fnval[2 * L] = '\0';
        return 0;
    }
    case FN_UNHEXIFY: {
        if (L > 65525)
            return 0;
        // The whole text is checked before a byte is written, so the loop below can combine digit
        // values without meeting a -1.
        for (size_t i = 0; i < L; i++)
            if (hexval((unsigned char)s[i]) < 0)
                return fnfail(f, "ARG_OUT_OF_RANGE");
        if (L & 1)
            return 0;
        // Two digits make one byte: "4A" is 4 << 4 | 10, which is 74, the letter J.
        for (size_t i = 0; i < L; i += 2)
            fnval[i / 2] = (char)(hexval((unsigned char)s[i]) << 4 | hexval((unsigned char)s[i + 1]));
        fnval[L / 2] = '\0';
        return 0;
    }
    case FN_B64ENCODE: {
        int n = b8tob64(s, (int)L, fnval, FNRESMAX);
        if (n < 0)
            return b64fail(f, n);
        fnval[n] = '\0';
        return 0;
    }
    case FN_B64DECODE: {
        if (L % 4)
            return fnfail(f, "ARG_INCOMPLETE");
        // The call with null arguments is made before and after the real one. The second comes
        // ahead of the test of n, so it also happens when decoding fails.
        b64tob8(nullptr, 0, nullptr, 0);
        int n = b64tob8(s, (int)L, fnval, FNRESMAX);
        b64tob8(nullptr, 0, nullptr, 0);
        if (n < 0)
            return b64fail(f, n);
        fnval[n] = '\0';
        return 0;
    }
    case FN_CHECKSUM: {
        // Bytes are added as unsigned values and the sum wraps at 32 bits. "AB" gives 65 + 66 =
        // 131.
        uint32_t sum = 0;
        for (size_t i = 0; i < L; i++)
            sum += (unsigned char)s[i];
        return fnsetnum(sum);
    }
    case FN_CRC16:
        return fnsetnum(L ? chk3((const unsigned char *)s, (int)L) : 0);
    case FN_HEX2IP: {
        if (!f.has(0))
            return fnsetnum(0);
        // Exactly two digits for each of the four bytes are required, so leading zeros must be
        // present: "7f000001" gives 127.0.0.1.
        if (L != 8)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        int byte[4];
        for (int i = 0; i < 4; i++) {
            int h = hexval((unsigned char)s[2 * i]), l = hexval((unsigned char)s[2 * i + 1]);
            if (h < 0 || l < 0)
                return fnfail(f, "ARG_OUT_OF_RANGE");
            byte[i] = h << 4 | l;
        }
        snprintf(fnval, FNVALSIZ, "%d.%d.%d.%d", byte[0], byte[1], byte[2], byte[3]);
        return 0;
    }
    case FN_IP2HEX: {
        if (!f.has(0)) {
            qzstrncpy(fnval, "00000000", FNVALSIZ);
            return 0;
        }
        // Each entry points into s just after a dot, and nothing is copied. That works because
        // strtoul stops at the next dot by itself. Fewer than three dots is an error.
        const char *part[4] = {s, nullptr, nullptr, nullptr};
        for (int i = 1; i < 4; i++) {
            const char *d = std::strchr(part[i - 1], '.');
            if (!d)
                return fnfail(f, "ARG_OUT_OF_RANGE");
            part[i] = d + 1;
        }
        snprintf(fnval, FNVALSIZ, "%02lx%02lx%02lx%02lx", std::strtoul(part[0], nullptr, 10),
                 std::strtoul(part[1], nullptr, 10), std::strtoul(part[2], nullptr, 10),
                 std::strtoul(part[3], nullptr, 10));
        return 0;
    }
    default:
        return fnfail(f, "INTERNAL_ERROR");
    }
}
