// The service session database.
#include "core/service.h"

int iqdbopen = 0;
FILE *dbfp = nullptr;
int mydbslot = -1;

// PENDING: the session database is not built yet; nothing is recorded.
int dbinit() { return -1; }
int freeslot(int) { return -1; }
int slotstate(int, const char *, const char *, const char *) { return -1; }
