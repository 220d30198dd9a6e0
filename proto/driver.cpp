// The protocol driver, and the state shared by the generated state machine's actions.
#include "proto/protocol.h"
#include "interp/loop.h"

// State of the machine's actions (the machine itself is generated from qzcpro.w).
int nakstate = 0;
int server = 0;
int fatalio = 0;
char epktmsg[EPKTMSGSIZ];
int epktsent = 0;
int epktrcvd = 0;
int qactive = 0;

int xitsta = 0;
int justone = 0;

// PENDING: the protocol driver comes with the protocol engine issue; until then
// no transaction can run and every one counts as failed.
int proto()
{
    success = 0;
    return 0;
}

// PENDING: set by the protocol engine and its settings when they come.
char filnam[4097] = "";
int xreliable = -1, setreliable = 0, xfinish = 0, myindex = -1;

// PENDING: set by the state machine's actions when they come.
int cxseen = 0, czseen = 0, discard = 0, xflg = 0;
