// Floating-point functions and number formatting: the fp functions compute with
// doubles given as decimal texts; fpformat writes results back with the precision
// that initfloat measured.
#include "interp/functions.h"
#include "interp/vars.h"
#include "core/strings.h"
#include "sys/mathlib.h"
#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int fp_digits = 0;
int fp_rounding = 0;
char math_pi[34] = "3.1415926535897932384626433832795";
char math_e[34] = "2.7182818284590452353602874713527";

constexpr int FPFMTBUFL = 1024;
constexpr int FPEXACT = 400;   // decimals formatted; with 309 integer digits still in the ring
static char fpfmtbuf[FPFMTBUFL];   // the ring the results are written into
static int fpfbufpos = 0;

// The number of correct significant digits of d printed with 250 decimals: the index,
// from the character after the leading "3." or "0.", of the first digit other than c,
// less one.
static int fpgood(double d, char c, std::vector<char> &buf)
{
    std::snprintf(buf.data(), buf.size(), "%.250f", d);
    int i = 2;
    while (buf[i] == c)
        i++;
    return i - 1;
}

// Start-up leaves the probe (two 250-digit conversions) to the first number
// formatted or constant shown: most sessions never format one.
static bool fpdeferred = false;

void deferfloat() { fpdeferred = true; }

void fpready()
{
    if (fpdeferred) {
        fpdeferred = false;
        initfloat();
    }
}

void initfloat()
{
    fpdeferred = false;
    std::vector<char> buf;
    try {
        buf.resize(4096);
    } catch (const std::bad_alloc &) {
        return;
    }
    int j = fpgood(10.0 / 3.0, '3', buf);
    int k = fpgood(4.0 / 9.0, '4', buf);
    fp_digits = j < k ? j : k;
    if (fp_digits > 0 && fp_digits <= 32) {
        math_pi[fp_digits + 1] = '\0';
        math_e[fp_digits + 1] = '\0';
    }
    std::snprintf(buf.data(), buf.size(), "%.6f", 7.0 / 9.0);
    fp_rounding = buf[7] == '8';
}

char *fpformat(double v, int places, int rounding)
{
    fpready();
    int D = fp_digits ? fp_digits : 6;
    if ((!fp_rounding && places > 0) || (places == 0 && rounding))
        v += 0.5 / qzmath::pow(10.0, places);
    double a = std::fabs(v);
    // "inf" and "nan" have no digits to count; a finite double has at most 309 before
    // the point.
    int intdigits = !std::isfinite(a) ? 4 : a < 1.0 ? 1 : (int)qzmath::log10(a) + 1;
    // The text must fit the ring: decimals that would not are left off.
    int most = FPFMTBUFL - 1 - (intdigits + 3 + 1);
    if (places > most)
        places = most;
    int prec = places > 0 ? places : D;
    int need = prec + intdigits + 3 + (v < 0);
    if (fpfbufpos + need + 1 > FPFMTBUFL)
        fpfbufpos = 0;
    char *out = fpfmtbuf + fpfbufpos;
    int room = FPFMTBUFL - fpfbufpos;
    std::snprintf(out, (size_t)room, "%.*f", prec, v);
    // Digits past the D-th significant one are noise: zeros before the point.
    int count = 0;
    char *dot = std::strchr(out, '.');
    for (char *p = out; *p; p++) {
        if (*p < '0' || *p > '9')
            continue;
        count++;
        if (count > D && (!dot || p < dot))
            *p = '0';
    }
    if (places < 0 || (places == 0 && rounding)) {
        if (dot)
            *dot = '\0';
    } else if (dot) {
        // The count of significant digits up to each decimal.
        int sig = 0;
        for (char *p = out; p < dot; p++)
            if (*p >= '0' && *p <= '9')
                sig++;
        if (places > 0) {
            char *p = dot + 1;
            for (int i = 0; i < places; i++, p++) {
                if (!*p) {
                    p[1] = '\0';
                    *p = '0';
                }
                if (++sig > D)
                    *p = '0';
            }
            *p = '\0';
        } else {
            char *end = out + std::strlen(out);
            int s2 = sig + (int)(end - dot - 1);
            while (end - 1 > dot + 1) {
                char c = end[-1];
                if (c == '0' || s2 > D) {
                    *--end = '\0';
                    s2--;
                } else {
                    break;
                }
            }
        }
    }
    // A long run of nines is the binary form showing through: round it up.
    size_t n = std::strlen(out);
    size_t run = 0;
    while (run < n && out[n - 1 - run] == '9')
        run++;
    if (run > 5 && run < n) {
        char *before = out + n - 1 - run;
        if (*before >= '0' && *before <= '8') {
            (*before)++;
            before[1] = '0';
            before[2] = '\0';
        }
    }
    if (!std::strcmp(out, "-0.0"))
        std::snprintf(out, (size_t)room, "0.0");
    else if (!std::strcmp(out, "-0"))
        std::snprintf(out, (size_t)room, "0");
    fpfbufpos += (int)std::strlen(out) + 1;
    return out;
}

