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

char *evalx(const char *s)
{
    int save = x_ifnum;
    x_ifnum = 1;
    char *r = evala(s);
    x_ifnum = save;
    return r;
}
