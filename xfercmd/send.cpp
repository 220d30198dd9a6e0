// SEND and related commands.
#include "xfercmd/xfer.h"
#include "interp/commands.h"

char **sndarray = nullptr;
int sndcmd = 0;
char *snd_move = nullptr, *snd_rename = nullptr;
char *g_snd_move = nullptr, *g_snd_rename = nullptr;

// PENDING: sending files comes with the transfer-commands issue.
int doxsend(int) { return cmdpending("SEND"); }

int b_save = 0, f_save = 1;   // PENDING: saved by the transfer commands when they come

// PENDING: the transfer file specification comes with SEND; no room until then.
char *fspec = nullptr;
int fspeclen = 0;
