// The LEARN command and script recording.
#include "interp/loop.h"

// PENDING: LEARN comes with its issue; nothing is recorded yet.
int learning = 0;
FILE *learnfp = nullptr;
