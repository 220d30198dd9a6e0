// TYPE and the file-content classifier.
#include "xfercmd/xfer.h"

// PENDING: comes with the file-commands issue; no file can be shown yet.
int dotype(const char *, int, int, int, const char *, int, const char *, int, int, const char *, int)
{
    return 0;
}
