// Keyword and switch fields: matching a typed word against a keyword table with
// completion, "?" listings in columns, defaults and token characters.
#include "cmd/parser.h"

int cmkwflgs = 0;
char ppvnambuf[PPVNAMSIZ];

// PENDING: the keyword field is being written; until then every field fails.
int cmkey2(const kwentry[], int, const char *, const char *, const char *, xstrfn, int) { return CM_INVALID; }
int cmkey(const kwentry[], int, const char *, const char *, xstrfn) { return CM_INVALID; }    // PENDING
int cmkeyx(const kwentry[], int, const char *, const char *, xstrfn) { return CM_INVALID; }   // PENDING
int cmswi(const kwentry[], int, const char *, const char *, xstrfn) { return CM_INVALID; }    // PENDING
int chktok(const char *) { return 0; }    // PENDING
int cmgkwflgs() { return cmkwflgs; }
int kwdhelp(const kwentry[], int, const char *, const char *, const char *, int, int) { return -1; }   // PENDING
