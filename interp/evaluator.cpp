// The backslash evaluator.
#include "interp/eval.h"
#include "core/strings.h"

// PENDING: the evaluator comes with its issue; until then text passes unchanged.
int zzstring(const char *s, char **dest, int *room)
{
    if (!s || !dest || !*dest || !room)
        return -1;
    int n = qzstrncpy(*dest, s, *room);
    *dest += n;
    *room -= n;
    return 0;
}
xstrfn xxstring = zzstring;
