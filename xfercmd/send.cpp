// SEND and related commands.
#include "xfercmd/xfer.h"
#include "interp/commands.h"
#include "sys/files.h"

char **sndarray = nullptr;
int sndcmd = 0;
char *snd_move = nullptr, *snd_rename = nullptr;
char *g_snd_move = nullptr, *g_snd_rename = nullptr;
char sndafter[DATELIMSIZ], sndbefore[DATELIMSIZ], sndnafter[DATELIMSIZ], sndnbefore[DATELIMSIZ];
int64_t sndsmaller = -1, sndlarger = -1;

// PENDING: sending files comes with the transfer-commands issue.
int doxsend(int) { return cmdpending("SEND"); }

int b_save = 0, f_save = 1;

static char fspecbuf[QZ_MAXPATH + 1];
char *fspec = fspecbuf;
int fspeclen = QZ_MAXPATH;

// PENDING: SEND /MAIL and /PRINT set these when they come.
int rprintf = 0, rmailf = 0;
char optbuf[OPTBUFSIZ];
