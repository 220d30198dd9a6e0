// The console.
#include "sys/console.h"
#include "core/logs.h"

// PENDING: console input comes with the console issue; reports an error until then.
int coninc(int timo)
{
    debug(F101, "coninc not available", "", timo);
    return -1;
}
