// The arithmetic evaluator of the command language.
#include "interp/vars.h"

int x_ifnum = 0;

// PENDING: the arithmetic evaluator comes with its own issue; until then every
// expression is an error (an empty result).
char *evala(const char *)
{
    static char none[1] = "";
    return none;
}

// PENDING (with the evaluator): set by its division and modulus by zero.
int divbyzero = 0;

char *evalx(const char *s)
{
    int saved = x_ifnum;
    x_ifnum = 1;
    char *r = evala(s);
    x_ifnum = saved;
    return r;
}
