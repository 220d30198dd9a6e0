// Built-in variables: the \v() table and the values behind each name.
#include "interp/functions.h"

// PENDING: built-in variables are not built yet; every name reads as empty.
const char *nvlook(const char *) { return ""; }
