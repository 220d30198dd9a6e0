// IF conditions: the condition parser and evaluator, and the variable-reference test.
#include "interp/eval.h"

// PENDING: the condition evaluator comes with its own issue; until then no word is
// taken for a variable reference, so file names are used as typed.
int chkvar(const char *)
{
    return 0;
}