// A value argument: a number as isfloat reads it, or a variable holding one.
static int fparg(const fncall &f, int i, double *v)
{
    if (!f.has(i)) {
        *v = 0.0;
        return 0;
    }
    const char *s = f.a(i);
    if (isfloat(s, 0)) {
        *v = floatval;
        return 0;
    }
    int x = mxlook(mactab, s, nmac);
    if (x >= 0 && mactab[x].value && isfloat(mactab[x].value, 0)) {
        *v = floatval;
        return 0;
    }
    return -1;
}

int fn_float(fncall &f)
{
    if (f.code == FN_FPINT) {
        const char *s = f.a(0) ? f.a(0) : "";
        if (!isfloat(s, 0)) {
            int x = mxlook(mactab, s, nmac);
            if (x < 0 || !mactab[x].value || !isfloat(mactab[x].value, 0))
                return fnfail(f, "ARG_NOT_FLOAT");
            s = mactab[x].value;
        }
        const char *dot = std::strchr(s, '.');
        return fnset(f, s, dot ? dot - s : -1);
    }
    bool two = true;
    switch (f.code) {
    case FN_FPEXP:
    case FN_FPLOGN:
    case FN_FPLOG10:
    case FN_FPSQRT:
    case FN_FPABSOLUTE:
    case FN_FPSINE:
    case FN_FPCOSINE:
    case FN_FPTANGENT:
    case FN_FPROUND: two = false; break;
    default: break;
    }
    double a = 0, b = 0;
    if (fparg(f, 0, &a) < 0 || (two && fparg(f, 1, &b) < 0))
        return fnfail(f, "ARG_NOT_FLOAT");
    int di = two ? 2 : 1;
    long long places = 0;
    if (f.a(di)) {
        const char *t = fnarith(f.a(di));
        if (!*t || !chknum(t))
            return fnevalfail(f);
        places = qzatofs(t);
    }
    // Past FPEXACT decimals every one is an insignificant "0": the formatter writes that
    // many and the rest are put on here, as far as a result may go.
    long long zeros = places > FPEXACT ? places - FPEXACT : 0;
    int fplaces = places < 0 ? -1 : (int)(places - zeros);
    bool checked = false;
    double r = 0;
    errno = 0;
    qzmath::feclearexcept(FE_ALL_EXCEPT);
    switch (f.code) {
    case FN_FPADD: r = a + b; break;
    case FN_FPSUBTRACT: r = a - b; break;
    case FN_FPMULTIPLY: r = a * b; break;
    case FN_FPDIVIDE:
        if (b == 0)
            return fnfail(f, "DIVIDE_BY_ZERO");
        r = a / b;
        break;
    case FN_FPMODULUS:
        if (b == 0)
            return fnfail(f, "DIVIDE_BY_ZERO");
        r = qzmath::fmod(a, b);
        checked = true;
        break;
    case FN_FPRAISE:
        if ((a == 0 && b <= 0) || (a < 0 && b != std::floor(b)))
            return fnfail(f, "ARG_OUT_OF_RANGE");
        r = qzmath::pow(a, b);
        checked = true;
        break;
    case FN_FPMAXIMUM: r = a > b ? a : b; break;
    case FN_FPMINIMUM: r = a < b ? a : b; break;
    case FN_FPEXP:
        r = qzmath::exp(a);
        checked = true;
        break;
    case FN_FPLOGN:
    case FN_FPLOG10:
        if (a < 0)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        r = f.code == FN_FPLOGN ? qzmath::log(a) : qzmath::log10(a);
        checked = true;
        break;
    case FN_FPSQRT:
        if (a < 0)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        r = qzmath::sqrt(a);
        checked = true;
        break;
    case FN_FPABSOLUTE: r = std::fabs(a); break;
    case FN_FPSINE: r = qzmath::sin(a); break;
    case FN_FPCOSINE: r = qzmath::cos(a); break;
    case FN_FPTANGENT: r = qzmath::tan(a); break;
    case FN_FPROUND: r = a; break;
    default: return fnfail(f, "INTERNAL_ERROR");
    }
    if (checked && (errno != 0 || qzmath::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)))
        return fnfail(f, "FLOATING-POINT-OP");
    fnset(f, fpformat(r, fplaces, f.code == FN_FPROUND));
    if (zeros > 0 && std::strchr(fnval, '.')) {
        size_t n = std::strlen(fnval);
        size_t add = (size_t)std::min<long long>(zeros, FNRESMAX - (long long)n);
        std::memset(fnval + n, '0', add);
        fnval[n + add] = '\0';
    }
    return 0;
}
