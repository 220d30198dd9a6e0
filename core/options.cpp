// Command-line options and the personalities' argument forms.
#include "core/options.h"
#include "core/logs.h"
#include "core/startup.h"
#include "sys/console.h"
#include "sys/files.h"

int cflg = 0, cnflg = 0;
char **cmlist = nullptr;
int haveftpuid = 0;
int exitonclose = 0, tn_exit = 0, displa = 0;

// PENDING: the option parser comes with its issue. The pre-scan has acted on its
// options; nothing else on the command line is acted on yet, and that is said.
int cmdlin()
{
    qzsignal(SIGINT, cl_int);
    debug(F100, "cmdlin PENDING", "", 0);
    qzxprintf("?Command-line options beyond the pre-scan are not handled yet\n");
    return 0;
}
