// Line modes, speeds, flow control, parity and modem signals.
#include "sys/line.h"

int ttprty = 0;

// PENDING: packet and terminal modes come with the line issue.

long speed = -1;

// PENDING: speeds and modem signals come with the line issue.
long ttgspd() { return -1; }
int ttgmdm() { return -1; }
int *ttspdlist()
{
    static int none[1] = {0};   // PENDING: no speeds listed yet
    return none;
}
