// INPUT, MINPUT and REINPUT.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: comes with the connections issue; nothing can be read from a line yet.
int doinput(int, char *[], int[], int, int) { return 0; }
int doreinp(int, const char *, int) { return 0; }

int i_active = 0;   // PENDING: INPUT comes with its issue
int instatus = 0;
