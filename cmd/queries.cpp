// Questions put to the user.
#include "cmd/parser.h"
#include "sys/console.h"

// PENDING: comes with the questions issue; a question is never answered yet.
int getyesno(const char *, int)
{
    qzxprintf("?Sorry, questions are not available in this version\n");
    return -4;
}
