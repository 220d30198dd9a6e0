// Questions put to the user.
#include "cmd/parser.h"
#include "sys/console.h"

// PENDING: questions are not built yet; none is ever answered.
int getyesno(const char *, int)
{
    qzxprintf("?Sorry, questions are not available in this version\n");
    return -4;
}
