/* qzcpro: the state machine of the file-transfer protocol, written for drev.
   For now it holds the start state, entry to server mode, and the quit and
   unexpected-input rules; the transfer rules come with the protocol engine. */
#include "core/logs.h"
#include "core/strings.h"

int input();   /* next input: a start letter, a packet type, "E" or "q" */

static int endrun(int result);

%states serve
%%
/* Start letters, honoured in every state. */
x { BEGIN serve; }
a { return endrun(0); }

/* A server leaves on an interruption or a lost connection. */
<serve> q { return endrun(0); }

/* Quit, and anything unexpected. */
q { return endrun(0); }
. { return endrun(0); }
%%

/* Ends the run of the machine with result, back in the start state. */
static int
endrun(int result)
{
    BEGIN 0;
    return result;
}
