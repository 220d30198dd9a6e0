// INPUT, MINPUT and REINPUT.
#include "conn/connections.h"
#include "interp/commands.h"

// PENDING: not built yet; nothing can be read from a line yet.
int doinput(int, char *[], int[], int, int) { return 0; }
int doreinp(int, const char *, int) { return 0; }

int i_active = 0;   // PENDING: INPUT is not built yet
int instatus = -1;   // no INPUT yet

// Settings kept here for their later consumers.
int indef = 1, inecho = 1, insilence = 0, inautodl = 0, inintr = 1;
double inscale = 1.0;
char *inpscale = nullptr;
