// Restoring the one-shot switches of a transfer command, generic server commands
// and the automatic choice of flow control.
#include "core/startup.h"

int g_proto = -1;

// PENDING: these come with the transfer-commands issue; nothing is saved to restore yet.
void ftreset() {}
int setflow() { return 0; }

// PENDING: the saved copies are restored when ftreset comes; the transfer commands fill them.
int g_urpsiz = -1, g_spsizf = -1, g_spsiz = -1, g_spsizr = -1, g_spmax = -1, g_wslotr = -1,
    g_prefixing = -1, g_fncact = -1, g_fncnv = -1, g_fnspath = -1, g_fnrpath = -1, g_binary = -1,
    g_xfermode = -1, g_usepipes = -1, g_displa = -1, g_spath = -1, g_rpath = -1;
