// File and directory fields.
#include "cmd/parser.h"

// PENDING: file fields come with their issue; until then every such field fails.
int cmifip(const char *, const char *, char **, int *, int, const char *, xstrfn) { return CM_INVALID; }
