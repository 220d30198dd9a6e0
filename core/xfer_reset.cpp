// Restoring the one-shot switches of a transfer command, generic server commands
// and the automatic choice of flow control.
#include "core/startup.h"

int g_proto = -1;

// PENDING: these come with the transfer-commands issue; nothing is saved to restore yet.
void ftreset() {}
int setflow() { return 0; }
