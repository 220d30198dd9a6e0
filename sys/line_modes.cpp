// Line modes, speeds, flow control, parity and modem signals.
#include "sys/line.h"

int ttprty = 0;

// PENDING: packet and terminal modes come with the line issue.
