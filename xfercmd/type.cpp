// TYPE and the file-content classifier.
#include "interp/commands.h"
#include "xfercmd/xfer.h"

// PENDING: comes with the file-commands issue; no file can be shown yet.
int dotype(const char *, int, int, int, const char *, int, const char *, int, int, const char *, int)
{
    return 0;
}
int scanfile(const char *, int *, int) { return -1; }

// PENDING: not built yet.
int settypopts() { return cmdpending("SET OPTIONS TYPE"); }
