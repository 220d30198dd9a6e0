// SEND and related commands.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

char **sndarray = nullptr;
int sndcmd = 0;
char *snd_move = nullptr, *snd_rename = nullptr;
char *g_snd_move = nullptr, *g_snd_rename = nullptr;

// PENDING: sending files comes with the transfer-commands issue.
int doxsend(int) { return cmdpending("SEND"); }
