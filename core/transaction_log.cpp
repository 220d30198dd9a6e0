// The transaction log: brief and verbose records of file transfers.
#include "core/logs.h"

int tralog = 0;
int tlogfmt = 1;

// PENDING: the transaction log is not built yet; nothing is written.
int dotlog(int, const char *, const char *, int64_t) { return -1; }
// PENDING: the brief transaction log comes with its own issue; nothing is written yet.
int doxlog(int, const char *, int64_t, int, int, const char *) { return -1; }
