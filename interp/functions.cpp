// Built-in function calls: cutting the call out of the text, its arguments, the function
// table and the error texts of failing functions.
#include "interp/functions.h"
#include <cstring>

// PENDING: built-in functions are not built yet; a call yields nothing and fails the
// text that holds it, so no escape is passed off as evaluated.
int fneval(const char *s, const char **next, const char **result)
{
    *result = "";
    *next = s ? s + std::strlen(s) : s;
    return -1;
}
