// The S-expression evaluator.
#include "interp/eval.h"

int fsexpflag = 0;

// PENDING: S-expressions come with their own issue; every expression is an error.
char *dosexp(char *) { return nullptr; }
