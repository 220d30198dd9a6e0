// Pseudo-terminal sessions.
#include "sys/line.h"

int pty_fork_pid = -1;   // PENDING: pseudo-terminal sessions come with their issue
