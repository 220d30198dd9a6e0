// LEARN and script recording.
#include "interp/commands.h"
#include "interp/loop.h"

// PENDING: these commands come with their own issue; until then each fails with
// a message naming it.
int docmd_learn(int cx) { return cmdpending(cmdname(cx)); }

// PENDING: recording comes with the LEARN issue; nothing is recorded yet.
int learning = 0;
FILE *learnfp = nullptr;

// PENDING: recording comes with the LEARN issue; nothing is written yet.
void learncmd(const char *) {}
