// The backslash evaluator: expands variables, functions and escapes in command text.
#include "interp/eval.h"
#include <cstring>

xstrfn xxstring = zzstring;
int itsapattern = 0;
int isjoin = 0;
char psave[PROMPTSIZ];

// PENDING: the evaluator comes with its own issue.  Until then a text without a
// backslash is copied as it is, and a text with one fails: no escape is ever
// passed off as evaluated.
int zzstring(const char *s, char **dest, int *room)
{
    itsapattern = isjoin = 0;
    if (!dest || !*dest)
        return -1;
    if (!s) {
        **dest = '\0';
        return -1;
    }
    if (std::strchr(s, '\\'))
        return -1;
    int n = (int)std::strlen(s);
    if (n > *room)
        return -1;
    std::memcpy(*dest, s, n + 1);
    *dest += n;
    *room -= n;
    return 0;
}

// PENDING: associative-array names come with the evaluator issue.
int isaarray(const char *) { return 0; }
