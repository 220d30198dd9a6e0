// Arrays and local variables: the 28 array slots, array references and LOCAL.
#include "interp/vars.h"
#include "interp/commands.h"

char **a_ptr[ASLOTS];
int a_dim[ASLOTS];
int a_link[ASLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// PENDING: array references, declarations and LOCAL come with their own issue;
// until then no reference parses and no array can be declared.
int xarray(const char *) { return -1; }
int arraynam(const char *, int *, int *) { return -2; }
int chkarray(int, int) { return -1; }
int dclarray(char, int) { return -1; }
int addlocal(const char *) { return -1; }
int dolocal() { return cmdpending("LOCAL"); }
void freelocal(int) {}
void restorelocals(int) {}
// PENDING: comes with the arrays issue.
int arraybounds(const char *, int *lo, int *hi)
{
    *lo = *hi = -1;
    return -1;
}
