// The protocol driver, and the state shared by the generated state machine's actions.
#include "proto/protocol.h"

// State of the machine's actions (the machine itself is generated from qzcpro.w).
int nakstate = 0;
int server = 0;
int fatalio = 0;
char epktmsg[EPKTMSGSIZ];
int epktsent = 0;
int epktrcvd = 0;
int qactive = 0;

// PENDING: the driver (proto) comes with the protocol engine issue.
