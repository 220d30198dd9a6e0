// Transfer statistics.
#include "proto/protocol.h"

int64_t ffc = 0;
double fpxfsecs = 0.0;

int64_t tfc = 0;
long tsecs = 0;
double fptsecs = 0.0;

// PENDING: transfer statistics come with the statistics issue; nothing is counted yet.
void fstats() {}
void fcps() {}
void tstats() {}
