// TYPE and the file-content classifier.
#include "interp/commands.h"
#include "xfercmd/xfer.h"

// PENDING: comes with the file-commands issue; no file can be shown yet.
int dotype(const char *, int, int, int, const char *, int, const char *, int, int, const char *, int)
{
    return 0;
}
// PENDING: comes with the file-commands issue.
int settypopts() { return cmdpending("SET OPTIONS TYPE"); }
