// The maths functions, looked up in the C maths library on first use (see mathlib.h).
#include "sys/mathlib.h"
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <limits>

namespace {

// The library, opened once; null (and said once) when it cannot be.
void *library()
{
    static void *h = [] {
        void *l = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!l)
            std::fprintf(stderr, "?Floating-point functions not available: %s\n", dlerror());
        return l;
    }();
    return h;
}

template <class F> F lookup(const char *name)
{
    void *h = library();
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

using fn1 = double (*)(double);
using fn2 = double (*)(double, double);
using fnx = int (*)(int);

// Without the library a function gives NaN with errno EDOM, which every caller
// already reports as a failed operation.
double none()
{
    errno = EDOM;
    return std::numeric_limits<double>::quiet_NaN();
}

double call(fn1 f, double x)
{
    return f ? f(x) : none();
}

double call(fn2 f, double x, double y)
{
    return f ? f(x, y) : none();
}

}  // namespace

namespace qzmath {

#define QZ_MATH1(name)                                  \
    double name(double x)                               \
    {                                                   \
        static const fn1 f = lookup<fn1>(#name);        \
        return call(f, x);                              \
    }
#define QZ_MATH2(name)                                  \
    double name(double x, double y)                     \
    {                                                   \
        static const fn2 f = lookup<fn2>(#name);        \
        return call(f, x, y);                           \
    }

QZ_MATH2(pow)
QZ_MATH1(exp)
QZ_MATH1(log)
QZ_MATH1(log10)
QZ_MATH1(sqrt)
QZ_MATH1(sin)
QZ_MATH1(cos)
QZ_MATH1(tan)
QZ_MATH2(fmod)
QZ_MATH1(trunc)

int feclearexcept(int excepts)
{
    static const fnx f = lookup<fnx>("feclearexcept");
    return f ? f(excepts) : -1;
}

// Without the library nothing has run that could raise a flag.
int fetestexcept(int excepts)
{
    static const fnx f = lookup<fnx>("fetestexcept");
    return f ? f(excepts) : 0;
}

}  // namespace qzmath
