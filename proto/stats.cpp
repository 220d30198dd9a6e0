// Transfer statistics.
#include "proto/protocol.h"

int64_t ffc = 0;
double fpxfsecs = 0.0;
