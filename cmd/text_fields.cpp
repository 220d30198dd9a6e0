// Word, text, number and confirmation fields, and the backslash numeric escape reader.
#include "cmd/parser.h"

// PENDING: these fields are being written; until then every field fails.
int cmfld(const char *, const char *, char **, xstrfn) { return CM_INVALID; }
int cmtxt(const char *, const char *, char **, xstrfn) { return CM_INVALID; }              // PENDING
int cmnumw(const char *, const char *, int, int64_t *, xstrfn) { return CM_INVALID; }      // PENDING
int cmnum(const char *, const char *, int, int *, xstrfn) { return CM_INVALID; }           // PENDING
int cmcfm() { return CM_INVALID; }        // PENDING
int xxesc(char **) { return -1; }         // PENDING
int unhex(char) { return -1; }            // PENDING
