// IF conditions: the condition parser and evaluator, and the variable-reference test.
#include "interp/commands.h"
#include "interp/eval.h"

// PENDING: the condition evaluator comes with its own issue; until then no word is
// taken for a variable reference, so file names are used as typed.
int chkvar(const char *)
{
    return 0;
}

// Settings kept here for their later consumers.
char alrm_date[9] = "";
char alrm_time[6] = "";
int qz_alarm = 0;

// PENDING: comes with the conditions issue.
long tod2sec(const char *) { return -1; }
