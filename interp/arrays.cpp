// Arrays and local variables.
#include "interp/vars.h"

char **toparg = nullptr;
int topargc = 0;
char **a_ptr[ASLOTS];
int a_dim[ASLOTS];

// PENDING: arrays come with their issue; none can be declared yet.
int arraynam(const char *, int *, int *) { return -1; }
int dclarray(char, int) { return -1; }
