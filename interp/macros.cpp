// The macro table and variables.
#include "interp/vars.h"

macrec *mactab = nullptr;
int nmac = 0;

// PENDING: the macro table comes with its issue; nothing can be defined yet.
int macini() { return 0; }
void initmac() {}
int addmac(const char *, const char *) { return -1; }            // PENDING
int delmac(const char *, int) { return -1; }                     // PENDING
int mxlook(macrec *, const char *, int) { return -1; }           // PENDING
int addmmac(const char *, const char *[]) { return -1; }         // PENDING
