// The S-expression evaluator.
#include "interp/eval.h"

int fsexpflag = 0;

// PENDING: S-expressions are not built yet; every expression is an error.
char *dosexp(char *) { return nullptr; }
